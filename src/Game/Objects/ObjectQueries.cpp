/*
 * Answers questions about how objects stand to one another: how far apart they are, what is within
 * reach, who shares an igloo, who may take an item and where it can be put down. Most answers come
 * from walking up the container chain or from looking up a component on an object. Reach is tested
 * by turning both sides into boxes and measuring the gap between them. Nothing is remembered
 * between calls, so an answer holds only until something moves or changes container.
 */
#include "Game/Objects/ObjectQueries.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

// Where the object stands in the village: the place of its last container below the village.
Vector3 VillagePosition(const Object& object)
{
    // For an item on a shelf in an igloo this ends as the igloo's position; an object directly in
    // the village keeps its own. If the chain holds no village, the outermost container's position
    // is the result.
    Vector3 position = object.position;
    for (const Object* c = object.container; c != nullptr && c->GetType() != kTypeVillage; c = c->container)
        position = c->position;
    return position;
}

// The gap between two intervals on one axis, 0 when they touch or overlap: 0..1 and 3..4 are 2
// apart.
float GapBelow(float lowA, float highA, float lowB, float highB)
{
    if (lowA > highB)
        return lowA - highB;
    if (lowB > highA)
        return lowB - highA;
    return 0.0f;
}

// An object with an outside entrance is reached at its entry point.
void ReachPoint(const Object& object, Vector3& position, BoundingBox& box)
{
    position = object.position;
    box = object.bounds;
    if (const Entrance* entrance = FindEntrance(&object, kDataOutsideEntrance))
    {
        // A small box at the entry point replaces the object's bounds, so standing at some other
        // side of the object does not count as reaching it.
        position = object.position + entrance->offset;
        box = {{-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 0.5f}};
    }
}

const Inventory* InventoryOf(const Object* object, int kind)
{
    return FindComponent<Inventory>(object, kind);
}

bool HasInventory(const Object* object)
{
    return InventoryOf(object, kDataFurnitureInventory) != nullptr ||
           InventoryOf(object, kDataVillagerInventory) != nullptr;
}

} // namespace

// Gives the square, so a caller compares it with a squared range. Positions are compared directly
// only within one container; otherwise both sides are taken to village level, so an item in an
// igloo's bed and a villager on that igloo's floor come out 0 apart. A null object also gives 0,
// which looks the same as standing in one place.
float ObjectDistanceSquared(const Object* a, const Object* b)
{
    if (a == nullptr || b == nullptr)
        return 0.0f;
    Vector3 pa = a->position;
    Vector3 pb = b->position;
    if (a->container != b->container)
    {
        pa = VillagePosition(*a);
        pb = VillagePosition(*b);
    }
    const Vector3 d = pa - pb;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool BoxesWithinRange(const Vector3& positionA, const BoundingBox& boundsA, const Vector3& positionB,
                      const BoundingBox& boundsB, float radius)
{
    const Vector3 loA = positionA + boundsA.min, hiA = positionA + boundsA.max;
    const Vector3 loB = positionB + boundsB.min, hiB = positionB + boundsB.max;
    const float gx = GapBelow(loA.x, hiA.x, loB.x, hiB.x);
    const float gy = GapBelow(loA.y, hiA.y, loB.y, hiB.y);
    const float gz = GapBelow(loA.z, hiA.z, loB.z, hiB.z);
    // Comparing squares saves the root: gaps of 3, 4 and 0 give 25, which is just within a radius
    // of 5.
    return gx * gx + gy * gy + gz * gz <= radius * radius;
}

bool IsNearObject(const Object* actor, const Object* target, float radius)
{
    return actor != nullptr && IsNearObjectFrom(actor, actor->position, target, radius);
}

// Asks whether the actor could reach the target if it stood at the given place, without moving it.
// Both must be inside something, and the actor's container must have a movement grid.
bool IsNearObjectFrom(const Object* actor, const Vector3& at, const Object* target, float radius)
{
    if (actor == nullptr || target == nullptr || actor->container == nullptr || target->container == nullptr)
        return false;
    if (FindComponent<GridLink>(actor->container, kDataMovementGrid) == nullptr)
        return false;
    if (actor->container == target->container)
    {
        Vector3 pa, pt;
        BoundingBox ba, bt;
        ReachPoint(*actor, pa, ba);
        // Swaps the actor's position for the given one and keeps any entrance offset that
        // ReachPoint added.
        pa = pa - actor->position + at;
        ReachPoint(*target, pt, bt);
        return BoxesWithinRange(pa, ba, pt, bt, radius);
    }
    const Object* holder = target->container;
    // A target held by something in the actor's own area is reached through its holder's box.
    // Deeper nesting is out of reach.
    if (HasInventory(holder) && holder->container == actor->container)
        return BoxesWithinRange(holder->position, holder->bounds, at, actor->bounds, radius);
    return false;
}

// An object with neither kind of inventory counts as empty, and IsContainerFull calls the same
// object full: it holds nothing and has no room.
bool IsContainerEmpty(const Object* object)
{
    for (int kind : {kDataFurnitureInventory, kDataVillagerInventory})
        if (const Inventory* held = InventoryOf(object, kind); held != nullptr && held->GetCount() > 0)
            return false;
    return true;
}

bool IsContainerFull(const Object* object)
{
    for (int kind : {kDataFurnitureInventory, kDataVillagerInventory})
        if (const Inventory* held = InventoryOf(object, kind);
            held != nullptr &&
            held->GetCount() < std::size_t(held->GetCapacity() > 0 ? held->GetCapacity() : 0))
            return false;
    return true;
}

Object* EnclosingIgloo(const Object* object)
{
    // The search begins at the container, so an igloo does not enclose itself.
    for (Object* c = object != nullptr ? object->container : nullptr; c != nullptr; c = c->container)
        if (c->GetType() == kTypeIgloo)
            return c;
    return nullptr;
}

bool HasIglooCompany(const Object* villager)
{
    if (villager == nullptr || villager->container == nullptr ||
        villager->container->GetType() == kTypeVillage)
        return false;
    const IglooDescription* igloo =
        FindComponent<IglooDescription>(EnclosingIgloo(villager), kDataIglooDescription);
    return igloo != nullptr && igloo->occupants > 1;
}

bool IsBusyPerforming(const Object* villager)
{
    const ControllerLink* controller = FindComponent<ControllerLink>(villager, kDataController);
    if (controller == nullptr)
        return false;
    const int perform = controller->GetCurrentPerform();
    // A range test, so it relies on the order of the perform constants: one inserted between these
    // two counts as busy too.
    return perform >= kPerformGetIntoBed && perform <= kPerformGatherSnow;
}

bool IsSameGender(const Object* a, const Object* b)
{
    const ControllerLink* ca = FindComponent<ControllerLink>(a, kDataController);
    const ControllerLink* cb = FindComponent<ControllerLink>(b, kDataController);
    // False also when either one has no controller, so it does not prove that the two differ.
    return ca != nullptr && cb != nullptr && ca->IsMale() == cb->IsMale();
}

bool MayTakeItem(const Object* taker, const Object* item)
{
    if (item == nullptr || item->container == nullptr)
        return true;
    // What another villager carries is off limits wherever the two stand.
    if (item->container->GetType() == kTypeVondri && item->container != taker)
        return false;
    const ControllerLink* controller = FindComponent<ControllerLink>(taker, kDataController);
    // The nearest container with an igloo description decides: its contents are for the villager
    // whose home it is. An item with no such container above it is free to take.
    for (const Object* c = item->container; c != nullptr; c = c->container)
        if (FindComponent<IglooDescription>(c, kDataIglooDescription) != nullptr)
            return controller != nullptr && controller->GetHome() == c;
    return true;
}

// Tries eight places around the actor, beginning with the one it faces, and stops at the first the
// grid reports as free. The orientation is written in any case, and after a failure the position
// holds the last place tried, so the outputs count only when the result is true.
bool FindDropPlacement(Object& item, const Object& actor, GridLink& grid, Quaternion& orientation,
                       Vector3& position)
{
    // An unturned actor faces along negative y. The facing is flattened to the ground, and when
    // hardly anything remains of it, positive x is used, which avoids dividing by almost zero.
    Vector3 facing = Rotate(actor.orientation, {0.0f, -1.0f, 0.0f});
    facing.z = 0.0f;
    const float lengthSquared = facing.x * facing.x + facing.y * facing.y;
    if (lengthSquared < 0.0001f)
        facing = {1.0f, 0.0f, 0.0f};
    else
        facing = facing * (1.0f / std::sqrt(lengthSquared));
    float angle = std::atan2(facing.y, facing.x);
    if (angle < 0.0f)
        angle += 6.2831855f;
    // Sector k is centred on k x 45 degrees; a facing on a border belongs to the lower sector.
    int sector = int(std::ceil((angle - 0.39269909f) / 0.78539819f));
    // An unturned actor faces 270 degrees: (270 - 22.5) / 45 = 5.5, rounded up to sector 6, the
    // offset toward negative y. An angle of 350 degrees gives 8, which wraps to sector 0.
    sector = ((sector % 8) + 8) % 8;
    orientation = Multiply(item.orientation, actor.orientation);
    static const float kOffsets[8][2] = {{1.1f, 0.0f},  {1.1f, 1.1f},   {0.0f, 1.1f},  {-1.1f, 1.1f},
                                         {-1.1f, 0.0f}, {-1.1f, -1.1f}, {0.0f, -1.1f}, {1.1f, -1.1f}};
    // Ahead, then alternately left and right, behind last.
    static const int kOrder[8] = {0, 1, -1, 2, -2, 3, -3, 4};
    const Vector3 actorCentre = (actor.bounds.min + actor.bounds.max) * 0.5f;
    const Vector3 itemCentre = (item.bounds.min + item.bounds.max) * 0.5f;
    // Half the summed widths is the distance between centres at which the boxes just touch; the
    // 1.1 in the offsets adds a tenth. Widths of 1 and 0.6 give 0.8, so the item's centre lands
    // 0.88 away.
    const float spanX =
        ((item.bounds.max.x - item.bounds.min.x) + (actor.bounds.max.x - actor.bounds.min.x)) * 0.5f;
    const float spanY =
        ((item.bounds.max.y - item.bounds.min.y) + (actor.bounds.max.y - actor.bounds.min.y)) * 0.5f;
    for (int step : kOrder)
    {
        // From sector 6 the order is 6, 7, 5, 0, 4, 1, 3, 2.
        const int d = ((sector + step) % 8 + 8) % 8;
        Vector3 p = actor.position + actorCentre;
        p.x += spanX * kOffsets[d][0];
        p.y += spanY * kOffsets[d][1];
        // So far p is where the item's centre should be; taking off the centre's offset gives the
        // item's position.
        p = p - itemCentre;
        position = p;
        if (!grid.IsFootprintBlocked(p, item))
            return true;
    }
    return false;
}

bool CanDropHere(const Object* carrier, const Object* item)
{
    if (carrier == nullptr || item == nullptr || item->container != carrier)
        return false;
    // Without a ground to put it on nothing can be dropped, however free the air is.
    GridLink* grid = FindComponent<GridLink>(carrier->container, kDataMovementGrid);
    if (grid == nullptr)
        return false;
    Quaternion orientation;
    Vector3 position;
    // A trial run: the placement found is thrown away and the item stays with its carrier.
    return FindDropPlacement(*const_cast<Object*>(item), *carrier, *grid, orientation, position);
}

bool InSameIgloo(const Object* a, const Object* b)
{
    const Object* igloo = EnclosingIgloo(b);
    // The null test matters: two objects outside any igloo would otherwise match as null equals
    // null.
    return igloo != nullptr && EnclosingIgloo(a) == igloo;
}

} // namespace VQ::OBJ
