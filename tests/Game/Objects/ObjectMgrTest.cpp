/*
 * Checks how the object manager drives the village: how many logic frames one Update runs, how
 * many game seconds reach the village clock, and how rest, the tutorial or a missing village
 * changes both. Further tests cover the active environment, lookup by name, and destroying and
 * creating villages. The fixture sets the clock to 10:00:00 and progress is read as seconds past
 * that hour, so tests that loop over cases reset the clock before each Update.
 */
#include "Game/Objects/Time.h"
#include "ObjectsTestSupport.h"
#include "Platform/System/Clock.h"
#include "StandInObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace VQ::OBJ;
using objtest::Part;

class ObjectMgrTest : public objtest::AlphaTest
{
protected:
    void SetUp() override
    {
        AlphaTest::SetUp();
        Time& clock = Part<Time>(village_, kDataTime);
        clock.hour = 10;
        clock.minute = 0;
        clock.seconds = 0.0f;
    }

    Time& Clock() { return Part<Time>(village_, kDataTime); }
    // Game seconds since 10:00:00. The date is left out, so this holds only while a test stays
    // within the day; the longest step below covers 33333.33 s and ends at about 19:15.
    float ClockSeconds()
    {
        return float(Clock().hour - 10) * 3600.0f + float(Clock().minute) * 60.0f + Clock().seconds;
    }
};

// A time scale of 0 and an empty village each keep Update from counting a frame. With a village
// and a scale of 192, one update of 1/30 s runs a single frame and adds 192 / 30 = 6.4 game
// seconds.
TEST_F(ObjectMgrTest, NoVillageOrPausedTimeRunsNoFrame)
{
    objects_->SetVillageTimeScale(0.0f);
    objects_->Update(1.0f / 30.0f);
    EXPECT_EQ(objects_->GetLogicFrame(), 0u);
    EXPECT_EQ(ClockSeconds(), 0.0f);

    objects_->SetVillageTimeScale(192.0f);
    const ObjectHandle village = village_;
    objects_->SetVillage({});
    objects_->Update(1.0f / 30.0f);
    EXPECT_EQ(objects_->GetLogicFrame(), 0u);

    objects_->SetVillage(village);
    objects_->Update(1.0f / 30.0f);
    EXPECT_EQ(objects_->GetLogicFrame(), 1u);
    EXPECT_EQ(CurrentLogicFrame(), 1u);
    EXPECT_NEAR(ClockSeconds(), 6.4f, 1e-4f);
}

// A sleeper gets 15 steps at scale 2.5, which is 15 * 2.5 * 6.4 = 240 game seconds in 30 logic
// frames; a sitter gets 2 steps, 32 seconds in 4 frames. The rows grant this only when the viewed
// villager rests, can leave, and is the human one if there is a human.
TEST_F(ObjectMgrTest, RestingWatchedVillagerSpeedsTheWorldUp)
{
    const ObjectHandle beta = MakeVillager("Beta", 1, igloo_);
    struct Case
    {
        const char* label;
        bool viewAlpha;
        bool human; // the human villager is: Alpha (view) when true, Beta when false
        bool noHuman;
        int state;
        bool canLeave;
        int steps;
        float scale;
    };
    const Case cases[] = {
        {"standing", true, true, false, kStateStanding, true, 1, 1.0f},
        {"sitting", true, true, false, kStateSitting, true, 2, 2.5f},
        {"sleeping", true, true, false, kStateSleeping, true, 15, 2.5f},
        {"just lain down", true, true, false, kStateSleeping, false, 1, 1.0f},
        {"viewing another than the human", true, false, false, kStateSleeping, true, 1, 1.0f},
        {"no human, viewed sleeper", true, false, true, kStateSleeping, true, 15, 2.5f},
        {"nobody viewed", false, true, false, kStateSleeping, true, 1, 1.0f},
    };
    objects_->SetVillageTimeScale(192.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto& controller = Part<StandInController>(alpha_, kDataController);
        // Alpha's controller serves all rows, so both fields are written each time; otherwise a
        // row would inherit the state of the one before.
        controller.stateIndex = c.state;
        controller.canLeave = c.canLeave;
        objects_->SetViewVondri(c.viewAlpha ? alpha_ : ObjectHandle());
        objects_->SetHumanVondri(c.noHuman ? ObjectHandle() : c.human ? alpha_ : beta);
        EXPECT_EQ(objects_->GetStepCount(), c.steps);
        EXPECT_EQ(objects_->GetStepScale(), c.scale);

        Clock().hour = 10;
        Clock().minute = 0;
        Clock().seconds = 0.0f;
        const std::uint32_t before = objects_->GetLogicFrame();
        objects_->Update(1.0f / 30.0f);
        // Each step is 2.5 times the normal 6.4 game seconds while resting, run as two halves
        // that the drag bears.
        EXPECT_EQ(objects_->GetLogicFrame() - before, std::uint32_t(c.steps * (c.scale > 1.0f ? 2 : 1)));
        EXPECT_NEAR(ClockSeconds(), 6.4f * float(c.steps) * c.scale, 1e-3f);
    }
}

// The counts fit a limit of 12.8 game seconds per village update. At 384x a standing step is
// exactly 12.8 s and stays whole, while 385x gives 12.83 s and is cut in two. At 960x a sleeping
// step covers 32 * 2.5 = 80 s: six parts would be 13.3 s each, so it takes seven, and 15 steps
// make 105 frames. The last row stops at 16 parts and still covers its full time.
TEST_F(ObjectMgrTest, StepsLongerThanTheDragBearsAreSplitWithoutLosingGameTime)
{
    struct Case
    {
        float timeScale;
        int state;
        std::uint32_t frames; // village updates in one logic step
        float seconds;        // game seconds the step covers
    };
    const Case cases[] = {
        {192.0f, kStateStanding, 1, 6.4f},
        {384.0f, kStateStanding, 1, 12.8f},
        {192.0f, kStateSleeping, 30, 240.0f}, // 16 s would turn the walkers back: halved
        {192.0f, kStateSitting, 4, 32.0f},
        {384.0f, kStateSleeping, 45, 480.0f}, // 32 s would fling the walkers: in thirds
        {384.0f, kStateSitting, 6, 64.0f},
        {385.0f, kStateStanding, 2, 12.8333f},
        {960.0f, kStateStanding, 3, 32.0f},
        {960.0f, kStateSleeping, 105, 1200.0f},
        {1.0e6f, kStateStanding, 16, 33333.33f}, // the split count has a bound
    };
    objects_->SetHumanVondri(alpha_);
    objects_->SetViewVondri(alpha_);
    auto& controller = Part<StandInController>(alpha_, kDataController);
    controller.canLeave = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.timeScale << "x, state " << c.state);
        controller.stateIndex = c.state;
        objects_->SetVillageTimeScale(c.timeScale);
        Clock().hour = 10;
        Clock().minute = 0;
        Clock().seconds = 0.0f;
        const std::uint32_t before = objects_->GetLogicFrame();
        objects_->Update(1.0f / 30.0f);
        EXPECT_EQ(objects_->GetLogicFrame() - before, c.frames);
        // The tolerance is relative because float error grows with the value: 0.00064 s for 6.4 s,
        // about 3.3 s for the last row.
        EXPECT_NEAR(ClockSeconds(), c.seconds, c.seconds * 1e-4f);
    }
}

// The expected answer is the first container outwards that has a grid. The bed holds its sleeper
// in an inventory, so it is passed over for the igloo around it.
TEST_F(ObjectMgrTest, ActiveEnvironmentIsTheNearestArea)
{
    const ObjectHandle bed = Make(kTypeBedding);
    Part<GridLink>(igloo_, kDataMovementGrid).PlaceObject(bed, {3.0f, 3.0f, 0.0f}, {});
    const ObjectHandle sleeper = MakeVillager("Sleeper", 2);
    Part<Inventory>(bed, kDataFurnitureInventory).AddItem(sleeper, {}, {});
    const ObjectHandle outdoors = MakeVillager("Outdoors", 3, village_);
    const ObjectHandle loose = MakeVillager("Loose", 4);
    const ObjectHandle carrier = MakeVillager("Carrier", 5);
    const ObjectHandle carried = MakeVillager("Carried", 6);
    Part<Inventory>(carrier, kDataVillagerInventory).AddItem(carried, {}, {});

    struct Case
    {
        ObjectHandle viewed;
        ObjectHandle expected;
    };
    const Case cases[] = {
        {{}, {}},
        {alpha_, igloo_},     // standing in an igloo
        {sleeper, igloo_},    // in a bed inside it
        {outdoors, village_}, // on the village grid
        {loose, loose},       // placed nowhere
        {carried, carrier},   // the outermost container without a grid
    };
    for (const Case& c : cases)
    {
        objects_->SetViewVondri(c.viewed);
        EXPECT_TRUE(objects_->GetActiveEnvironment() == c.expected)
            << (c.viewed ? c.viewed->GetDataAs<QF::String>(kDataName)->CStr() : "nobody");
    }
}

TEST_F(ObjectMgrTest, FindVondriByNameIsExactAndFirstSlotWins)
{
    const ObjectHandle second = MakeVillager("Alpha", 5);
    const ObjectHandle nameless = MakeVillager("", 7);
    struct Case
    {
        const char* name;
        ObjectHandle expected;
    };
    const Case cases[] = {
        {"Alpha", alpha_}, {"alpha", {}}, {"Alph", {}}, {"Alpha ", {}}, {"", nameless}, {"Nobody", {}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(objects_->FindVondriByName(c.name) == c.expected) << '"' << c.name << '"';

    // The test still holds handles to its villagers, so they outlive this call; the empty result
    // shows that the manager no longer finds them.
    objects_->DestroyVillage();
    EXPECT_FALSE(objects_->FindVondriByName("Alpha"));
}

// Records what the manager asks of the world. It installs itself as the village link for its own
// lifetime, so it has to stay in scope while the manager may call it, and two must not overlap.
class RecordingWorld : public VillageLink
{
public:
    RecordingWorld() { SetVillageLink(this); }
    ~RecordingWorld() override { SetVillageLink(nullptr); }
    ObjectHandle GenerateVillage(const NewVillageRequest& request) override
    {
        requests.push_back(request);
        ObjectHandle village(Object::Create(kTypeVillage));
        return village;
    }
    void ReleaseVillage() override { ++releases; }
    void RemoveAllDecals() override { ++decalClears; }

    std::vector<NewVillageRequest> requests;
    int releases = 0;
    int decalClears = 0;
};

// The late hour makes sure that a clock reading 10:00 comes from NewVillage and not from the
// calendar.
plat::LocalTime Pinned()
{
    plat::LocalTime t;
    t.year = 2007;
    t.month = 2;
    t.day = 28;
    t.hour = 23;
    t.minute = 59;
    return t;
}

TEST_F(ObjectMgrTest, DestroyVillageStopsVillagersAndDropsWhatTheyHeld)
{
    RecordingWorld world;
    alpha_->orientation = {0.0f, 0.0f, 0.70710677f, 0.70710677f}; // a quarter turn about z
    const ObjectHandle fish = MakeItem(kTypeFish);
    // The offset is in Alpha's own frame: the quarter turn takes (0.5, 0, 1) to (0, 0.5, 1). The
    // fish checked at (1, 2.5, 1) at the end therefore corresponds to Alpha standing at (1, 2, 0).
    Part<Inventory>(alpha_, kDataVillagerInventory).AddItem(fish, {}, {0.5f, 0.0f, 1.0f});
    objects_->SetHumanVondri(alpha_);
    objects_->SetViewVondri(alpha_);
    // Dropped so that the fixture's own handles do not keep the village and the igloo alive
    // through the destruction.
    village_.Reset();
    igloo_.Reset();

    objects_->DestroyVillage();
    // Alpha is still held by alpha_, so its controller can be read after the village has gone. The
    // reference must not be used past alpha_.Reset() below.
    const auto& controller = Part<StandInController>(alpha_, kDataController);
    EXPECT_EQ(controller.stops, 1);
    EXPECT_EQ(controller.stateIndex, kStateNone);
    EXPECT_FALSE(objects_->GetVillage());
    EXPECT_FALSE(objects_->GetHumanVondri());
    EXPECT_FALSE(objects_->GetViewVondri());
    EXPECT_FALSE(objects_->GetVillager(0));
    EXPECT_EQ(world.releases, 1);
    EXPECT_EQ(world.decalClears, 1);
    // The igloo went with the village; nothing points at it any more.
    EXPECT_EQ(alpha_->container, nullptr);
    EXPECT_EQ(alpha_->GetRefCount(), 1);

    alpha_.Reset();
    // The fish outlived the villager that carried it and lies where the hands were.
    EXPECT_EQ(fish->GetRefCount(), 1);
    EXPECT_EQ(fish->container, nullptr);
    EXPECT_NEAR(fish->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(fish->position.y, 2.5f, 1e-5f);
    EXPECT_NEAR(fish->position.z, 1.0f, 1e-5f);
    EXPECT_NEAR(fish->orientation.z, 0.70710677f, 1e-6f);
}

// Without a village link the call logs a refusal and leaves no village, yet still sets the time
// scale. With one, it hands its arguments on as a request and sets the new village's clock to the
// calendar date at 10:00:00.
TEST_F(ObjectMgrTest, NewVillageStartsTodayAtTenAtPlaySpeed)
{
    plat::SetCalendar(&Pinned);
    {
        objtest::LogCapture log;
        objects_->NewVillage("Frostvik", "Alpha", 0.25f, false);
        EXPECT_FALSE(objects_->GetVillage());
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].text,
                  "Cannot create the village \"Frostvik\": village generation is not available yet.");
        EXPECT_EQ(log.lines()[1].text, "Setting village time scale to 192");
        EXPECT_EQ(log.lines()[1].level, QF::kLogInfo);
    }
    EXPECT_EQ(objects_->GetVillageTimeScale(), 192.0f);

    RecordingWorld world;
    objects_->SetVillageTimeScale(0.0f);
    // The first call left the manager without a village, and ReleaseVillage is counted once here
    // all the same.
    objects_->NewVillage("Frostvik", "Alpha", 0.25f, false);
    // Put back ahead of the ASSERTs below, which return on failure and would leave the date pinned
    // for later tests.
    plat::SetCalendar(nullptr);
    ASSERT_EQ(world.requests.size(), 1u);
    EXPECT_STREQ(world.requests[0].villageName.CStr(), "Frostvik");
    EXPECT_STREQ(world.requests[0].villagerName.CStr(), "Alpha");
    EXPECT_EQ(world.requests[0].attribute, 0.25f);
    EXPECT_FALSE(world.requests[0].isMale);
    EXPECT_EQ(world.releases, 1); // the old village went first

    const ObjectHandle village = objects_->GetVillage();
    ASSERT_TRUE(village);
    const Time& clock = Part<Time>(village, kDataTime);
    EXPECT_EQ(clock.year, 2007u);
    EXPECT_EQ(clock.month, 2u);
    EXPECT_EQ(clock.day, 28u);
    EXPECT_EQ(clock.hour, 10u);
    EXPECT_EQ(clock.minute, 0u);
    EXPECT_EQ(clock.seconds, 0.0f);
    EXPECT_EQ(objects_->GetVillageTimeScale(), 192.0f);
}

// Sleep lifts the stop even while canLeave is false. That flag still denies the resting speed-up,
// so the second update adds the plain 6.4 seconds rather than the 240 of a sleeper who may leave.
TEST_F(ObjectMgrTest, VillageClockStandsStillInTheTutorialUnlessThePlayerSleeps)
{
    objects_->SetVillageTimeScale(192.0f);
    objects_->SetHumanVondri(alpha_);
    const StandInGame tutorial(3);
    objects_->Update(1.0f / 30.0f);
    EXPECT_EQ(ClockSeconds(), 0.0f);

    // The player's villager asleep but not yet allowed up: one plain sub-step, and time flows.
    auto& controller = Part<StandInController>(alpha_, kDataController);
    controller.stateIndex = kStateSleeping;
    controller.canLeave = false;
    objects_->Update(1.0f / 30.0f);
    EXPECT_NEAR(ClockSeconds(), 6.4f, 1e-4f);
}

} // namespace
