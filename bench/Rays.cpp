// 100,000 cursor picks (ground and objects) through the quad tree, and the same rays tested
// against every object and every terrain triangle; the brute-force run reports its time as a
// multiple of the quad tree's (ratio).
#include "BodyBench.h"
#include "BruteForceRays.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using namespace benchworld;
using Ray = MovementGrid::PickRay;
using bruteforce::Box;
using bruteforce::Triangle;

// The brute-force run times a tenth of these and scales the result up; both labels spell the
// counts out and must follow any change here.
constexpr int kRays = 100000;

// The rays depend on how far the village's Unit() has been drawn, so both benchmarks build the
// same village and call this before anything else.
std::vector<Ray> MakeRays(BodyVillage& village)
{
    std::vector<Ray> rays;
    for (int k = 0; k < kRays; ++k)
    {
        const Vector3 from{150.0f * village.Unit(), 150.0f * village.Unit(), 15.0f + 20.0f * village.Unit()};
        const Vector3 to{150.0f * village.Unit(), 150.0f * village.Unit(), 0.0f};
        rays.push_back({from, to - from});
    }
    return rays;
}

// Seconds for one pass over all kRays. It stays 0 when the quad tree's benchmark has not run
// first, and the brute-force one then reports no ratio.
double g_treeSeconds = 0.0;

void BM_PickQuadTree(benchmark::State& state)
{
    BodyVillage village(300);
    const std::vector<Ray> rays = MakeRays(village);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            float t = 0.0f;
            ObjectHandle hit;
            benchmark::DoNotOptimize(village.Grid().PickGround(t, ray));
            village.Grid().PickObject(hit, t, ray);
            benchmark::DoNotOptimize(hit);
        }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The library may call this function several times while it settles the iteration count; the
    // last call's figure is the one that stays.
    g_treeSeconds = elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetLabel("100,000 picks");
}
BENCHMARK(BM_PickQuadTree)->Unit(benchmark::kMillisecond);

void BM_PickBruteForce(benchmark::State& state)
{
    BodyVillage village(300);
    std::vector<Ray> rays = MakeRays(village);
    // A tenth of the rays: every one of them tests 32,768 triangles.
    rays.resize(kRays / 10);
    MovementGrid& grid = village.Grid();
    const int verts = grid.GetVertsPerSide();
    const float cs = grid.GetHeightCellSize();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            // One best serves terrain and objects, so it ends as the nearest hit of either; t is
            // read only after a test has reported a hit.
            float best = 1e30f, t;
            for (int j = 0; j + 1 < verts; ++j)
                for (int i = 0; i + 1 < verts; ++i)
                {
                    const float x0 = float(i) * cs, y0 = float(j) * cs;
                    const Vector3 v00{x0, y0, grid.GetHeight(i, j)},
                        v10{x0 + cs, y0, grid.GetHeight(i + 1, j)};
                    const Vector3 v01{x0, y0 + cs, grid.GetHeight(i, j + 1)};
                    const Vector3 v11{x0 + cs, y0 + cs, grid.GetHeight(i + 1, j + 1)};
                    // The two triangles of a cell share the diagonal v10 to v01, and their corners
                    // run the same way round.
                    if (Triangle(ray, v00, v10, v01, t) && t < best)
                        best = t;
                    if (Triangle(ray, v11, v01, v10, t) && t < best)
                        best = t;
                }
            for (const ObjectHandle& o : village.things)
                if (Box(ray, {o->position + o->bounds.min, o->position + o->bounds.max}, t) && t < best)
                    best = t;
            benchmark::DoNotOptimize(best);
        }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The factor 10 undoes the resize to kRays / 10: 2 s for 10,000 rays is reported as 20 s for
    // 100,000.
    const double perRun =
        elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 10.0;
    if (g_treeSeconds > 0.0)
        state.counters["ratio"] = perRun / g_treeSeconds;
    state.SetLabel("10,000 rays timed, reported for 100,000");
}
// A single pass already makes 10,000 x 32,768, about 328 million, triangle tests.
BENCHMARK(BM_PickBruteForce)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
