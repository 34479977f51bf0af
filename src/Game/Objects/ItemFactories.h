#pragma once
// Items (wood, fish, snow, and the food and water made of them) and furniture (bed, fireplace,
// shelf) in five grades each, 0 the
// worst and 4 the best: one factory per kind builds an unplaced object from its grade's row,
// and three placements furnish an igloo with a new bed, fireplace or shelf.
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectMath.h"

namespace VQ::OBJ
{

class Object;

constexpr int kItemRowCount = 5;

struct ItemRow
{
    const char* name;
    float value; // fuel value, quality, cooking factor or capacity, by table
    float mass;  // items only
    int model;
    int shadow;
};

enum ItemTable : int
{
    kTableWood,
    kTableFish,
    kTableSnow,
    kTableFirePlace,
    kTableBedding,
    kTableItemShelf,
    kTableFood,  // fish cooked at a fire
    kTableWater, // snow melted at a fire
    kItemTableCount
};

// Null for a table or row out of range.
const ItemRow* GetItemRow(int table, int row);
BoundingBox GetItemBounds(int table);

// Rows 0 to 4; any other row builds nothing and logs the refusal, so no table is read past.
ObjectHandle CreateWood(int row);
ObjectHandle CreateFish(int row);
ObjectHandle CreateSnow(int row);
ObjectHandle CreateFood(int row);
ObjectHandle CreateWater(int row);
ObjectHandle CreateBedding(int row);
ObjectHandle CreateFirePlace(int row);
ObjectHandle CreateItemShelf(int row);

// The new piece in the igloo's description and on the igloo's floor at its place of the
// interior; `out` stays empty when the row is refused or the igloo has no floor.
void PlaceBedInIgloo(Object& igloo, ObjectHandle& out, int row);
void PlaceFirePlaceInIgloo(Object& igloo, ObjectHandle& out, int row);
void PlaceShelfInIgloo(Object& igloo, ObjectHandle& out, int row);

// Where item slot i of a shelf of n slots lies, in the shelf's frame: three below, the rest
// above, centred.
Vector3 ShelfSlotPosition(const Object& shelf, int slot);
// Into the first slot of the container's shelf inventory that no held object occupies, turned
// 45 degrees; nothing happens when every slot is taken.
bool PlaceItemInFreeSlot(const ObjectHandle& item, Object& container);

} // namespace VQ::OBJ
