// Generating and releasing a village headless, for 100 different names: the ground, the lake,
// the shading, the sections, the movement grid with its height tree, and the population (the
// resource places, eight furnished igloos with their villagers, the plants and their decals).
// The target is a median of at most 50 ms per village. Stand-ins take the faces and portraits
// there; BM_NewGame* time the real thing: the program started on the headless or the offscreen
// device, a new game of one village, and the generation's own time as the game logs it
// ("seconds to GenerateVillage"). Goals: 0.15 s headless, 0.3 s offscreen.
#include "Foundation/LogMgr.h"
#include "Foundation/String.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/VillageMgr.h"
#include "GameProcess.h"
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

void NewGame(benchmark::State& state, const char* video, double goal)
{
    const bench::GameProcess game("Game_SetNewVillageName Glimmersby\n"
                                  "Game_SetState NewGame\n"
                                  "Wait 0.1\n"
                                  "App_Quit\n");
    game.TimeEachRun(
        state, video, goal,
        [](const bench::ProcessRun& run)
        { return bench::GameProcess::LoggedNumberBefore(run.log, " seconds to GenerateVillage"); },
        "the log holds no generation time");
}

void BM_NewGameHeadless(benchmark::State& state)
{
    NewGame(state, "headless", 0.15);
}
void BM_NewGameOffscreen(benchmark::State& state)
{
    NewGame(state, "offscreen", 0.3);
}
BENCHMARK(BM_NewGameHeadless)->Apply(bench::GameProcess::AsWholeRuns<7>);
BENCHMARK(BM_NewGameOffscreen)->Apply(bench::GameProcess::AsWholeRuns<7>);

} // namespace
