/*
 * Builds items and furniture from constant tables, one row for each grade, and puts them into
 * igloos and onto shelves. CreateFromRow makes the object with its name, box and models, and the
 * public factories then add what their kind needs: a quality and a mass for items, a capacity, an
 * entrance or a fire for furniture. The igloo placements create a piece, work out its spot from
 * the same boxes and pass it through PlaceInIgloo to the floor. Shelf slots are not stored
 * anywhere; their positions are computed, and a slot counts as taken when a held object lies
 * there.
 */
#include "Game/Objects/ItemFactories.h"

#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

// clang-format off
const ItemRow kRows[kItemTableCount][kItemRowCount] = {
    {{"Rotten Wood (worst)", 0.1f, 2.0f, 9, 14}, {"Fir Wood (poor)", 0.2f, 4.0f, 10, 14},
     {"Spruce Wood (fair)", 0.4f, 6.0f, 11, 14}, {"Pine Wood (good)", 0.6f, 10.0f, 12, 14},
     {"Aspen Wood (best)", 0.8f, 14.0f, 13, 14}},
    {{"Rotten Fish (worst)", 0.1f, 1.0f, 24, 29}, {"Perch (poor)", 0.3f, 2.0f, 25, 30},
     {"Carp (fair)", 0.6f, 3.0f, 26, 31}, {"Bass (good)", 0.8f, 5.0f, 27, 32},
     {"Rainbow Trout (best)", 1.0f, 7.0f, 28, 33}},
    {{"Yellow Snow (worst)", 0.1f, 1.0f, 41, 46}, {"Acid Snow (poor)", 0.3f, 2.0f, 42, 46},
     {"Dirty Snow (fair)", 0.6f, 3.0f, 43, 46}, {"Salty Snow (good)", 0.8f, 5.0f, 44, 46},
     {"Pure Snow (best)", 1.0f, 7.0f, 45, 46}},
    {{"Spit", 0.2f, 0.0f, 65, 70}, {"Grill", 0.4f, 0.0f, 66, 71}, {"Stone Fireplace", 0.6f, 0.0f, 67, 72},
     {"Brick Fireplace", 0.8f, 0.0f, 68, 73}, {"Stove", 1.0f, 0.0f, 69, 74}},
    {{"Old Bed", 0.0f, 0.0f, 77, 82}, {"Cheap Bed", 0.2f, 0.0f, 78, 83}, {"Dino Bed", 0.4f, 0.0f, 79, 84},
     {"Soft Bed", 0.6f, 0.0f, 80, 85}, {"Satin Bed", 0.8f, 0.0f, 81, 86}},
    {{"Tiny Shelf", 3.0f, 0.0f, 87, 92}, {"Small Shelf", 4.0f, 0.0f, 88, 93},
     {"Medium Shelf", 5.0f, 0.0f, 89, 94}, {"Large Shelf", 6.0f, 0.0f, 90, 95},
     {"Huge Shelf", 7.0f, 0.0f, 91, 96}},
    {{"Scraps (worst)", 0.1f, 1.0f, 34, 39}, {"Leftovers (poor)", 0.3f, 2.0f, 35, 40},
     {"Cooked Fish (fair)", 0.6f, 3.0f, 36, 40}, {"Fancy Fish (good)", 0.8f, 5.0f, 37, 40},
     {"Perfect Fish (best)", 1.0f, 7.0f, 38, 40}},
    {{"Toxic Waste (worst)", 0.1f, 1.0f, 47, 52}, {"Muddy Liquid (poor)", 0.3f, 2.0f, 48, 52},
     {"Murky Water (fair)", 0.6f, 3.0f, 49, 52}, {"Clean Water (good)", 0.8f, 5.0f, 50, 52},
     {"Enriched Water (best)", 1.0f, 7.0f, 51, 52}},
};

// Indexed by ItemTable like kRows and kTableTypes, so a new table needs its entry at the same
// place in all three. Each box starts at z = 0, which puts an object's origin on its underside.
const BoundingBox kBounds[kItemTableCount] = {
    {{-0.25f, -0.25f, 0.0f}, {0.25f, 0.25f, 0.5f}},
    {{-0.25f, -0.25f, 0.0f}, {0.25f, 0.25f, 0.5f}},
    {{-0.25f, -0.25f, 0.0f}, {0.25f, 0.25f, 0.5f}},
    {{-1.0f, -1.5f, 0.0f}, {1.0f, 1.5f, 3.0f}},
    {{-1.0f, -1.5f, 0.0f}, {1.0f, 1.5f, 2.0f}},
    {{-1.0f, -0.4f, 0.0f}, {1.0f, 0.4f, 3.0f}},
    {{-0.25f, -0.25f, 0.0f}, {0.25f, 0.25f, 0.5f}},
    {{-0.25f, -0.25f, 0.0f}, {0.25f, 0.25f, 0.5f}},
};
// clang-format on

constexpr int kTableTypes[kItemTableCount] = {kTypeWood,    kTypeFish,      kTypeSnow, kTypeFirePlace,
                                              kTypeBedding, kTypeItemShelf, kTypeFood, kTypeWater};

// The interior's side, as the new-village set-up lays it out.
constexpr float kInteriorSize = 7.13f;
constexpr float kInteriorHalf = kInteriorSize * 0.5f;

// Does nothing for an object that has no such field, so a factory may set a value without knowing
// the type's layout.
void SetFloat(Object& object, int kind, float value)
{
    if (float* field = object.GetDataAs<float>(kind))
        *field = value;
}

// Either model may be absent from a type; the other one is still set.
void SetModels(Object& object, const ItemRow& row)
{
    if (ModelLink* model = FindComponent<ModelLink>(&object, kDataExteriorModel))
        model->SetAppearance(row.model);
    if (ModelLink* shadow = FindComponent<ModelLink>(&object, kDataShadowModel))
        shadow->SetAppearance(row.shadow);
}

// What every factory does alike: the object, its name and row, its box and its models.
ObjectHandle CreateFromRow(int table, int row)
{
    // The factories pass table constants, so only the row can be refused here; the log line below
    // relies on that when it indexes kTableTypes.
    const ItemRow* values = GetItemRow(table, row);
    if (values == nullptr)
    {
        QF::LogLine(QF::kLogObject, QF::kLogWarning)
            << "No " << ObjectTypeTable::TypeName(kTableTypes[table]) << " of grade " << row
            << " can be made: grades run from 0 to 4.";
        return {};
    }
    ObjectHandle object(Object::Create(kTableTypes[table]));
    if (!object)
        return {};
    if (QF::String* name = object->GetDataAs<QF::String>(kDataName))
        *name = values->name;
    // The grade is kept in the object itself. The row is known to be 0 to 4 by now, so the cast to
    // unsigned cannot wrap.
    if (unsigned int* tableRow = object->GetDataAs<unsigned int>(kDataTableRow))
        *tableRow = unsigned(row);
    object->bounds = kBounds[table];
    SetModels(*object.Get(), *values);
    return object;
}

ObjectHandle CreateItem(int table, int valueKind, int row)
{
    ObjectHandle item = CreateFromRow(table, row);
    if (!item)
        return {};
    // A non-empty item proves that the row passed the range check, so the pointer is not null. The
    // furniture factories rely on the same rule.
    const ItemRow& values = *GetItemRow(table, row);
    SetFloat(*item.Get(), valueKind, values.value);
    // The mass comes from the grade: Pine Wood, row 3, is activated with 10.
    if (PhysicsLink* body = FindComponent<PhysicsLink>(item.Get(), kDataPhysics))
        body->ActivateWithMass(values.mass);
    return item;
}

float Width(const BoundingBox& box)
{
    return box.max.x - box.min.x;
}

float Depth(const BoundingBox& box)
{
    return box.max.y - box.min.y;
}

// The piece into its link and onto the igloo's floor.
void PlaceInIgloo(Object& igloo, ObjectHandle piece, Object* IglooDescription::*link, const Vector3& position,
                  const Quaternion& orientation, ObjectHandle& out)
{
    // Cleared first, so each early return leaves it empty. The piece is passed by value and is not
    // affected by this.
    out.Reset();
    GridLink* floor = FindComponent<GridLink>(&igloo, kDataMovementGrid);
    IglooDescription* description = FindComponent<IglooDescription>(&igloo, kDataIglooDescription);
    // Tested before the description is touched, so a piece that cannot be placed never replaces
    // the igloo's link to its present one.
    if (!piece || floor == nullptr)
        return;
    // The member pointer picks which link to fill, bed, fireplace or shelf. An igloo without a
    // description still gets the piece on its floor.
    if (description != nullptr)
        description->*link = piece.Get();
    floor->PlaceObject(piece, position, orientation);
    out = piece;
}

} // namespace

const ItemRow* GetItemRow(int table, int row)
{
    if (table < 0 || table >= kItemTableCount || row < 0 || row >= kItemRowCount)
        return nullptr;
    return &kRows[table][row];
}

BoundingBox GetItemBounds(int table)
{
    return table >= 0 && table < kItemTableCount ? kBounds[table] : BoundingBox{};
}

// The row's value becomes the fuel value: row 2, Spruce Wood, gives 0.4 with a mass of 6. The
// other item factories differ only in the table and in the field that takes the value.
ObjectHandle CreateWood(int row)
{
    return CreateItem(kTableWood, kDataFuelValue, row);
}

ObjectHandle CreateFish(int row)
{
    return CreateItem(kTableFish, kDataFishQuality, row);
}

ObjectHandle CreateSnow(int row)
{
    return CreateItem(kTableSnow, kDataSnowQuality, row);
}

ObjectHandle CreateFood(int row)
{
    return CreateItem(kTableFood, kDataFoodQuality, row);
}

ObjectHandle CreateWater(int row)
{
    return CreateItem(kTableWater, kDataWaterQuality, row);
}

ObjectHandle CreateBedding(int row)
{
    ObjectHandle bed = CreateFromRow(kTableBedding, row);
    if (!bed)
        return {};
    const ItemRow& values = *GetItemRow(kTableBedding, row);
    SetFloat(*bed.Get(), kDataBedQuality, values.value);
    // It holds its sleeper.
    if (Inventory* sleeper = FindComponent<Inventory>(bed.Get(), kDataFurnitureInventory))
        sleeper->SetCapacity(1);
    if (Entrance* side = FindEntrance(bed.Get(), kDataOutsideEntrance))
    {
        // The direction points along -x, back towards the bed, while the offset lies half a unit
        // beyond its edge: 1.0 + 0.5 puts the entrance at x = 1.5.
        OrientationFromDirection({-0.2f, 0.0f, 0.0f}, *side);
        side->offset = {bed->bounds.max.x + 0.5f, 0.0f, 0.0f};
    }
    return bed;
}

ObjectHandle CreateFirePlace(int row)
{
    ObjectHandle fireplace = CreateFromRow(kTableFirePlace, row);
    if (!fireplace)
        return {};
    const ItemRow& values = *GetItemRow(kTableFirePlace, row);
    if (FireLink* fire = FindComponent<FireLink>(fireplace.Get(), kDataFire))
        fire->SetIntensity(0.5f);
    // One value drives both factors, so a better grade improves cooking and melting alike: the
    // Grill, row 1, sets 0.4 for each. The intensity set above does not depend on the grade.
    SetFloat(*fireplace.Get(), kDataCookingFactor, values.value);
    SetFloat(*fireplace.Get(), kDataMeltingFactor, values.value);
    return fireplace;
}

ObjectHandle CreateItemShelf(int row)
{
    ObjectHandle shelf = CreateFromRow(kTableItemShelf, row);
    if (!shelf)
        return {};
    const ItemRow& values = *GetItemRow(kTableItemShelf, row);
    // The table holds the capacity as a float with a whole value, so the cast drops nothing: the
    // Medium Shelf's 5.0 becomes 5 slots.
    if (Inventory* slots = FindComponent<Inventory>(shelf.Get(), kDataFurnitureInventory))
        slots->SetCapacity(int(values.value));
    return shelf;
}

void PlaceBedInIgloo(Object& igloo, ObjectHandle& out, int row)
{
    // Against the left wall, halfway along the depth.
    const float w = Width(kBounds[kTableBedding]);
    // The bed is 2 wide, so its centre at x = 1 puts its left edge at x = 0.
    PlaceInIgloo(igloo, CreateBedding(row), &IglooDescription::bed, {w * 0.5f, kInteriorHalf, 0.0f}, {}, out);
}

void PlaceFirePlaceInIgloo(Object& igloo, ObjectHandle& out, int row)
{
    // Against the right wall, turned a quarter to face the room.
    const float w = Width(kBounds[kTableFirePlace]);
    // A quaternion holds the sine and cosine of half the turn, so a quarter turn needs an eighth
    // of a circle here. The minus sign below makes it turn the x axis onto -y.
    const float s = std::sin(0.25f * 3.14159265f);
    PlaceInIgloo(igloo, CreateFirePlace(row), &IglooDescription::fireplace,
                 {kInteriorSize - w * 0.5f, kInteriorHalf, 0.0f},
                 {0.0f, 0.0f, -s, std::cos(0.25f * 3.14159265f)}, out);
}

void PlaceShelfInIgloo(Object& igloo, ObjectHandle& out, int row)
{
    // The shelf is 0.8 deep, so its centre at y = 7.13 - 0.4 = 6.73 puts its back edge at the far
    // side of the interior.
    const float d = Depth(kBounds[kTableItemShelf]);
    PlaceInIgloo(igloo, CreateItemShelf(row), &IglooDescription::shelf,
                 {3.5f, kInteriorSize - d * 0.5f, 0.0f}, {}, out);
}

Vector3 ShelfSlotPosition(const Object& shelf, int slot)
{
    const Inventory* slots = FindComponent<Inventory>(&shelf, kDataFurnitureInventory);
    const int n = slots != nullptr ? slots->GetCapacity() : 0;
    // The lower three slots lie at x = -0.6, 0 and 0.6 whatever the capacity.
    if (slot < 3)
        return {0.6f * float(slot) - 0.6f, 0.0f, 1.0f};
    // The upper row is centred by its own count, n - 3. With 5 slots, slots 3 and 4 lie at x =
    // -0.3 and 0.3; with 4, slot 3 lies at 0. These places therefore hold only for the current
    // capacity.
    return {0.6f * float(slot - 3) - 0.3f * float(n - 3) + 0.3f, 0.0f, 1.55f};
}

// Expects an item this container does not hold yet, because AddItem would hold it a second time.
// False also for an empty item or a container without a furniture inventory.
bool PlaceItemInFreeSlot(const ObjectHandle& item, Object& container)
{
    Inventory* slots = FindComponent<Inventory>(&container, kDataFurnitureInventory);
    if (!item || slots == nullptr)
        return false;
    for (int slot = 0; slot < slots->GetCapacity(); ++slot)
    {
        const Vector3 place = ShelfSlotPosition(container, slot);
        bool taken = false;
        for (const ObjectHandle& held : slots->GetContents())
        {
            // Compared with a small tolerance on each axis, since positions are floats. Slots in a
            // row are 0.6 apart, so one held item cannot block two of them.
            const Vector3 d = held->position - place;
            if (std::fabs(d.x) <= 0.01f && std::fabs(d.y) <= 0.01f && std::fabs(d.z) <= 0.01f)
                taken = true;
        }
        if (taken)
            continue;
        // Half of the 45 degrees in radians, about 0.393, as the quaternion needs.
        const float half = 45.0f * 3.14159265f / 180.0f * 0.5f;
        slots->AddItem(item, {0.0f, 0.0f, std::sin(half), std::cos(half)}, place);
        return true;
    }
    return false;
}

} // namespace VQ::OBJ
