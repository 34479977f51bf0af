// A generated village left to its own minds for game days at the fastest running speed: the
// village's invariants every game hour, what each villager does every day, and a table of both.
// GLIMRA_SOAK_DAYS sets the length (one day when unset; scripts/soak runs thirty).
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/World/MovementGrid.h"
#include "MindedVillage.h"
#include "MindsFixture.h"
#include "Support/TempDir.h"
#include "Tools/DebugMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace minds
{
namespace
{

constexpr float kSoakTimeScale = 384.0f;
constexpr float kFrame = 1.0f / 30.0f;
constexpr unsigned kRing = 4000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

int SoakDays()
{
    const char* text = std::getenv("GLIMRA_SOAK_DAYS");
    const int days = text != nullptr ? std::atoi(text) : 1;
    return days >= 1 && days <= 365 ? days : 1;
}

// Resident set in KiB, from the kernel's own account of this process.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct DayTally
{
    int actions[kActionCount] = {};
    int eats[8] = {}, drinks[8] = {}, sleeps[8] = {};
    int collapses = 0;     // fell asleep where they stood
    int sleptOutdoors = 0; // villagers seen asleep in the open this day
    int invariantFaults = 0;
    long residentKiB = 0;
    int objects = 0;
    int stuckHours = 0; // villager-hours spent walking somewhere without getting a unit closer
};

// Over the whole run: the longest game hours a villager went without eating, drinking or
// sleeping, and the highest needs it reached.
struct VillagerRun
{
    int eats = 0, drinks = 0;
    int sinceMeal = 0, sinceDrink = 0, sinceSleep = 0;
    int longestWithoutMeal = 0, longestWithoutDrink = 0, longestAwake = 0;
    float mostFood = 0.0f, mostWater = 0.0f, mostShelter = 0.0f;
    Vector3 lastPosition;
    const Object* lastPlace = nullptr;
};

struct SoakRecord
{
    std::vector<DayTally> days;
    VillagerRun villagers[8];
    std::vector<std::string> faults; // the first few, with the game hour they were seen at
    std::vector<std::string> stalls; // where each stalled villager-hour was spent
    int errors = 0;
    int hoursChecked = 0;
    long settledKiB = 0; // six hours in, once the village has made what it makes at first

    void Fault(int hour, const std::string& what)
    {
        ++days.back().invariantFaults;
        if (faults.size() < 20)
            faults.push_back("hour " + std::to_string(hour) + ": " + what);
    }
};

// Every object of the village, reached through the areas' cells and the holders' inventories;
// for each, the places that hold it.
struct Census
{
    std::map<const Object*, std::vector<const Object*>> heldBy;
    std::set<const Object*> all;

    void Area(const Object* area)
    {
        const auto* grid = FindComponent<MovementGrid>(area, kDataMovementGrid);
        if (grid == nullptr)
            return;
        std::set<const Object*> here;
        for (int y = 0; y < grid->GetCellsPerSide(); ++y)
            for (int x = 0; x < grid->GetCellsPerSide(); ++x)
                if (const ObjectList* cell = grid->GetCell(x, y))
                    for (const ObjectHandle& o : *cell)
                        here.insert(o.Get());
        for (const Object* o : here)
            Visit(o, area);
    }

    void Holder(const Object* holder, int kind)
    {
        if (!ObjectTypeTable::HasKind(holder->GetType(), kind))
            return;
        const auto* inventory = FindComponent<Inventory>(holder, kind);
        if (inventory == nullptr)
            return;
        for (const ObjectHandle& o : inventory->GetContents())
            Visit(o.Get(), holder);
    }

    void Visit(const Object* o, const Object* holder)
    {
        heldBy[o].push_back(holder);
        if (!all.insert(o).second)
            return;
        Holder(o, kDataFurnitureInventory);
        Holder(o, kDataVillagerInventory);
        if (o->GetType() == kTypeIgloo)
            Area(o);
    }
};

bool IsItem(int type)
{
    return (type >= kTypeWood && type <= kTypeWater) || type == kTypeTrophy;
}

const Object* IglooOf(const Object* v)
{
    for (const Object* c = v->container; c != nullptr; c = c->container)
        if (c->GetType() == kTypeIgloo)
            return c;
    return nullptr;
}

void CheckVillage(SoakRecord& r, int hour, ObjectMgr& objects)
{
    auto fault = [&](const std::string& what) { r.Fault(hour, what); };
    Census census;
    const Object* village = objects.GetVillage().Get();
    census.all.insert(village);
    census.Area(village);
    r.days.back().objects = int(census.all.size());
    for (const auto& [o, holders] : census.heldBy)
    {
        if (!IsItem(o->GetType()))
            continue;
        if (holders.size() != 1 || holders.front() != o->container)
        {
            std::ostringstream s;
            s << ObjectTypeTable::TypeName(o->GetType()) << " held by " << holders.size()
              << " places, its own container "
              << (o->container == holders.front() ? "among them" : "elsewhere");
            fault(s.str());
        }
    }
    std::map<const Object*, int> inside;
    std::map<int, int> heartHolders;
    for (int i = 0; i < 8; ++i)
    {
        const ObjectHandle v = objects.GetVillager(i);
        const std::string who = "villager " + std::to_string(i);
        if (!census.all.count(v.Get()))
            fault(who + " is in no place of the village");
        const Vector3 p = v->position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            fault(who + " has left the numbers");
        // Lying in a bed the position is the bed's; elsewhere it is on its area's grid.
        if (const auto* grid = FindComponent<MovementGrid>(v->container, kDataMovementGrid))
        {
            // Ground above the height limit is the hills about the village: nobody walks there,
            // and a body that gets up there is only ever pushed downhill, into the hollows.
            if (p.x < 0.0f || p.y < 0.0f || p.x > grid->GetSize() || p.y > grid->GetSize() ||
                p.z > MovementGrid::HeightLimit + 0.5f)
            {
                std::ostringstream s;
                s << who << " off its ground at " << p.x << ", " << p.y << ", " << p.z;
                fault(s.str());
            }
        }
        const EnergySystem& e = Part<EnergySystem>(v, kDataEnergySystem);
        for (float value : {e.energy.body, e.energy.mind})
            if (!(value >= 0.0f && value <= e.GetMaxEnergy()))
                fault(who + " energy " + std::to_string(value));
        for (float need : {e.needs.food, e.needs.water, e.needs.shelter})
            if (!(need >= 0.0f && need <= 1.0f))
                fault(who + " need " + std::to_string(need));
        if (const Object* igloo = IglooOf(v.Get()))
            ++inside[igloo];
        const VondriController& c = Part<VondriController>(v, kDataController);
        // A kiss shares two hearts and takes them from whoever held them; a villager empties
        // only its own list when it gets up. So each heart is held once at most, not both ways.
        for (int lover : c.lovers)
            if (lover < 0 || lover >= 8 || lover == i || ++heartHolders[lover] > 1 ||
                std::count(c.lovers.begin(), c.lovers.end(), lover) != 1)
                fault(who + " holds the heart of " + std::to_string(lover) + " that is not its own to hold");
        VillagerRun& run = r.villagers[i];
        run.mostFood = std::max(run.mostFood, e.needs.food);
        run.mostWater = std::max(run.mostWater, e.needs.water);
        run.mostShelter = std::max(run.mostShelter, e.needs.shelter);
        if (c.gossip.size() > VondriController::kGossipLimit)
            fault(who + " keeps " + std::to_string(c.gossip.size()) + " pieces of news");
        if (!std::is_sorted(c.gossip.begin(), c.gossip.end(),
                            [](const GossipItem& a, const GossipItem& b) { return a.score > b.score; }))
            fault(who + "'s news are out of order");
    }
    for (const Object* o : census.all)
        if (o->GetType() == kTypeIgloo)
        {
            const auto& d =
                Part<IglooDescription>(ObjectHandle(const_cast<Object*>(o)), kDataIglooDescription);
            if (d.occupants != inside[o])
                fault("an igloo counts " + std::to_string(d.occupants) + " occupants and holds " +
                      std::to_string(inside[o]));
        }
}

// The initiation lines of the day: "<actor>" initiated "<action>" through "<target>".
void ReadActions(SoakRecord& r, const std::map<std::string, int>& villagerOf)
{
    std::vector<const QF::LogEntry*> newestFirst;
    LogMgr::Instance()->ForEachRecentEntry(
        [](std::uint16_t, const QF::LogEntry& entry, void* user)
        {
            if (entry.GetText().GetLength() != 0)
                static_cast<std::vector<const QF::LogEntry*>*>(user)->push_back(&entry);
            return true;
        },
        &newestFirst);
    DayTally& day = r.days.back();
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
    {
        if ((*it)->GetLevel() <= QF::kLogError)
            ++r.errors;
        const std::string text((*it)->GetText().CStr(), (*it)->GetText().GetLength());
        const std::size_t mid = text.find("\" initiated \"");
        if (text.empty() || text[0] != '"' || mid == std::string::npos)
            continue;
        const std::string actor = text.substr(1, mid - 1);
        const std::size_t from = mid + 13;
        const std::string action = text.substr(from, text.find('"', from) - from);
        for (int a = 0; a < kActionCount; ++a)
            if (action == ActionName(a))
            {
                ++day.actions[a];
                const auto who = villagerOf.find(actor);
                if (who == villagerOf.end())
                    break;
                VillagerRun& run = r.villagers[who->second];
                if (a == kActionEat)
                {
                    ++day.eats[who->second];
                    ++run.eats;
                    run.sinceMeal = 0;
                }
                if (a == kActionDrink)
                {
                    ++day.drinks[who->second];
                    ++run.drinks;
                    run.sinceDrink = 0;
                }
                break;
            }
    }
    LogMgr::Instance()->SetHistorySize(0);
    LogMgr::Instance()->SetHistorySize(kRing);
}

SoakRecord Soak(int days)
{
    test::TempDir folder("soak", test::TempDir::kEnter);
    MindedVillage village(kRing);
    VQ::DebugMgr* debug = VQ::DebugMgr::AddRef();
    debug->ActionLogging = true;
    ObjectMgr& objects = village.Objects();
    objects.SetVillageTimeScale(kSoakTimeScale);
    std::map<std::string, int> villagerOf;
    for (int i = 0; i < 8; ++i)
        villagerOf[objects.GetVillager(i)->GetDataAs<QF::String>(kDataName)->CStr()] = i;
    SoakRecord r;
    r.days.emplace_back();
    LogMgr::Instance()->SetHistorySize(0);
    LogMgr::Instance()->SetHistorySize(kRing);
    const Time* clock = objects.GetVillage()->GetDataAs<Time>(kDataTime);
    unsigned lastHour = clock->hour;
    int hours = 0;
    int was[8];
    bool asleepToday[8] = {}, outdoorsToday[8] = {};
    for (int i = 0; i < 8; ++i)
        was[i] = Part<VondriController>(objects.GetVillager(i), kDataController).stateIndex;
    for (int step = 0; hours < days * 24; ++step)
    {
        objects.Update(kFrame);
        for (int i = 0; i < 8; ++i)
        {
            const ObjectHandle v = objects.GetVillager(i);
            const int state = Part<VondriController>(v, kDataController).stateIndex;
            if (state == kStateSleeping)
            {
                const bool inBed = v->container != nullptr && v->container->GetType() == kTypeBedding;
                if (!asleepToday[i])
                    ++r.days.back().sleeps[i];
                asleepToday[i] = true;
                if (was[i] != kStateSleeping && !inBed)
                {
                    ++r.days.back().collapses;
                }
                if (v->container != nullptr && v->container->GetType() == kTypeVillage && !outdoorsToday[i])
                {
                    outdoorsToday[i] = true;
                    ++r.days.back().sleptOutdoors;
                }
            }
            was[i] = state;
        }
        // A dozen lines per step at most: the ring never fills between two readings.
        if (step % 8 == 7)
            ReadActions(r, villagerOf);
        if (clock->hour == lastHour)
            continue;
        lastHour = clock->hour;
        ++hours;
        CheckVillage(r, hours, objects);
        ++r.hoursChecked;
        if (hours == 6)
            r.settledKiB = ResidentKiB();
        for (int i = 0; i < 8; ++i)
        {
            VillagerRun& run = r.villagers[i];
            const bool asleep =
                Part<VondriController>(objects.GetVillager(i), kDataController).stateIndex == kStateSleeping;
            run.sinceSleep = asleep ? 0 : run.sinceSleep + 1;
            run.longestWithoutMeal = std::max(run.longestWithoutMeal, ++run.sinceMeal);
            run.longestWithoutDrink = std::max(run.longestWithoutDrink, ++run.sinceDrink);
            run.longestAwake = std::max(run.longestAwake, run.sinceSleep);
            // Set on a request, standing, nothing under way, and where it stood an hour ago.
            const ObjectHandle v = objects.GetVillager(i);
            const VondriController& c = Part<VondriController>(v, kDataController);
            const Vector3 d = v->position - run.lastPosition;
            if (c.stateIndex == kStateStanding && !c.requestQueue.empty() &&
                c.currentPerform == kPerformIndexNone && v->container == run.lastPlace &&
                d.x * d.x + d.y * d.y < 1.0f)
            {
                ++r.days.back().stuckHours;
                const ActionRequest& q = c.requestQueue.front();
                char line[160];
                std::snprintf(line, sizeof line,
                              "hour %d: villager %d at %.1f, %.1f, on its way to %s at %.1f, %.1f", hours, i,
                              double(v->position.x), double(v->position.y), ActionName(q.action),
                              q.target ? double(q.target->position.x) : 0.0,
                              q.target ? double(q.target->position.y) : 0.0);
                r.stalls.push_back(line);
            }
            run.lastPosition = v->position;
            run.lastPlace = v->container;
        }
        if (hours % 24 == 0)
        {
            ReadActions(r, villagerOf);
            r.days.back().residentKiB = ResidentKiB();
            if (hours < days * 24)
                r.days.emplace_back();
            std::fill(std::begin(asleepToday), std::end(asleepToday), false);
            std::fill(std::begin(outdoorsToday), std::end(outdoorsToday), false);
        }
    }
    VQ::DebugMgr::Release();
    return r;
}

std::string Table(const SoakRecord& r)
{
    std::ostringstream s;
    char line[256];
    s << "day | faults | eat min | drink min | sleep min | burn | wood fish snow | collapses | outdoors | "
         "stuck h | objects | RSS MiB\n";
    int total[kActionCount] = {};
    for (std::size_t d = 0; d < r.days.size(); ++d)
    {
        const DayTally& t = r.days[d];
        for (int a = 0; a < kActionCount; ++a)
            total[a] += t.actions[a];
        std::snprintf(line, sizeof line,
                      "%3zu | %6d | %7d | %9d | %9d | %4d | %4d %4d %4d | %9d | %8d | %7d | %7d | %7.1f\n",
                      d + 1, t.invariantFaults, *std::min_element(t.eats, t.eats + 8),
                      *std::min_element(t.drinks, t.drinks + 8), *std::min_element(t.sleeps, t.sleeps + 8),
                      t.actions[kActionBurnWood], t.actions[kActionGatherWood], t.actions[kActionGatherFish],
                      t.actions[kActionGatherSnow], t.collapses, t.sleptOutdoors, t.stuckHours, t.objects,
                      double(t.residentKiB) / 1024.0);
        s << line;
    }
    s << "villager | eats | drinks | most hours without food, water, sleep | highest food, water, shelter "
         "need\n";
    for (int i = 0; i < 8; ++i)
    {
        const VillagerRun& v = r.villagers[i];
        std::snprintf(line, sizeof line, "%8d | %4d | %6d | %12d %6d %6d | %13.2f %6.2f %6.2f\n", i, v.eats,
                      v.drinks, v.longestWithoutMeal, v.longestWithoutDrink, v.longestAwake,
                      double(v.mostFood), double(v.mostWater), double(v.mostShelter));
        s << line;
    }
    s << "actions started over " << r.days.size() << " days:\n";
    for (int a = 0; a < kActionCount; ++a)
    {
        std::snprintf(line, sizeof line, "  %-12s %7d\n", ActionName(a), total[a]);
        s << line;
    }
    if (!r.stalls.empty())
        s << "stalled walkers:\n";
    for (const std::string& stall : r.stalls)
        s << "  " << stall << "\n";
    s << "hours checked " << r.hoursChecked << ", error lines " << r.errors << "\n";
    return s.str();
}

TEST(VillageSoak, KeepsItsInvariantsAndLivesEveryDay)
{
    const int days = SoakDays();
    const SoakRecord r = Soak(days);
    const std::string table = Table(r);
    std::printf("%s", table.c_str());
    EXPECT_TRUE(r.faults.empty()) << ::testing::PrintToString(r.faults);
    EXPECT_EQ(r.errors, 0);
    // The address sanitizer holds freed memory back for a while, so its resident set grows anyway.
    if (!kSanitized)
    {
        EXPECT_LE(r.days.back().residentKiB - r.settledKiB, 4 * 1024) << "the resident set grew";
    }
    ASSERT_EQ(int(r.days.size()), days);
    // A meal holds a need off for up to five hours and it then grows by 0.03 an hour: a villager
    // eats about once a day, not on every day. The village as a whole lives every day; each
    // villager within four.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE("villager " + std::to_string(i));
        const VillagerRun& v = r.villagers[i];
        EXPECT_GT(v.eats, 0);
        EXPECT_GT(v.drinks, 0);
        EXPECT_LE(v.longestWithoutMeal, 96);
        EXPECT_LE(v.longestWithoutDrink, 96);
        EXPECT_LE(v.longestAwake, 96);
    }
    // Over a month every action the goals can ask for is started at least once. Stand is no
    // goal's: a sitting villager gets up through its body state when it sets off.
    for (int a = 0; a < kActionCount && days >= 30; ++a)
    {
        int started = 0;
        for (const DayTally& t : r.days)
            started += t.actions[a];
        if (a != kActionStand)
        {
            EXPECT_GT(started, 0) << ActionName(a);
        }
    }
    for (std::size_t d = 0; d < r.days.size(); ++d)
    {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        const DayTally& t = r.days[d];
        EXPECT_GT(t.actions[kActionEat], 0);
        EXPECT_GT(t.actions[kActionDrink], 0);
        EXPECT_GT(*std::max_element(t.sleeps, t.sleeps + 8), 0);
        // Worn out in the open now and then, not as the village's way of life.
        EXPECT_LE(t.sleptOutdoors, 2);
        EXPECT_GT(t.actions[kActionBurnWood], 0);
        EXPECT_GT(t.actions[kActionGatherWood], 0);
        EXPECT_GT(t.actions[kActionGatherFish], 0);
        EXPECT_GT(t.actions[kActionGatherSnow], 0);
    }
}

// One game day at 384 times from the village's name, date and seed, saved at its end.
std::string DayThenSave()
{
    test::TempDir folder("replay", test::TempDir::kEnter);
    std::filesystem::create_directory("Saves");
    MindedVillage village;
    ObjectMgr& objects = village.Objects();
    objects.SetVillageTimeScale(kSoakTimeScale);
    const int frames = int(24.0f * 3600.0f / (kSoakTimeScale * kFrame));
    for (int frame = 0; frame < frames; ++frame)
        objects.Update(kFrame);
    if (!objects.SaveVillageFile(QF::String("Saves/replay.sav")))
        return {};
    std::ifstream file("Saves/replay.sav", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(VillageSoak, TheSameDayTwiceSavesTheSameBytes)
{
    const std::string first = DayThenSave();
    ASSERT_FALSE(first.empty());
    const std::string second = DayThenSave();
    ASSERT_EQ(first.size(), second.size());
    // Where they part, if they do: the first differing byte is easier to follow than a dump.
    const auto where = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(where.first == first.end()) << "the saves differ from byte " << (where.first - first.begin());
}

} // namespace
} // namespace minds
