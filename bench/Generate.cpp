// Generating and releasing a village headless, for 100 different names: the ground, the lake,
// the shading, the sections, the movement grid with its height tree, and the population (the
// resource places, eight furnished igloos with their villagers, the plants and their decals).
// The target is a median of at most 50 ms per village.
#include "Foundation/LogMgr.h"
#include "Foundation/String.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/VillageMgr.h"
#include "Support/StandIns.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void BM_Generate(benchmark::State& state)
{
    LogMgr::AddRef(nullptr, LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u);
    zr::VillageMgr* villages = zr::VillageMgr::AddRef();
    VQ::OBJ::ObjectMgr::AddRef();
    VQ::OBJ::SetVillageLink(villages);
    zr::VillageMgr::InstallComponents();
    VQ::OBJ::InstallStandIns();
    int n = 0;
    for (auto _ : state)
    {
        const std::string name = "Village " + std::to_string(n++ % 100);
        benchmark::DoNotOptimize(villages->GenerateVillage(QF::String(name.c_str()), QF::String("Alpha"),
                                                           0.5f, true, &VQ::OBJ::CreateNewVillageObjects,
                                                           nullptr));
        villages->ReleaseVillage();
    }
    VQ::OBJ::ObjectMgr::Release();
    zr::VillageMgr::Release();
    LogMgr::Release();
}
BENCHMARK(BM_Generate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
