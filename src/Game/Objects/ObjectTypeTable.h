#pragma once
// What each of the 22 object types is made of: its component kinds and their slots, which slots
// update and draw, and which player actions the type offers.
#include <cstdint>
#include <span>

namespace VQ::OBJ
{

enum ObjectType : int
{
    kTypeInvisible = 0,
    kTypeVillage = 1,
    kTypeIgloo = 2,
    kTypeForest = 3,
    kTypeIceFishingHut = 4,
    kTypeSnowMine = 5,
    kTypeTree = 6,
    kTypeRock = 7,
    kTypeShrub = 8,
    kTypeVondri = 9,
    kTypeYeti = 10,
    kTypeWood = 11,
    kTypeFish = 12,
    kTypeSnow = 13,
    kTypeFood = 14,
    kTypeWater = 15,
    kTypeTrophyCase = 16,
    kTypeItemShelf = 17,
    kTypeFirePlace = 18,
    kTypeExit = 19,
    kTypeTrophy = 20,
    kTypeBedding = 21,
    kObjectTypeCount = 22
};

constexpr int kActionIdCount = 27;    // the verbs of the action table, "Sit" to "Vondri Kiss"
constexpr int kAbsentKindSlot = 36;   // KindSlot of a kind the type lacks
constexpr int kAbsentActionSlot = 28; // ActionSlot of an action the type does not offer

class ObjectTypeTable
{
public:
    // Builds every table from the type list and the data-kind flags; the object manager's
    // constructor calls it after InitDataKindTable. Building again gives the same tables.
    static void Build();
    // Empties the per-type lists again (the object manager's destructor).
    static void Release();
    static bool IsBuilt();

    // Out-of-range types read as a type with nothing: "" names, no kinds, no actions.
    static const char* TypeName(int type);
    static bool HasKind(int type, int kind);
    static int KindSlot(int type, int kind);
    static int ComponentCount(int type);
    static std::span<const int> TypeKinds(int type);
    static std::span<const std::uint8_t> UpdateSlots(int type);
    static std::span<const std::uint8_t> DrawSlots(int type);
    static int UpdateCount(int type);
    static int DrawCount(int type);
    static bool TypeHasUpdate(int type);
    static bool TypeHasDraw(int type);
    static bool OffersAction(int type, int action);
    static int ActionSlot(int type, int action);
    static std::span<const int> TypeActions(int type);
    static int ActionCount(int type);
};

} // namespace VQ::OBJ
