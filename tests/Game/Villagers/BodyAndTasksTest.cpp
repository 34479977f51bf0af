// Walking, energy, waking, the morning reward and the desires, with the numbers the game is
// tuned by.
#include "Game/Objects/Clothing.h"
#include "Support/StandInPathFinder.h"
#include "Game/World/VillageDecalMgr.h"
#include "MindsFixture.h"
#include "Platform/System/Random.h"

#include <cmath>

namespace minds
{
namespace
{

using BodyTest = MindsTest;

// Both functions are static, so the test needs no village. StepSpeed takes the squared distance:
// 1.5 goes in as 2.25 and already gives the full 0.04, as 10 does. At 1.0 the speed is two thirds
// of that. Full snowfall takes a sixth off either, so 0.04 becomes about 0.0333.
TEST(WalkTable, SpeedSlowsNearTheTargetAndInTheSnow)
{
    struct Row
    {
        float distance, snowfall, expected;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 0.026666667f},
        {1.5f, 0.0f, 0.04f},
        {10.0f, 0.0f, 0.04f},
        {10.0f, 1.0f, 0.04f * 5.0f / 6.0f},
        {1.0f, 1.0f, 0.026666667f * 5.0f / 6.0f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(VondriStateStanding::StepSpeed(r.distance * r.distance) *
                        VondriStateStanding::SnowDrag(r.snowfall),
                    r.expected, 1e-6f)
            << r.distance << " " << r.snowfall;
}

// Runs one hour in each state as 36 updates of 100 seconds. From 0.5 the body's energy should end
// at 0.4875 standing, 0.51 sitting and 0.6 sleeping.
TEST_F(BodyTest, EnergyPerGameHourByState)
{
    struct Row
    {
        int state;
        float expectedBody; // change over one game hour, body attribute 0.5
    };
    const Row rows[] = {{kStateStanding, -0.0125f}, {kStateSitting, 0.01f}, {kStateSleeping, 0.1f}};
    for (const Row& r : rows)
    {
        VondriController& c = Mind(alpha_);
        // Going through standing gives each row the same starting point, whatever state the last
        // one ended in.
        c.SwitchState(kStateStanding);
        c.SwitchState(r.state);
        // Set after the switches, so neither the last row nor a change of state affects the
        // starting value.
        Body(alpha_).energy = {0.5f, 0.5f};
        Body(alpha_).needs = {};
        for (int i = 0; i < 36; ++i)
            c.StateAt(c.stateIndex)->Update(100.0f);
        EXPECT_NEAR(Body(alpha_).energy.body - 0.5f, r.expectedBody, 1e-5f) << r.state;
    }
}

// Sitting and standing are refused even at full energy. Waking is granted from exactly 0.5 and
// refused at 0.49. The sleeping state is asked directly, and the state it returns is what is
// compared.
TEST_F(BodyTest, RequestsToASleeper)
{
    VondriController& c = Mind(alpha_);
    c.SwitchState(kStateSleeping);
    struct Row
    {
        int request;
        float energy;
        int expected;
    };
    const Row rows[] = {{kRequestSit, 1.0f, kStateSleeping},
                        {kRequestStand, 1.0f, kStateSleeping},
                        {kRequestWake, 0.49f, kStateSleeping},
                        {kRequestWake, 0.5f, kStateStanding}};
    for (const Row& r : rows)
    {
        // Body and mind get the same value, so the rows do not tell which of the two holds the
        // sleeper back.
        Body(alpha_).energy = {r.energy, r.energy};
        EXPECT_EQ(c.sleeping.RequestState(r.request), r.expected) << r.request << " " << r.energy;
    }
}

// Time asleep alone does not decide it in bed: four hours from 23 to 3 are not enough, while four
// hours from 2 to 6 are. On the floor the first of these spans already wakes the villager. The
// start is written straight into the state, so no night has to be simulated.
TEST_F(BodyTest, WakingHoursInBedAndOnTheFloor)
{
    VondriStateSleeping& s = Mind(alpha_).sleeping;
    Body(alpha_).energy = {1.0f, 1.0f};
    struct Row
    {
        bool inBed;
        unsigned startDay, startHour, day, hour;
        bool wakes;
    };
    const Row rows[] = {
        {false, 1, 23, 2, 3, true},  {true, 1, 23, 2, 3, false}, {true, 1, 2, 1, 6, true},
        {true, 1, 22, 1, 23, false}, {true, 1, 22, 2, 6, true},  {true, 1, 2, 1, 5, false},
    };
    for (const Row& r : rows)
    {
        s.startDay = r.startDay;
        s.startHour = r.startHour;
        EXPECT_EQ(s.MayWake(r.inBed, r.day, r.hour), r.wakes)
            << r.inBed << " from " << r.startHour << " at " << r.day << ":" << r.hour;
    }
}

// DetectStep remembers where it is between calls, so the values must be fed in this order to one
// state. The opening step at 0.0 uses up its cycle, and 0.2, 0.5 and 0.9 give nothing. The fall
// from 0.9 to 0.1 is the wrap, after which 0.4 passes 0.3625 and 0.9 passes 0.8625.
TEST_F(BodyTest, FootstepsTwicePerCycle)
{
    VondriStateStanding& s = Mind(alpha_).standing;
    const float progress[] = {0.0f, 0.2f, 0.5f, 0.9f, 0.1f, 0.4f, 0.9f};
    // The first step at once, then one at 0.3625 after each wrap and one at 0.8625.
    const bool steps[] = {true, false, false, false, false, true, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.DetectStep(progress[i]), steps[i]) << i;
}

TEST_F(BodyTest, MorningRewardGoesToTheFirstItemBelowTheLovers)
{
    VondriController& c = Mind(alpha_);
    IglooDescription& home = Home(igloo_);
    // With the furniture at 2 and two lovers, no piece is below the count. The suit at level 1 is,
    // so it is raised to 2.
    for (Object* piece : {home.bed, home.fireplace, home.shelf})
        *piece->GetDataAs<unsigned>(kDataTableRow) = 2;
    Part<Clothing>(alpha_, kDataClothing).SetSuitLevel(1);
    c.lovers = {1, 2};
    MorningReward(*alpha_.Get());
    ASSERT_EQ(home.pendingRewards.size(), 1u);
    EXPECT_EQ(home.pendingRewards[0].type, kRewardSuit);
    EXPECT_EQ(home.pendingRewards[0].level, 2);
    // The reward uses up the lovers, which is why the second call below finds none.
    EXPECT_TRUE(c.lovers.empty());

    home.pendingRewards.clear();
    MorningReward(*alpha_.Get()); // no lovers: nothing
    EXPECT_TRUE(home.pendingRewards.empty());

    c.lovers = {1, 2, 3, 4, 5, 6};
    // Empties the log, so that the count below covers this one call.
    TakeObjectLog();
    MorningReward(*alpha_.Get());
    EXPECT_TRUE(home.pendingRewards.empty());
    EXPECT_EQ(TakeObjectLog().size(), 1u);
}

TEST_F(BodyTest, MorningRewardSkipsFurnitureTheHomeLacks)
{
    VondriController& c = Mind(alpha_);
    IglooDescription& home = Home(igloo_);
    *home.fireplace->GetDataAs<unsigned>(kDataTableRow) = 2;
    *home.shelf->GetDataAs<unsigned>(kDataTableRow) = 2;
    // The suit, like the fireplace and the shelf, now equals the two lovers, which leaves the bed
    // as the only candidate.
    Part<Clothing>(alpha_, kDataClothing).SetSuitLevel(2);
    home.bed = nullptr; // only the bed would be below two lovers
    c.lovers = {1, 2};
    TakeObjectLog();
    MorningReward(*alpha_.Get());
    // The missing bed's reward is not passed on to another item.
    EXPECT_TRUE(home.pendingRewards.empty());
    EXPECT_EQ(TakeObjectLog(),
              std::vector<std::string>{"No morning reward for the bed: the villager's home has none."});
}

// Task names are padded on the left to 11 characters so that they line up; the text for an unknown
// number is not.
TEST_F(BodyTest, TaskNamesAndHours)
{
    EXPECT_STREQ(TaskName(0), "    GO_HOME");
    EXPECT_STREQ(TaskName(13), "       LOVE");
    EXPECT_STREQ(TaskName(14), "Unknown Task Name");
    EXPECT_STREQ(TaskName(15), "    INVALID");
    SetHour(21);
    // Closeness falls evenly with the distance around the clock, 1 - hours / 12. From 21 to 3 is
    // six hours across midnight, giving 0.5; 9 is twelve hours off, giving 0.
    EXPECT_FLOAT_EQ(HourCloseness(21), 1.0f);
    EXPECT_FLOAT_EQ(HourCloseness(3), 0.5f);
    EXPECT_FLOAT_EQ(HourCloseness(9), 0.0f);
}

TEST_F(BodyTest, SleepDesireOfATiredVillagerAwayFromHome)
{
    PutOutside(alpha_, {40.0f, 40.0f, 0.0f});
    VondriController& c = Mind(alpha_);
    Body(alpha_).energy = {0.5f, 0.5f};
    Body(alpha_).needs = {};
    Inventory& shelf = Part<Inventory>(ObjectHandle(Home(igloo_).shelf), kDataFurnitureInventory);
    // The first item is fetched anew each time, because removing one changes the contents being
    // walked.
    while (shelf.GetCount() > 0)
        shelf.RemoveItem(*shelf.GetContents().begin()); // no supplies at hand
    struct Row
    {
        unsigned hour;
        float desire;
    };
    // The two hours lie twelve apart, the furthest the clock allows.
    for (const Row& r : {Row{21, 0.0625f}, Row{9, 0.0f}})
    {
        SetHour(r.hour);
        // Desires are cached, so without this the second row would get the first row's answer
        // back.
        c.desireCached.fill(false);
        EXPECT_FLOAT_EQ(c.TaskDesire(kTaskSleep), r.desire) << r.hour;
    }
}

// The same low value of 0.1 gives a strong wish to drop a fish and none to drop food. The
// tolerance of 1e-5 is a tenth of the wood's 0.0001, so that row still tells a faint wish from
// zero.
TEST_F(BodyTest, DropDesireFollowsTheWorthOfWhatIsCarried)
{
    PutOutside(alpha_, {40.0f, 40.0f, 0.0f});
    VondriController& c = Mind(alpha_);
    Body(alpha_).energy = {1.0f, 1.0f};
    struct Row
    {
        int type;
        int kind;
        float value;
        float desire;
    };
    const Row rows[] = {{kTypeFish, kDataFishQuality, 0.1f, 0.4096f},
                        {kTypeWood, kDataFuelValue, 0.8f, 0.0001f},
                        {kTypeFood, kDataFoodQuality, 0.1f, 0.0f}};
    for (const Row& r : rows)
    {
        const ObjectHandle item = Make(r.type);
        *item->GetDataAs<float>(r.kind) = r.value;
        Inventory& hands = Part<Inventory>(alpha_, kDataVillagerInventory);
        hands.AddItem(item, {}, {});
        c.desireCached.fill(false);
        EXPECT_NEAR(c.TaskDesire(kTaskDrop), r.desire, 1e-5f) << r.type;
        // Empties the hands, so that the next row weighs its own item alone.
        hands.RemoveItem(item);
    }
}

} // namespace
} // namespace minds

namespace minds
{
namespace
{

// A step outdoors leaves a print under the villager; a step in its igloo leaves none.
TEST_F(BodyTest, AStepOutdoorsLeavesAFootprint)
{
    // Holds the decal manager for the length of the test. The destructor releases it even when an
    // ASSERT leaves early.
    struct DecalsOn
    {
        DecalsOn() { zr::VillageDecalMgr::AddRef(); }
        ~DecalsOn() { zr::VillageDecalMgr::Release(); }
    } on;
    const zr::VillageDecalMgr& decals = *zr::VillageDecalMgr::Instance();
    // Held mid-walk: a body at rest would go back to standing idle.
    Part<StandInPhysics>(alpha_, kDataPhysics).SetActive(false);
    auto& body = Part<StandInBodyModel>(alpha_, kDataBodyModel);
    body.playing = 11; // the walk
    body.progress = 0.5f;
    VondriStateStanding& s = Mind(alpha_).standing;
    s.Update(1.0f / 30.0f);
    // The step indoors is counted although it leaves no print, so the missing decal is not just a
    // missing step.
    EXPECT_EQ(s.footsteps, 1);
    EXPECT_EQ(decals.GetDecals().count(zr::kDecalFootprint), 0u);

    // Alpha leaves the igloo's grid before it enters the village's, so it is not in both at once.
    Part<GridLink>(igloo_, kDataMovementGrid).RemoveObject(alpha_);
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(alpha_, {40.0f, 50.0f, 0.0f}, {});
    // Progress stays at 0.5 and never wraps, so the second update would otherwise detect no step.
    s.stepThreshold = 0.0f; // the next walk's first step comes at once
    s.Update(1.0f / 30.0f);
    EXPECT_EQ(s.footsteps, 2);
    ASSERT_EQ(decals.GetDecals().count(zr::kDecalFootprint), 1u);
    const zr::VillageDecal& print = *decals.GetDecals().find(zr::kDecalFootprint)->second;
    // An empty print would pass the loop below without checking anything.
    ASSERT_FALSE(print.vertices.empty());
    for (const zr::DecalVertex& v : print.vertices)
    {
        // The grid's second coordinate is compared with the vertex's third component. The margin
        // is 1.671875, so the first component must lie between 38.328125 and 41.671875.
        EXPECT_NEAR(v.position[0], 40.0f, 0.5f + 1.171875f);
        EXPECT_NEAR(v.position[2], 50.0f, 0.5f + 1.171875f);
    }
    EXPECT_TRUE(print.fade);
}

} // namespace
} // namespace minds
