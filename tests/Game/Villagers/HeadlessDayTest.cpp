// A generated village lives one game day with every villager on its own mind.
#include "Application/ConfigurationMgr.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldComponents.h"
#include "MindsWorld.h"
#include "Platform/System/Random.h"
#include "Support/TempDir.h"

#include <cmath>
#include <memory>

namespace minds
{
namespace
{

struct DayRecord
{
    std::vector<std::string> objectLog;
    bool finite = true;
    bool inRange = true;
    int errors = 0;
};

class HeadlessDay : public ::testing::Test
{
protected:
    static constexpr int kSteps = 13500;

    DayRecord Live()
    {
        test::TempDir folder("day", test::TempDir::kEnter);
        LogMgr::AddRef(nullptr, LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u)
            ->SetHistorySize(4000);
        zr::ConfigurationMgr::AddRef();
        zr::VillageMgr::AddRef();
        ObjectMgr* objects = ObjectMgr::AddRef();
        InstallWorldComponents();
        zr::VillageMgr::InstallComponents();
        InstallVillagerComponents();
        InstallStandIns();
        plat::SRand(1234);
        objects->NewVillage(QF::String("Snowhaven"), QF::String("Alpha"), 0.5f, true);
        objects->SetHumanVondri({});
        DayRecord day;
        // Only what the villagers do is compared, not how long the generation took.
        LogMgr::Instance()->SetHistorySize(0);
        LogMgr::Instance()->SetHistorySize(4000);
        for (int step = 0; step < kSteps; ++step)
        {
            objects->Update(1.0f / 30.0f);
            for (int i = 0; i < 8; ++i)
            {
                const ObjectHandle v = objects->GetVillager(i);
                day.finite = day.finite && std::isfinite(v->position.x) && std::isfinite(v->position.y) &&
                             std::isfinite(v->position.z);
                const EnergySystem& e = Part<EnergySystem>(v, kDataEnergySystem);
                day.inRange = day.inRange && e.energy.body >= 0.0f && e.energy.mind >= 0.0f &&
                              e.energy.body <= e.GetMaxEnergy() && e.needs.food >= 0.0f &&
                              e.needs.food <= 1.0f;
            }
            LogMgr::Instance()->ForEachRecentEntry(
                [](std::uint16_t, const QF::LogEntry& entry, void* user)
                {
                    auto* d = static_cast<DayRecord*>(user);
                    if (entry.GetText().GetLength() == 0)
                        return true; // a slot of the ring not written yet
                    if (entry.GetLevel() <= QF::kLogError)
                        ++d->errors;
                    if (entry.GetChannel() == QF::kLogObject)
                        d->objectLog.emplace_back(entry.GetText().CStr(), entry.GetText().GetLength());
                    return true;
                },
                &day);
            LogMgr::Instance()->SetHistorySize(0);
            LogMgr::Instance()->SetHistorySize(4000);
        }
        objects->DestroyVillage();
        ObjectMgr::Release();
        zr::VillageMgr::Release();
        zr::ConfigurationMgr::Release();
        LogMgr::Release();
        return day;
    }
};

TEST_F(HeadlessDay, StaysSoundAndTwoRunsFromOneSeedAgree)
{
    const DayRecord first = Live();
    EXPECT_TRUE(first.finite);
    EXPECT_TRUE(first.inRange);
    EXPECT_EQ(first.errors, 0);
    // Sleeping, going in and coming out every day need the item performs (pick up, eat, drink,
    // gather): until they exist the villagers' hunger keeps them asking for a pick-up.
    const DayRecord second = Live();
    EXPECT_EQ(first.objectLog, second.objectLog);
}

} // namespace
} // namespace minds
