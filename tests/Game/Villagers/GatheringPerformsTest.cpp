// Visits to the forest, the fishing hut and the snow mine: the walk to the door, in and out, the
// body kept out of the physics step, and what grade of item comes out when.
#include "Game/Villagers/GatheringPerforms.h"
#include "Game/Objects/Entrance.h"
#include "MindsFixture.h"

#include <cmath>
#include <numeric>

namespace minds
{
namespace
{

TEST(GatheringOdds, FishByTheHour)
{
    struct Row
    {
        unsigned hour;
        GradeOdds expected; // worst to best
    };
    const Row rows[] = {
        {8, {0.0f, 0.0f, 0.0f, 0.1f, 0.9f}}, // the morning's mid hour: no blend yet
        {9, {0.016666668f, 0.05f, 0.06666667f, 0.11666667f, 0.75f}},
        {14, {0.1f, 0.3f, 0.4f, 0.2f, 0.0f}},
        {2, {0.1f, 0.45f, 0.4f, 0.05f, 0.0f}}, // night toward morning: never a trout
    };
    for (const Row& r : rows)
    {
        Time clock;
        clock.hour = r.hour;
        clock.minute = 0;
        clock.seconds = 0.0f;
        const GradeOdds odds = FishOdds(clock);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(odds[std::size_t(i)], r.expected[std::size_t(i)], 1e-6f)
                << r.hour << ":00 grade " << i;
    }
}

TEST(GatheringOdds, WoodAndSnowByTheDaysWeather)
{
    EXPECT_FLOAT_EQ(WoodOdds(0.0f, 0.0f)[4], 0.7f); // aspen on a dry calm day
    EXPECT_FLOAT_EQ(WoodOdds(0.5f, 1.0f)[0], 0.5f); // rotten wood in a storm, 0.4 + 0.2m
    EXPECT_FLOAT_EQ(SnowOdds(0.7f, 0.0f)[4], 0.0f); // no pure snow without a storm
    EXPECT_FLOAT_EQ(SnowOdds(1.0f, 1.0f)[4], 1.0f); // and nothing but on the wettest, wildest day
    for (float m : {0.0f, 0.3f, 1.0f})
        for (float s : {0.0f, 0.6f, 1.0f})
            for (const GradeOdds& odds : {WoodOdds(m, s), SnowOdds(m, s)})
            {
                EXPECT_NEAR(std::accumulate(odds.begin(), odds.end(), 0.0f), 1.0f, 1e-6f) << m << " " << s;
                for (float p : odds)
                    EXPECT_GE(p, -1e-7f);
            }
}

TEST(GatheringOdds, DrawFallsIntoTheGradeItLandsIn)
{
    const GradeOdds odds{0.1f, 0.2f, 0.3f, 0.4f, 0.0f};
    struct Row
    {
        float r;
        int grade;
    };
    const Row rows[] = {{0.0f, 0}, {0.0999f, 0}, {0.1f, 1}, {0.35f, 2}, {0.61f, 3}, {0.9999f, 3}};
    for (const Row& row : rows)
        EXPECT_EQ(DrawGrade(odds, row.r), row.grade) << row.r;
    // Whatever rounding leaves over goes to the best grade, never past it.
    EXPECT_EQ(DrawGrade({0.2f, 0.2f, 0.2f, 0.2f, 0.19999f}, 0.999999f), 4);
}

class GatheringTest : public MindsTest
{
protected:
    void SetUp() override
    {
        MindsTest::SetUp();
        objects_->SetHumanVondri(alpha_);
        PutOutside(alpha_, {20.0f, 17.0f, 0.0f});
        // A hut whose door lies 3 to the south of it, the inside 2 further in.
        hut_ = Make(kTypeIceFishingHut);
        PutOutside(hut_, {20.0f, 23.0f, 0.0f});
        Entrance& door = *FindEntrance(hut_.Get(), kDataOutsideEntrance);
        door.offset = {0.0f, -3.0f, 0.0f};
        OrientationFromDirection({0.0f, 2.0f, 0.0f}, door);
        ResetGatheringDraws();
    }

    VondriPerform& Gather() { return *Mind(alpha_).PerformAt(kPerformIndexGatherFish); }
    bool BodyActive() { return Part<StandInPhysics>(alpha_, kDataPhysics).active; }
    Inventory& Hands() { return Part<Inventory>(alpha_, kDataVillagerInventory); }

    ObjectHandle hut_;
};

TEST_F(GatheringTest, WalksToTheDoorThenVisitsForTheFullTime)
{
    // 3 from the door at 0.025 a game second: 120 game seconds with no progress.
    VondriController& c = Mind(alpha_);
    c.SetPerform(kPerformIndexGatherFish, hut_);
    EXPECT_FALSE(BodyActive());
    float walked = 0.0f;
    while (Gather().progress == 0.0f && walked < 200.0f)
    {
        c.PerformAt(kPerformIndexGatherFish)->Update(1.0f, hut_);
        walked += 1.0f;
    }
    // About 120: the walk ends within 0.1 of the door, and the step there already walks in.
    EXPECT_NEAR(walked, 118.0f, 1.0f);
    float visit = 1.0f;
    Object* fishAt = nullptr;
    float yieldAt = 0.0f;
    bool done = false;
    while (!done && visit < 2000.0f)
    {
        done = c.PerformAt(kPerformIndexGatherFish)->Update(1.0f, hut_);
        visit += 1.0f;
        if (fishAt == nullptr && Hands().GetCount() > 0)
        {
            fishAt = Hands().GetContents().begin()->Get();
            yieldAt = visit;
            // Inside: at the inside point, short of it by one step's share of the way.
            EXPECT_NEAR(alpha_->position.y, 22.0f, 0.01f);
        }
        if (!done)
        {
            EXPECT_FALSE(BodyActive());
        }
    }
    c.SetPerform(kPerformIndexNone, {});
    EXPECT_NEAR(visit, 1536.0f, 1.0f);
    EXPECT_NEAR(yieldAt, 384.0f, 1.0f);
    ASSERT_NE(fishAt, nullptr);
    EXPECT_EQ(fishAt->GetType(), kTypeFish);
    EXPECT_EQ(Hands().GetCount(), 1u);
    // Out at the door again, facing away from the hut, on its own feet.
    EXPECT_NEAR(alpha_->position.y, 20.0f, 0.01f);
    EXPECT_TRUE(BodyActive());
    const Quaternion out = TurnedAround(FindEntrance(hut_.Get(), kDataOutsideEntrance)->orientation);
    EXPECT_NEAR(std::fabs(alpha_->orientation.z * out.z + alpha_->orientation.w * out.w), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(c.standing.facingTarget.z * out.z + c.standing.facingTarget.w * out.w), 1.0f,
                1e-5f);
}

TEST_F(GatheringTest, OneLongStepAtTheDoorStaysPutAndStillYields)
{
    PutOutside(alpha_, {20.0f, 20.05f, 0.0f}); // within 0.1 of the door: no walk to it
    VondriController& c = Mind(alpha_);
    c.SetPerform(kPerformIndexGatherFish, hut_);
    EXPECT_FALSE(c.PerformAt(kPerformIndexGatherFish)->Update(400.0f, hut_));
    EXPECT_EQ(alpha_->position.y, 20.05f);
    EXPECT_EQ(Hands().GetCount(), 1u);
    EXPECT_GE(Gather().progress, 0.25f);
}

TEST_F(GatheringTest, CancelledVisitPutsTheBodyBackInThePhysicsStep)
{
    VondriController& c = Mind(alpha_);
    for (bool villageEnds : {false, true})
    {
        SCOPED_TRACE(villageEnds);
        c.SetPerform(kPerformIndexGatherFish, hut_);
        c.PerformAt(kPerformIndexGatherFish)->Update(50.0f, hut_);
        ASSERT_FALSE(BodyActive());
        if (villageEnds)
            c.StopForVillageEnd();
        else
            c.SetPerform(kPerformIndexPickUp, {}); // another perform takes over
        EXPECT_TRUE(BodyActive());
        c.SetPerform(kPerformIndexNone, {});
        c.SetUpNewVillager(0, igloo_.Get(), true);
    }
}

TEST_F(GatheringTest, FishGradeFollowsTheVillageClock)
{
    struct Row
    {
        unsigned hour;
        int lowest;
        int highest;
    };
    const Row rows[] = {{2, 0, 3}, {8, 3, 4}};
    for (const Row& r : rows)
    {
        SetHour(r.hour);
        Time* clock = village_->GetDataAs<Time>(kDataTime);
        clock->minute = 0;
        clock->seconds = 0.0f;
        int seen[5] = {};
        for (int i = 0; i < 60; ++i)
        {
            GatherFishYield(static_cast<VondriPerformGather&>(Gather()), *hut_.Get());
            ASSERT_EQ(Hands().GetCount(), 1u);
            const ObjectHandle fish = *Hands().GetContents().begin();
            ++seen[*fish->GetDataAs<unsigned>(kDataTableRow)];
            Hands().RemoveItem(fish);
        }
        for (int grade = 0; grade < 5; ++grade)
            EXPECT_TRUE(seen[grade] == 0 || (grade >= r.lowest && grade <= r.highest))
                << r.hour << ":00 grade " << grade;
        EXPECT_GT(seen[r.highest], 0) << r.hour << ":00";
    }
}

} // namespace
} // namespace minds
