/*
 * Checks the static tables that say which components and actions each object type has. A slot is
 * the position of a kind or action in its type's ascending list, and the update and draw lists
 * hold such slots, not kind numbers. The queries depend on Build having run, so the fixture sets
 * up the kinds, builds the tables before each test and releases them afterwards; the last test
 * covers queries on released tables.
 */
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/DataKind.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VQ::OBJ;

namespace
{

class ObjectTypeTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitDataKindTable();
        ObjectTypeTable::Build();
    }
    void TearDown() override { ObjectTypeTable::Release(); }
};

// Copies a table's span into a vector, which can be compared with a literal list and is printed on
// failure.
template <typename Span> std::vector<int> ToVector(Span span)
{
    return std::vector<int>(span.begin(), span.end());
}

// The villager's kinds are 3, 5, 6, 7, 9, 11, 12, 31, 32 and 33, so its controller, kind 12, sits
// in slot 6 and its face model, kind 33, in slot 9. A kind the type lacks must give the absent
// marker, not the slot of a neighbour. HasKind has to agree with KindSlot in each row.
TEST_F(ObjectTypeTableTest, KindSlotsFollowAscendingKindOrder)
{
    struct Case
    {
        int type;
        int kind;
        int slot;
    };
    const Case cases[] = {
        {kTypeVillage, kDataTime, 0},
        {kTypeVillage, kDataTerrain, 5},
        {kTypeIgloo, kDataInteriorEntrance, 3},
        {kTypeIgloo, kDataVillageDescription, kAbsentKindSlot},
        {kTypeIgloo, kDataShadowModel, 8},
        {kTypeVondri, kDataClothing, 0},
        {kTypeVondri, kDataController, 6},
        {kTypeVondri, kDataFaceModel, 9},
        {kTypeVondri, kDataTime, kAbsentKindSlot},
        {kTypeWood, kDataFuelValue, 3},
        {kTypeFish, kDataFuelValue, kAbsentKindSlot},
        {kTypeFirePlace, kDataMeltingFactor, 4},
        {kTypeBedding, kDataBedQuality, 3},
        {kTypeExit, kDataExteriorModel, 0},
        {kTypeInvisible, kDataName, kAbsentKindSlot},
        {kTypeTrophy, kDataExteriorModel, kAbsentKindSlot},
        {kTypeTree, kDataSpareExteriorModel, kAbsentKindSlot},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " kind " << c.kind);
        EXPECT_EQ(ObjectTypeTable::KindSlot(c.type, c.kind), c.slot);
        EXPECT_EQ(ObjectTypeTable::HasKind(c.type, c.kind), c.slot != kAbsentKindSlot);
    }
}

// A villager offers 13 actions: 0, 1 and the run from 16 to 26. Action 16 therefore has slot 2 and
// action 26 slot 12. Wood and Water are also asked for an action they lack that lies just past or
// between ones they have, where a slot counted without checking would look valid.
TEST_F(ObjectTypeTableTest, ActionSlotsFollowAscendingActionOrder)
{
    struct Case
    {
        int type;
        int action;
        int slot;
    };
    const Case cases[] = {
        {kTypeVondri, 0, 0},
        {kTypeVondri, 1, 1},
        {kTypeVondri, 16, 2},
        {kTypeVondri, 26, 12},
        {kTypeVondri, 2, kAbsentActionSlot},
        {kTypeWood, 3, 1},
        {kTypeWood, 4, kAbsentActionSlot},
        {kTypeFood, 4, 2},
        {kTypeWater, 5, 2},
        {kTypeWater, 4, kAbsentActionSlot},
        {kTypeFirePlace, 15, 2},
        {kTypeIgloo, 7, 0},
        {kTypeExit, 8, 0},
        {kTypeBedding, 12, 0},
        {kTypeVillage, 7, kAbsentActionSlot},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " action " << c.action);
        EXPECT_EQ(ObjectTypeTable::ActionSlot(c.type, c.action), c.slot);
        EXPECT_EQ(ObjectTypeTable::OffersAction(c.type, c.action), c.slot != kAbsentActionSlot);
    }
    EXPECT_EQ(ToVector(ObjectTypeTable::TypeActions(kTypeFirePlace)), (std::vector<int>{13, 14, 15}));
    EXPECT_EQ(ObjectTypeTable::ActionCount(kTypeVondri), 13);
    EXPECT_EQ(ObjectTypeTable::ActionCount(kTypeTree), 0);
}

// The listed slots are turned back into kinds through the type's kind list before comparing. The
// two lists are independent: an igloo updates kinds 2 and 25 without drawing them, and draws 27,
// 28 and 30 without updating them. An empty list has to make the matching TypeHas query false.
TEST_F(ObjectTypeTableTest, UpdateAndDrawListsComeFromTheKindFlags)
{
    struct Case
    {
        int type;
        std::vector<int> updatedKinds;
        std::vector<int> drawnKinds;
    };
    const Case cases[] = {
        {kTypeVondri, {7, 9, 11, 12, 31, 32, 33}, {9, 12, 31, 32, 33}},
        {kTypeVillage, {0, 1, 10, 26}, {1, 10, 26}},
        {kTypeIgloo, {2, 10, 25}, {10, 27, 28, 30}},
        {kTypeYeti, {11, 32}, {32}},
        {kTypeFood, {34}, {28, 30, 34}},
        {kTypeBedding, {8}, {8, 28, 30}},
        {kTypeForest, {}, {28, 30}},
        {kTypeTrophy, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        const auto kinds = ObjectTypeTable::TypeKinds(c.type);
        std::vector<int> updated, drawn;
        for (int slot : ObjectTypeTable::UpdateSlots(c.type))
            updated.push_back(kinds[slot]);
        for (int slot : ObjectTypeTable::DrawSlots(c.type))
            drawn.push_back(kinds[slot]);
        EXPECT_EQ(updated, c.updatedKinds);
        EXPECT_EQ(drawn, c.drawnKinds);
        EXPECT_EQ(ObjectTypeTable::TypeHasUpdate(c.type), !c.updatedKinds.empty());
        EXPECT_EQ(ObjectTypeTable::TypeHasDraw(c.type), !c.drawnKinds.empty());
    }
    // The villager's update list holds the slots 3..9 of kinds 7, 9, 11, 12, 31, 32, 33.
    EXPECT_EQ(ToVector(ObjectTypeTable::UpdateSlots(kTypeVondri)), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ObjectTypeTableTest, NamesCountsAndOutOfRangeQueries)
{
    EXPECT_STREQ(ObjectTypeTable::TypeName(kTypeInvisible), "Invisible");
    EXPECT_STREQ(ObjectTypeTable::TypeName(kTypeIceFishingHut), "Ice Fishing Hut");
    EXPECT_STREQ(ObjectTypeTable::TypeName(kTypeBedding), "Bedding");
    EXPECT_EQ(ObjectTypeTable::ComponentCount(kTypeVondri), 10);
    EXPECT_EQ(ObjectTypeTable::ComponentCount(kTypeInvisible), 0);
    EXPECT_EQ(ObjectTypeTable::ComponentCount(kTypeTrophy), 0);

    // One below the range, the first number past it, and one far outside; each must be answered as
    // a type that has nothing.
    for (int type : {-1, int(kObjectTypeCount), 1000})
    {
        EXPECT_STREQ(ObjectTypeTable::TypeName(type), "");
        EXPECT_EQ(ObjectTypeTable::ComponentCount(type), 0);
        EXPECT_EQ(ObjectTypeTable::KindSlot(type, kDataTime), kAbsentKindSlot);
        EXPECT_EQ(ObjectTypeTable::ActionSlot(type, 0), kAbsentActionSlot);
        EXPECT_TRUE(ObjectTypeTable::TypeKinds(type).empty());
    }
    // With a valid type, the first kind or action number past its enum must count as absent too.
    EXPECT_EQ(ObjectTypeTable::KindSlot(kTypeVillage, kDataKindCount), kAbsentKindSlot);
    EXPECT_EQ(ObjectTypeTable::ActionSlot(kTypeVondri, kActionIdCount), kAbsentActionSlot);
}

// After Release even a valid type answers as if it had no kinds. Build is called twice to show
// that it replaces the tables rather than adding to them: the villager keeps 10 kinds and 13
// actions instead of doubling to 20 and 26.
TEST_F(ObjectTypeTableTest, ReleaseEmptiesAndRebuildGivesTheSameTables)
{
    ObjectTypeTable::Release();
    EXPECT_FALSE(ObjectTypeTable::IsBuilt());
    EXPECT_TRUE(ObjectTypeTable::TypeKinds(kTypeVondri).empty());
    EXPECT_EQ(ObjectTypeTable::KindSlot(kTypeVondri, kDataClothing), kAbsentKindSlot);
    EXPECT_STREQ(ObjectTypeTable::TypeName(kTypeVondri), "");

    ObjectTypeTable::Build();
    ObjectTypeTable::Build();
    EXPECT_EQ(ToVector(ObjectTypeTable::TypeKinds(kTypeVondri)),
              (std::vector<int>{3, 5, 6, 7, 9, 11, 12, 31, 32, 33}));
    EXPECT_EQ(ObjectTypeTable::ActionCount(kTypeVondri), 13);
}

} // namespace
