// A generated village lives one game day with every villager on its own mind.
#include "Game/Villagers/ActionTable.h"
#include "Game/World/MovementGrid.h"
#include "MindedVillage.h"
#include "MindsFixture.h"
#include "Support/TempDir.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace minds
{
namespace
{

struct VillagerDay
{
    bool sleptAtNight = false;
    bool wentIn = false;
    bool cameOut = false;
    bool upInTheMorning = false; // out of bed, standing in its igloo, between six and ten
};

struct DayRecord
{
    std::vector<std::string> objectLog;
    std::vector<std::string> faults; // the first few, with the step they were seen at
    VillagerDay villagers[8];
    int errors = 0;

    void Fault(int step, const std::string& what)
    {
        if (faults.size() < 10)
            faults.push_back("step " + std::to_string(step) + ": " + what);
    }
};

class HeadlessDay : public ::testing::Test
{
protected:
    static constexpr int kSteps = 13500;
    static constexpr unsigned kRing = 4000;

    static void Check(DayRecord& day, int step, const ObjectHandle& v, int i)
    {
        const Vector3 p = v->position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            day.Fault(step, "villager " + std::to_string(i) + " has left the numbers");
        // Lying in a bed the position is the bed's; elsewhere it is on its area's grid.
        if (const auto* grid = FindComponent<MovementGrid>(v->container, kDataMovementGrid))
            if (p.x < 0.0f || p.y < 0.0f || p.x > grid->GetSize() || p.y > grid->GetSize())
            {
                std::ostringstream s;
                s << "villager " << i << " off its grid at " << p.x << ", " << p.y;
                day.Fault(step, s.str());
            }
        const EnergySystem& e = Part<EnergySystem>(v, kDataEnergySystem);
        const float most = e.GetMaxEnergy();
        for (float value : {e.energy.body, e.energy.mind})
            if (!(value >= 0.0f && value <= most))
                day.Fault(step, "villager " + std::to_string(i) + " energy " + std::to_string(value));
        for (float need : {e.needs.food, e.needs.water, e.needs.shelter})
            if (!(need >= 0.0f && need <= 1.0f))
                day.Fault(step, "villager " + std::to_string(i) + " need " + std::to_string(need));
    }

    static void DrainLog(DayRecord& day, const test::TestLog& log)
    {
        for (const test::LoggedLine& entry : log.TakeEntries())
        {
            if (entry.level <= QF::kLogError)
                ++day.errors;
            if (entry.channel == QF::kLogObject)
                day.objectLog.push_back(entry.text);
        }
    }

    // Called after every step; may send the player's villager about.
    using Script = std::function<void(ObjectMgr& objects, const Time& clock)>;

    static DayRecord Live(const Script& script = {})
    {
        test::TempDir folder("day", test::TempDir::kEnter);
        MindedVillage village(kRing);
        ObjectMgr* objects = &village.Objects();
        objects->SetHumanVondri(script ? objects->GetVillager(0) : ObjectHandle());
        DayRecord day;
        // What the villagers do is compared, not how the village was made.
        village.Log().Clear();
        const Time* clock = objects->GetVillage()->GetDataAs<Time>(kDataTime);
        Object* outside = objects->GetVillage().Get();
        Object* was[8] = {};
        for (int i = 0; i < 8; ++i)
            was[i] = objects->GetVillager(i)->container;
        for (int step = 0; step < kSteps; ++step)
        {
            objects->Update(1.0f / 30.0f);
            if (script)
                script(*objects, *clock);
            const bool night = clock->hour >= 20 || clock->hour < 6;
            for (int i = 0; i < 8; ++i)
            {
                const ObjectHandle v = objects->GetVillager(i);
                Check(day, step, v, i);
                VillagerDay& d = day.villagers[i];
                d.sleptAtNight = d.sleptAtNight || (night && Mind(v).stateIndex == kStateSleeping);
                d.upInTheMorning =
                    d.upInTheMorning ||
                    (d.sleptAtNight && clock->hour >= 6 && clock->hour < 10 &&
                     Mind(v).stateIndex == kStateStanding && v->container->GetType() == kTypeIgloo);
                if (v->container != was[i])
                {
                    d.wentIn = d.wentIn || (was[i] == outside && v->container->GetType() == kTypeIgloo);
                    d.cameOut = d.cameOut || (v->container == outside && was[i]->GetType() == kTypeIgloo);
                    // Up from bed, it stands beside the bed, clear of it and of the walls (touching
                    // a wall's face is standing beside it, so the footprint is taken a hair smaller).
                    if (was[i]->GetType() == kTypeBedding)
                        if (auto* floor = FindComponent<MovementGrid>(v->container, kDataMovementGrid))
                        {
                            const BoundingBox kept = v->bounds;
                            v->bounds.min = v->bounds.min + Vector3{0.01f, 0.01f, 0.0f};
                            v->bounds.max = v->bounds.max - Vector3{0.01f, 0.01f, 0.0f};
                            const ObjectHandle in = floor->FindOverlappingObject(*v.Get(), v->position);
                            v->bounds = kept;
                            if (in)
                                day.Fault(step, "villager " + std::to_string(i) +
                                                    " got up into an object of type " +
                                                    std::to_string(in->GetType()));
                        }
                    was[i] = v->container;
                }
            }
            // A refusal or two per step at most: the ring never fills between two readings.
            if (step % 16 == 15)
                DrainLog(day, village.Log());
        }
        DrainLog(day, village.Log());
        return day;
    }

    static VondriController& Mind(const ObjectHandle& v)
    {
        return Part<VondriController>(v, kDataController);
    }
};

// The player's villager, sent out, back in and to bed at nine, while the others live as they
// like: the doors, the bed, the night's sleep and the morning in the real village.
struct OutInAndToBed
{
    void operator()(ObjectMgr& objects, const Time& clock);
    bool wasOut = false;
    bool sentToBed = false;
};

void OutInAndToBed::operator()(ObjectMgr& objects, const Time& clock)
{
    const ObjectHandle v = objects.GetVillager(0);
    VondriController& c = Part<VondriController>(v, kDataController);
    const IglooDescription& home = Part<IglooDescription>(ObjectHandle(c.home), kDataIglooDescription);
    if (!c.requestQueue.empty() || c.currentPerform != kPerformIndexNone)
        return;
    if (!wasOut && v->container == c.home)
        c.RequestAction(kActionExit, ObjectHandle(home.exit));
    wasOut = wasOut || v->container == objects.GetVillage().Get();
    if (wasOut && v->container != c.home && !sentToBed)
        c.RequestAction(kActionEnter, ObjectHandle(c.home));
    if (wasOut && v->container == c.home && clock.hour == 21 && !sentToBed)
    {
        c.RequestAction(kActionSleepOn, ObjectHandle(home.bed));
        sentToBed = true;
    }
}

TEST_F(HeadlessDay, ThePlayersVillagerGoesOutComesBackAndSleepsTheNight)
{
    const DayRecord day = Live(OutInAndToBed{});
    EXPECT_TRUE(day.faults.empty()) << ::testing::PrintToString(day.faults);
    EXPECT_EQ(day.errors, 0);
    EXPECT_TRUE(day.villagers[0].cameOut);
    EXPECT_TRUE(day.villagers[0].wentIn);
    EXPECT_TRUE(day.villagers[0].sleptAtNight);
    EXPECT_TRUE(day.villagers[0].upInTheMorning);
}

TEST_F(HeadlessDay, StaysSoundAndTwoRunsFromOneSeedAgree)
{
    const DayRecord first = Live();
    EXPECT_TRUE(first.faults.empty()) << ::testing::PrintToString(first.faults);
    EXPECT_EQ(first.errors, 0);
    // Everyone works, tires, goes home and sleeps the night away, and is out again by morning.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE("villager " + std::to_string(i));
        EXPECT_TRUE(first.villagers[i].sleptAtNight);
        EXPECT_TRUE(first.villagers[i].wentIn);
        EXPECT_TRUE(first.villagers[i].cameOut);
    }
    // Refusals are rare events, not the villagers' way of life.
    EXPECT_LT(first.objectLog.size(), 4000u);
    const DayRecord second = Live();
    EXPECT_EQ(first.objectLog, second.objectLog);
}

} // namespace
} // namespace minds
