// Terrain noise and name-hash throughput: a village sums 129 x 129 fractal samples and hashes a
// handful of names, so these bound the noise share of village generation.
#include "Game/World/Noise.h"
#include "Game/World/VillageNameHash.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

void BM_FractalNoise(benchmark::State& state)
{
    const double octaves = 4.0;
    int j = 0;
    int i = 0;
    for (auto _ : state)
    {
        // Walk the village's window of noise space as the terrain does.
        const float x = 960.0f + 10.0f * static_cast<float>(j) / 128.0f;
        const float y = 910.0f + 10.0f * static_cast<float>(i) / 128.0f;
        benchmark::DoNotOptimize(FractalNoise(x, y, 0.0f, 0.5, 1.7f, octaves, 1.0, 2.0));
        if (++j == 129)
        {
            j = 0;
            i = (i + 1) % 129;
        }
    }
    state.SetItemsProcessed(state.iterations()); // items_per_second = evaluations per second
}
BENCHMARK(BM_FractalNoise);

void BM_HashTenThousandNames(benchmark::State& state)
{
    std::vector<std::string> names;
    names.reserve(10000);
    for (int k = 0; k < 10000; ++k)
        names.push_back("Village " + std::to_string(k) + (k % 2 ? " igloos" : " trees"));
    for (auto _ : state)
    {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(VillageNameOffset(name, 13.0f));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(names.size()));
}
BENCHMARK(BM_HashTenThousandNames)->Unit(benchmark::kMicrosecond); // time per iteration = 10,000 names

} // namespace
