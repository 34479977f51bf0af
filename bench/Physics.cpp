// The physics step of the village with 8 walking villagers and 50, 200 or 1,000 items lying
// about, over the 15 sub-steps of a sleeping logic step. "us/body" is the time per body and
// sub-step; "x_of_50" compares it with the 50 items' run of the same process, which should stay
// within 1.2 (the target: a body costs the same however many lie about).
#include "BodyBench.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using namespace benchworld;

void BM_PhysicsStep(benchmark::State& state)
{
    BodyVillage village(60);
    std::vector<ObjectHandle> villagers;
    for (int k = 0; k < 8; ++k)
        villagers.push_back(village.Add(kTypeVondri, 0.8f, 2.0f, 20.0f));
    for (int k = 0; k < state.range(0); ++k)
        village.Add(kTypeWood + k % 5, 0.4f, 0.3f, 1.0f + float(k % 3));
    constexpr int kSubSteps = 15;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < kSubSteps; ++s)
        {
            // The walking villagers' step velocity, as the standing state adds it.
            for (const ObjectHandle& v : villagers)
                FindComponent<Physics>(v.Get(), kDataPhysics)->AddVelocity({0.05f, 0.03f, 0.0f});
            village.Grid().StepPhysics(kGameStep);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double bodies = double(villagers.size()) + double(state.range(0));
    const double perBody = seconds * 1e6 / (double(state.iterations()) * kSubSteps * bodies);
    static double perBodyAt50 = 0.0;
    if (state.range(0) == 50)
        perBodyAt50 = perBody;
    state.counters["us/body"] = perBody;
    if (perBodyAt50 > 0.0)
        state.counters["x_of_50"] = perBody / perBodyAt50;
    state.SetLabel("15 sub-steps; goal x_of_50 <= 1.2");
}
BENCHMARK(BM_PhysicsStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
