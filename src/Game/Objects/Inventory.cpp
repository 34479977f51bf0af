/*
 * Keeps the objects inside an owner and passes updates, drawing, saving and loading on to them.
 * AddItem and RemoveItem maintain three lists together: the full contents, and the subsets whose
 * types update or draw, so the per-frame walks skip the rest. Items are posed relative to the
 * owner while inside and are given an outside pose when they leave. Nested containers are handled
 * by recursion, both for mass and through the items' own records.
 */
#include "Game/Objects/Inventory.h"

#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"

#include <cstdint>
#include <vector>

namespace VQ::OBJ
{
namespace
{

// A villager's hands show what they hold only in these animations.
constexpr int kCarryAnimations[] = {kAnimIdleCarrying, kAnimWalkCarrying, kAnimPutDown, kAnimEatOrDrink,
                                    kAnimPickUp};
constexpr float kVisualTimePerGameSecond = 0.0052083335f; // 1 / 192

// Items put down beside a holder stand in rows of three in front of it, this far apart.
constexpr float kDropSpacing = 0.6f;

// How deep the inventory records being read nest right now.
int g_loadDepth = 0;

bool ShowsCarriedItems(const Object& owner)
{
    const ControllerLink* controller = FindComponent<ControllerLink>(&owner, kDataController);
    // An owner without a controller has no animation to wait for, so what it holds is shown at all
    // times.
    if (controller == nullptr)
        return true;
    if (controller->GetStateIndex() != kStateStanding)
        return false;
    const BodyModelLink* body = FindComponent<BodyModelLink>(&owner, kDataBodyModel);
    if (body == nullptr)
        return false;
    for (int animation : kCarryAnimations)
        if (body->IsAnimationPlaying(animation))
            return true;
    return false;
}

void LogLoadError(const char* text)
{
    QF::LogLine(QF::kLogObject, QF::kLogError) << text;
}

} // namespace

Inventory::Inventory(Object* owner) : owner_(owner) {}

Inventory::~Inventory()
{
    for (const ObjectHandle& item : contents_)
    {
        // An item that already names another container is left alone, since its pose no longer
        // refers to this owner.
        if (item->container != owner_ || owner_ == nullptr)
            continue;
        // The stored pose is relative to the owner, so it is carried into the owner's own frame
        // before the link is cut. With an unturned owner at (5, 2, 0), an item at (0, 0, 1) ends
        // at (5, 2, 1).
        item->position = owner_->position + Rotate(owner_->orientation, item->position);
        item->orientation = Multiply(owner_->orientation, item->orientation);
        item->container = nullptr;
        SettleBody(*item.Get());
    }
    // The lists let go only after the loop, because their handles may be the last ones keeping the
    // items alive.
    drawList_.Clear();
    updateList_.Clear();
    contents_.Clear();
}

void Inventory::AddItem(const ObjectHandle& item, const Quaternion& orientation, const Vector3& position)
{
    if (!item || owner_ == nullptr)
        return;
    contents_.Append(item);
    if (ObjectTypeTable::TypeHasUpdate(item->GetType()))
        updateList_.Append(item);
    if (ObjectTypeTable::TypeHasDraw(item->GetType()))
        drawList_.Append(item);
    // PutInto takes the position before the orientation, the reverse of this method's own
    // parameters.
    PutInto(*owner_, *item.Get(), position, orientation);
}

void Inventory::RemoveItem(const ObjectHandle& item)
{
    if (!item)
        return;
    // Held for the whole removal: the last entry may be the item's last handle.
    const ObjectHandle keep = item;
    TakeOutOf(owner_, *keep.Get());
    updateList_.RemoveAll(keep.Get());
    drawList_.RemoveAll(keep.Get());
    contents_.RemoveAll(keep.Get());
}

bool Inventory::DropBeside(const ObjectHandle& item, int k)
{
    if (!item || owner_ == nullptr)
        return false;
    // The floor is looked up before anything is removed, so a false result leaves the item where
    // it was.
    GridLink* floor = FindComponent<GridLink>(owner_->container, kDataMovementGrid);
    if (floor == nullptr)
        return false;
    const BoundingBox& box = owner_->bounds;
    // The remainder picks the column (-1, 0 or 1) and the quotient the row, counted outward from
    // the box's low-y side. For k = 4 that is the middle column of the second row, 1.2 from the
    // box.
    const Vector3 local{(box.min.x + box.max.x) * 0.5f + kDropSpacing * float(k % 3 - 1),
                        box.min.y - kDropSpacing * float(1 + k / 3), 0.0f};
    const Vector3 position = owner_->position + Rotate(owner_->orientation, local);
    // RemoveItem's own handle is gone once it returns, so this one carries the item over to
    // PlaceObject. It also covers an argument that refers to an entry in the list being changed.
    const ObjectHandle keep = item;
    RemoveItem(keep);
    floor->PlaceObject(keep, position, owner_->orientation);
    return true;
}

void Inventory::SetCapacity(int capacity)
{
    capacity_ = capacity;
    // A negative capacity drops nothing.
    if (capacity_ < 0 || contents_.Size() <= std::size_t(capacity_))
        return;
    // The newest items are the ones that no longer fit.
    std::vector<ObjectHandle> surplus;
    int index = 0;
    // The surplus is gathered first because DropBeside removes from the list being walked. With
    // capacity 2 and five items, indexes 2, 3 and 4 become drop places 0, 1 and 2.
    for (const ObjectHandle& item : contents_)
        if (index++ >= capacity_)
            surplus.push_back(item);
    // A drop that fails leaves its item inside, so the contents can still exceed the capacity
    // afterwards.
    for (std::size_t k = 0; k < surplus.size(); ++k)
        DropBeside(surplus[k], int(k));
}

ObjectHandle Inventory::FindItemOfType(int type) const
{
    for (const ObjectHandle& item : contents_)
        if (item->GetType() == type)
            return item;
    return {};
}

int Inventory::CountItemsOfType(int type) const
{
    int count = 0;
    for (const ObjectHandle& item : contents_)
        if (item->GetType() == type)
            ++count;
    return count;
}

float Inventory::GetTotalMass() const
{
    float total = 0.0f;
    for (const ObjectHandle& item : contents_)
    {
        // What an item holds counts as well as the item: a body of mass 20 holding two items of
        // mass 3 adds 26. Items without physics data add nothing themselves, and the owner's mass
        // is not included.
        for (int kind : {kDataFurnitureInventory, kDataVillagerInventory})
            if (const Inventory* held = FindComponent<Inventory>(item.Get(), kind))
                total += held->GetTotalMass();
        if (const PhysicsLink* body = FindComponent<PhysicsLink>(item.Get(), kDataPhysics))
            total += body->GetMass();
    }
    return total;
}

void Inventory::Update(float dt)
{
    updateList_.Walk([dt](const ObjectHandle& item) { item->Update(dt); });
}

void Inventory::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    if (owner_ == nullptr || drawList_.IsEmpty() || !ShowsCarriedItems(*owner_))
        return;
    const Quaternion& q = owner_->orientation;
    // The parent pose is treated as an offset in the owner's frame. The owner's position is
    // interpolated to the draw time, its orientation is used as it stands.
    Vector3 position = ObjectMgr::InterpolatedPosition(*owner_, t) + Rotate(q, parentPosition);
    const Quaternion orientation = Multiply(q, parentOrientation);
    if (BodyModelLink* body = FindComponent<BodyModelLink>(owner_, kDataBodyModel))
    {
        BoneMatrix left, right;
        const float visualTime = t * kVisualTimePerGameSecond;
        body->GetLeftHandMatrix(left, visualTime);
        body->GetRightHandMatrix(right, visualTime);
        // An owner with a body model carries its items midway between the hands, so the items'
        // origin moves there; without one they hang from the owner's own position.
        const Vector3 between = (left.Translation() + right.Translation()) * 0.5f;
        position = position + Rotate(orientation, between);
    }
    for (const ObjectHandle& item : drawList_)
        item->Draw(t, position, orientation);
}

bool Inventory::Save(plat::File& file)
{
    // This count has to skip the same type as the writing loop below, or Load would take the bytes
    // that follow for another item.
    std::uint32_t count = 0;
    for (const ObjectHandle& item : contents_)
        if (item->GetType() != kTypeVondri)
            ++count;
    if (!WriteU32(file, std::uint32_t(capacity_)) || !WriteU32(file, count))
        return false;
    for (const ObjectHandle& item : contents_)
    {
        if (item->GetType() == kTypeVondri)
            continue;
        // The type goes first because Load must create the object before it can read the record
        // into it.
        if (!WriteU32(file, std::uint32_t(item->GetType())) || !item->Save(file))
            return false;
    }
    return true;
}

bool Inventory::Load(plat::File& file)
{
    std::uint32_t capacity, count;
    if (!ReadU32(file, capacity) || !ReadU32(file, count))
    {
        LogLoadError("The record of an inventory ends early.");
        return false;
    }
    if (std::int32_t(capacity) < 0)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "An inventory record holds the negative capacity " << std::int32_t(capacity) << ".";
        return false;
    }
    // Loading an item can load an inventory inside it, so the limit bounds the recursion that file
    // data can cause.
    if (g_loadDepth >= kMostNestedContainers)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "An inventory record nests containers deeper than " << kMostNestedContainers << ".";
        return false;
    }
    capacity_ = int(std::int32_t(capacity));
    // Raised after the last early return and lowered at the single exit below, so a failed load
    // does not leave the depth too high for the next one.
    ++g_loadDepth;
    bool loaded = true;
    // The count comes from the file: each entry is read before the next is believed.
    for (std::uint32_t i = 0; i < count && loaded; ++i)
    {
        std::uint32_t type;
        if (!ReadU32(file, type))
        {
            LogLoadError("The record of an inventory ends early.");
            loaded = false;
            break;
        }
        // A type too large for an int becomes -1 instead of being converted to an unrelated
        // number. An empty handle from Create ends the load.
        const ObjectHandle item(Object::Create(type > std::uint32_t(INT32_MAX) ? -1 : int(type)));
        loaded = item && item->Load(file);
        // The pose just read is passed back in, so the item keeps its saved place. Items added
        // before a later entry fails stay in the inventory.
        if (loaded)
            AddItem(item, item->orientation, item->position);
    }
    --g_loadDepth;
    return loaded;
}

Data* CreateInventoryData(Object* owner)
{
    return new Inventory(owner);
}

} // namespace VQ::OBJ
