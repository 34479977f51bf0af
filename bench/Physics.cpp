// The physics step of the village with 8 walking villagers and 50, 200 or 1,000 items lying
// about, over the 15 sub-steps of a sleeping logic step.
#include "BodyBench.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : state)
    {
        for (int s = 0; s < 15; ++s)
        {
            // The walking villagers' step velocity, as the standing state adds it.
            for (const ObjectHandle& v : villagers)
                FindComponent<Physics>(v.Get(), kDataPhysics)->AddVelocity({0.05f, 0.03f, 0.0f});
            village.Grid().StepPhysics(kGameStep);
        }
    }
    state.SetLabel("15 sub-steps");
}
BENCHMARK(BM_PhysicsStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
