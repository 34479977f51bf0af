// The program as a whole process, from its start to the end of a script that quits at once
// (App_Quit), on the headless device and on the offscreen one (GL on llvmpipe without a display),
// without sound or tool windows. Each repetition runs the program once in a fresh game folder;
// the median is the figure. Goals: 0.10 s headless, 0.25 s offscreen.
#include "GameProcess.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{

void StartToQuit(benchmark::State& state, const char* video, double goal)
{
    const bench::GameProcess game("App_Quit\n");
    game.TimeEachRun(
        state, video, goal, [](const bench::ProcessRun& run) { return std::optional<double>(run.seconds); },
        "");
}

void BM_StartToQuitHeadless(benchmark::State& state)
{
    StartToQuit(state, "headless", 0.10);
}
void BM_StartToQuitOffscreen(benchmark::State& state)
{
    StartToQuit(state, "offscreen", 0.25);
}
BENCHMARK(BM_StartToQuitHeadless)->Apply(bench::GameProcess::AsWholeRuns<11>);
BENCHMARK(BM_StartToQuitOffscreen)->Apply(bench::GameProcess::AsWholeRuns<11>);

} // namespace
