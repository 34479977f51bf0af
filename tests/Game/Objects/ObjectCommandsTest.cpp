/*
 * Runs console command lines against a small village and compares both the printed lines and the
 * state left in the object manager and the villagers' components. Most cases are tables of a line
 * with its expected reply, where a rejected line has to print its usage text or current value and
 * change nothing. Run returns the printed lines, so an empty list means the command was silent.
 * The fixture gives each test the same starting state, and tests that loop over lines reset the
 * value they watch. The last test releases the manager itself and has to take it again for the
 * fixture's teardown.
 */
#include "StandInObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace VQ::OBJ;
using objtest::Part;
using Lines = std::vector<std::string>;

// The usage replies are compared whole, line by line, so spelling, indentation and trailing spaces
// in these texts are part of what is expected.
const Lines kNameUsage = {"format: \"[param1]\"", "  where [param1] is the name of the Vondri"};
const Lines kBumpUsage = {
    "format: \"[params]\"",
    "  where [params] is either:", "    1) \"[val]\" where [val] is the magnitude of a verticle bump",
    "    2) \"([x],[y],[z])\" where [x], [y], and [z] are the components of the bump velocity"};
const Lines kRewardUsage = {"format: \"[param1]\" \"[param2]\" \"[param3]\" ",
                            "  where [param1] is the name of the Vondri",
                            "  where [param2] is the item type (\"suit\", \"bed\", \"fireplace\", \"shelf\")",
                            "  where [param3] is the level of the upgrade (0 to 4)"};
const Lines kGetAttractionUsage = {"format: \"[param1] [param2]\"",
                                   "  where [param1] is the name of the source Vondri",
                                   "        [param2] is the name of the target Vondri"};
const Lines kSetAttractionUsage = {
    "format: \"[param1] [param2] [param3] [param4]\"", "  where [param1] is the name of the source Vondri",
    "        [param2] is the name of the target Vondri", "        [param3] is the visual attraction",
    "        [param4] is the emotional attraction"};

// Two villagers, Alpha (slot 0) and Hotel (slot 7), in Alpha's igloo, which is Alpha's home.
class ObjectCommandsTest : public objtest::AlphaTest
{
protected:
    // Hotel lives in the igloo but is given no home, which the reward test depends on. Viewing
    // Alpha makes the igloo the active environment, so a bump reaches both villagers.
    void SetUp() override
    {
        AlphaTest::SetUp();
        hotel_ = MakeVillager("Hotel", 7, igloo_);
        Part<StandInController>(alpha_, kDataController).home = igloo_.Get();
        objects_->SetHumanVondri(alpha_);
        objects_->SetViewVondri(alpha_);
        objects_->SetVillageTimeScale(192.0f);
    }

    ObjectHandle hotel_;
};

// Zero is accepted and negative numbers get their own message, including -inf. Values that are not
// finite, and a wrong number of arguments, leave the scale alone and print the current one. 1e39
// counts as not finite because the largest float is about 3.4e38.
TEST_F(ObjectCommandsTest, SetTimeScaleTakesOneUsableNumber)
{
    struct Case
    {
        const char* line;
        Lines expected;
        float scale;
    };
    const Case cases[] = {
        {"Obj_SetTimeScale 2.5", {"VillageTimeScale set to 2.5x"}, 2.5f},
        {"Obj_SetTimeScale abc", {"VillageTimeScale set to 0x"}, 0.0f}, // no number reads as 0
        {"Obj_SetTimeScale -1", {"VillageTimeScale cannot be negative!"}, 192.0f},
        {"Obj_SetTimeScale -inf", {"VillageTimeScale cannot be negative!"}, 192.0f},
        {"Obj_SetTimeScale nan", {"VillageTimeScale is 192x"}, 192.0f},
        {"Obj_SetTimeScale inf", {"VillageTimeScale is 192x"}, 192.0f},
        {"Obj_SetTimeScale 1e39", {"VillageTimeScale is 192x"}, 192.0f}, // beyond any float
        {"Obj_SetTimeScale", {"VillageTimeScale is 192x"}, 192.0f},
        {"Obj_SetTimeScale 1 2", {"VillageTimeScale is 192x"}, 192.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Back to 192 before each line, so a row expecting 192 shows that the line did not touch
        // the scale.
        objects_->SetVillageTimeScale(192.0f);
        EXPECT_EQ(Run(c.line), c.expected);
        EXPECT_EQ(objects_->GetVillageTimeScale(), c.scale);
    }
}

TEST_F(ObjectCommandsTest, BumpObjectsPushesTheBodiesOfTheActiveEnvironment)
{
    struct Case
    {
        const char* line;
        bool usage;
        Vector3 velocity;
    };
    // A plain number is an upward push along z, while a bracketed triple sets all three
    // directions. The quotes keep a triple with spaces together as one argument. A triple with a
    // missing or non-finite part is refused as a whole.
    const Case cases[] = {
        {"Obj_BumpObjects 2", false, {0.0f, 0.0f, 2.0f}},
        {"Obj_BumpObjects (1,2,3)", false, {1.0f, 2.0f, 3.0f}},
        {"Obj_BumpObjects \"( 1, -2, 3.5 )\"", false, {1.0f, -2.0f, 3.5f}},
        {"Obj_BumpObjects 1,2,3", false, {0.0f, 0.0f, 1.0f}}, // no bracket: the leading number
        {"Obj_BumpObjects 4 5", false, {0.0f, 0.0f, 4.0f}},   // the first argument counts
        {"Obj_BumpObjects", true, {}},
        {"Obj_BumpObjects up", true, {}},
        {"Obj_BumpObjects (1,2)", true, {}},
        {"Obj_BumpObjects nan", true, {}},
        {"Obj_BumpObjects (1,inf,3)", true, {}},
    };
    auto& alpha = Part<StandInPhysics>(alpha_, kDataPhysics);
    auto& hotel = Part<StandInPhysics>(hotel_, kDataPhysics);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Both bodies start from rest for each line, so the rows that expect the usage text also
        // check that no velocity was applied.
        alpha.velocity = hotel.velocity = {};
        EXPECT_EQ(Run(c.line), c.usage ? kBumpUsage : Lines{});
        for (const StandInPhysics* body : {&alpha, &hotel})
        {
            EXPECT_EQ(body->velocity.x, c.velocity.x);
            EXPECT_EQ(body->velocity.y, c.velocity.y);
            EXPECT_EQ(body->velocity.z, c.velocity.z);
        }
    }

    // Bodies outside the active environment stay as they are.
    const ObjectHandle outdoors = MakeVillager("Outdoors", 3, village_);
    Run("Obj_BumpObjects 2");
    EXPECT_EQ(Part<StandInPhysics>(outdoors, kDataPhysics).velocity.z, 0.0f);
    // Without a viewed villager there is no active environment, so the command has no bodies to
    // push and prints nothing, not even its usage.
    objects_->SetViewVondri({});
    EXPECT_EQ(Run("Obj_BumpObjects 2"), Lines{});
}

// The command tries just the next slot. After slot 7 comes slot 0, so Hotel leads to Alpha. From
// Alpha it looks at slot 1, finds it empty and stops there, without going on to Hotel. With no
// viewed villager, or a viewed object that is not one, it begins at slot 0.
TEST_F(ObjectCommandsTest, CycleViewVondriWrapsAndSkipsNothingButEmptySlots)
{
    objects_->SetViewVondri(hotel_);
    EXPECT_EQ(Run("Obj_CycleViewVondri"), Lines{"Now viewing Alpha"});
    EXPECT_TRUE(objects_->GetViewVondri() == alpha_);

    // Slot 1 is empty: nothing changes and nothing is said.
    EXPECT_EQ(Run("Obj_CycleViewVondri extra words"), Lines{});
    EXPECT_TRUE(objects_->GetViewVondri() == alpha_);

    objects_->SetViewVondri({});
    EXPECT_EQ(Run("Obj_CycleViewVondri"), Lines{"Now viewing Alpha"});
    objects_->SetViewVondri(igloo_); // no controller: start again at slot 0
    EXPECT_EQ(Run("Obj_CycleViewVondri"), Lines{"Now viewing Alpha"});
}

TEST_F(ObjectCommandsTest, HumanAndViewedVillagerByName)
{
    EXPECT_EQ(Run("Obj_SetHumanVondri Hotel"), Lines{"Setting \"Hotel\" as the human controlled Vondri."});
    EXPECT_TRUE(objects_->GetHumanVondri() == hotel_);
    EXPECT_EQ(Run("Obj_SetViewVondri Hotel"), Lines{"Setting \"Hotel\" as the viewed Vondri."});
    EXPECT_TRUE(objects_->GetViewVondri() == hotel_);

    // Names must match in case and be the only argument. Both roles are checked after each line,
    // so a refused command may not clear or change either of them.
    for (const char* line :
         {"Obj_SetHumanVondri alpha", "Obj_SetHumanVondri", "Obj_SetHumanVondri Alpha Hotel",
          "Obj_SetViewVondri alpha", "Obj_SetViewVondri", "Obj_SetViewVondri Alpha Hotel"})
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(line), kNameUsage);
        EXPECT_TRUE(objects_->GetHumanVondri() == hotel_);
        EXPECT_TRUE(objects_->GetViewVondri() == hotel_);
    }

    // These two commands take no arguments and ignore extra words. The list goes in slot order and
    // leaves out the empty slots between 0 and 7.
    EXPECT_EQ(Run("Obj_ClearHumanVondri now"), Lines{"Cleared the human controlled Vondri."});
    EXPECT_FALSE(objects_->GetHumanVondri());
    EXPECT_EQ(Run("Obj_ListVondris all"), (Lines{"0 Alpha", "7 Hotel"}));
}

TEST_F(ObjectCommandsTest, AttractionsAreReadAndWrittenTowardTheTargetsIndex)
{
    EXPECT_EQ(Run("Obj_SetAttraction Alpha Hotel 0.25 -3"), Lines{});
    // The source villager's table is indexed by the target's slot, and Hotel is in slot 7. The
    // opposite direction is a separate entry and stays at 0.
    const Attraction set = Part<StandInController>(alpha_, kDataController).attraction[7];
    EXPECT_EQ(set.visual, 0.25f);
    EXPECT_EQ(set.emotional, -3.0f); // unclamped
    EXPECT_EQ(Run("Obj_GetAttraction Alpha Hotel"), (Lines{"Vis: 0.25", "Emo: -3"}));
    EXPECT_EQ(Run("Obj_GetAttraction Hotel Alpha"), (Lines{"Vis: 0", "Emo: 0"}));

    for (const char* line :
         {"Obj_GetAttraction Alpha", "Obj_GetAttraction Alpha hotel", "Obj_GetAttraction a b c"})
        EXPECT_EQ(Run(line), kGetAttractionUsage) << line;
    for (const char* line : {"Obj_SetAttraction Alpha Hotel 1", "Obj_SetAttraction Alpha Nobody 1 1",
                             "Obj_SetAttraction Alpha Hotel 1 1 1", "Obj_SetAttraction Alpha Hotel nan 1",
                             "Obj_SetAttraction Alpha Hotel 1 -inf", "Obj_SetAttraction Alpha Hotel 1e39 1"})
    {
        EXPECT_EQ(Run(line), kSetAttractionUsage) << line;
        // Both numbers are checked before either is stored: in the line ending "1 -inf" the first
        // value is fine, yet the visual attraction must still be 0.25.
        EXPECT_EQ(Part<StandInController>(alpha_, kDataController).attraction[7].visual, 0.25f);
    }
}

// Item names match in any case, while villager names must match exactly, so "BED" works and
// "alpha" does not. Levels run from 0 to 4 inclusive. The reward goes into the pending list of the
// villager's home igloo and is not applied by the command itself.
TEST_F(ObjectCommandsTest, GiveRewardQueuesForTheHomeIgloo)
{
    struct Case
    {
        const char* line;
        bool queued;
        int type;
        int level;
    };
    const Case cases[] = {
        {"Obj_GiveReward Alpha bed 4", true, kRewardBed, 4},
        {"Obj_GiveReward Alpha BED 0", true, kRewardBed, 0},
        {"Obj_GiveReward Alpha sUiT 2", true, kRewardSuit, 2},
        {"Obj_GiveReward Alpha Fireplace 1", true, kRewardFireplace, 1},
        {"Obj_GiveReward Alpha shelf 3", true, kRewardShelf, 3},
        {"Obj_GiveReward Alpha bed 5", false, 0, 0},
        {"Obj_GiveReward Alpha bed -1", false, 0, 0},
        {"Obj_GiveReward alpha bed 4", false, 0, 0},
        {"Obj_GiveReward Alpha hat 1", false, 0, 0},
        {"Obj_GiveReward Alpha bed", false, 0, 0},
        {"Obj_GiveReward Alpha bed 4 4", false, 0, 0},
    };
    auto& rewards = Part<IglooDescription>(igloo_, kDataIglooDescription).pendingRewards;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        rewards.clear();
        EXPECT_EQ(Run(c.line), c.queued ? Lines{} : kRewardUsage);
        // Fatal on a mismatch, because the lines below read the first element.
        ASSERT_EQ(rewards.size(), c.queued ? 1u : 0u);
        if (c.queued)
        {
            EXPECT_EQ(rewards[0].type, c.type);
            EXPECT_EQ(rewards[0].level, c.level);
        }
    }

    // Standing in an igloo is not enough: Hotel is inside this one, but only a home set on its
    // controller can receive a reward.
    EXPECT_EQ(Run("Obj_GiveReward Hotel bed 1"), Lines{"Hotel has no home igloo to receive the reward."});
}

TEST_F(ObjectCommandsTest, SaveAndLoadTakeOneFileNameAndKeepTheVillageOnFailure)
{
    EXPECT_EQ(Run("Obj_SaveVillage"), Lines{"Obj_SaveVillage [fileName]"});
    EXPECT_EQ(Run("Obj_SaveVillage a b"), Lines{"Obj_SaveVillage [fileName]"});
    EXPECT_EQ(Run("Obj_LoadVillage"), Lines{"Obj_LoadVillage [fileName]"});
    EXPECT_EQ(Run("Obj_LoadVillage a b"), Lines{"Obj_LoadVillage [fileName]"});

    // Slots 1 to 7 are empty here: a village with gaps cannot be written down, so nothing is.
    EXPECT_EQ(Run("Obj_SaveVillage objects_test.sav"), Lines{});
    EXPECT_FALSE(std::filesystem::exists("objects_test.sav"));
    // Since the save wrote nothing, this load asks for a file that does not exist. The village and
    // its villagers must be the same objects as before, so the old village may not be dropped
    // before the file is known to be readable.
    EXPECT_EQ(Run("Obj_LoadVillage objects_test.sav"), Lines{});
    EXPECT_TRUE(objects_->GetVillage() == village_);
    EXPECT_TRUE(objects_->GetVillager(0) == alpha_);
}

TEST_F(ObjectCommandsTest, CommandsAfterTheManagerWentDoNothing)
{
    // The fixture's handles are let go before the manager, in the same order of dependence as a
    // normal teardown.
    village_.Reset();
    igloo_.Reset();
    alpha_.Reset();
    hotel_.Reset();
    ObjectMgr::Release();
    for (const char* line :
         {"Obj_SetTimeScale 2", "Obj_BumpObjects 2", "Obj_CycleViewVondri", "Obj_ListVondris",
          "Obj_ClearHumanVondri", "Obj_SetHumanVondri Alpha", "Obj_GiveReward Alpha bed 1",
          "Obj_GetAttraction Alpha Hotel", "Obj_SetAttraction Alpha Hotel 1 1"})
        commands_->ExecuteLine(QF::String(line));
    // Also shows that none of the commands brought the manager back by asking for it.
    EXPECT_EQ(ObjectMgr::Instance(), nullptr);
    objects_ = ObjectMgr::AddRef(); // for the fixture's release
}

} // namespace
