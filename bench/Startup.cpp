// The program as a whole process, from its start to the end of a script that quits at once
// (App_Quit), on the headless device and on the offscreen one (GL on llvmpipe without a display),
// without sound or tool windows. Each repetition runs the program once in a fresh game folder;
// the median is the figure. Goals: 0.10 s headless, 0.25 s offscreen.
#include "GameProcess.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void StartToQuit(benchmark::State& state, const char* video, double goal)
{
    const bench::GameProcess game(GLIMRA_GAME_DIR, "App_Quit\n");
    for (auto _ : state)
    {
        const bench::ProcessRun run =
            game.Run({std::string("GLIMRA_VIDEO=") + video, "GLIMRA_AUDIO=null", "GLIMRA_TOOLKIT=null"});
        if (!run.ended)
        {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["goal_s"] = goal;
}

void BM_StartToQuitHeadless(benchmark::State& state)
{
    StartToQuit(state, "headless", 0.10);
}
void BM_StartToQuitOffscreen(benchmark::State& state)
{
    StartToQuit(state, "offscreen", 0.25);
}
BENCHMARK(BM_StartToQuitHeadless)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartToQuitOffscreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

} // namespace
