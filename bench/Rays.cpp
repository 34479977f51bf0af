// 100,000 cursor picks (ground and objects) through the quad tree, and the same rays tested
// against every object and every terrain triangle; the brute-force run reports its time as a
// multiple of the quad tree's (ratio).
#include "BodyBench.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using namespace benchworld;
using Ray = MovementGrid::PickRay;

constexpr int kRays = 100000;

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

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Triangle(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c, float& t)
{
    const Vector3 ab = b - a, ac = c - a;
    const Vector3 n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
    const float toward = Dot(n, ray.direction);
    if (!(toward < 0.0f))
        return false;
    t = Dot(n, a - ray.origin) / toward;
    if (t < 0.0f)
        return false;
    const Vector3 p = ray.origin + ray.direction * t;
    const auto side = [&](const Vector3& u, const Vector3& v)
    { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x) >= 0.0f; };
    return side(a, b) && side(b, c) && side(c, a);
}

bool Box(const Ray& ray, const BoundingBox& box, float& t)
{
    float lo = -1e30f, hi = 1e30f;
    for (int k = 0; k < 3; ++k)
    {
        const float o = (&ray.origin.x)[k], d = (&ray.direction.x)[k];
        const float mn = (&box.min.x)[k], mx = (&box.max.x)[k];
        if (std::fabs(d) < 1e-9f)
        {
            if (o < mn || o > mx)
                return false;
            continue;
        }
        float a = (mn - o) / d, b = (mx - o) / d;
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    if (lo > hi || !(lo > 0.0f))
        return false;
    t = lo;
    return true;
}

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
            float best = 1e30f, t;
            for (int j = 0; j + 1 < verts; ++j)
                for (int i = 0; i + 1 < verts; ++i)
                {
                    const float x0 = float(i) * cs, y0 = float(j) * cs;
                    const Vector3 v00{x0, y0, grid.GetHeight(i, j)},
                        v10{x0 + cs, y0, grid.GetHeight(i + 1, j)};
                    const Vector3 v01{x0, y0 + cs, grid.GetHeight(i, j + 1)};
                    const Vector3 v11{x0 + cs, y0 + cs, grid.GetHeight(i + 1, j + 1)};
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
    const double perRun =
        elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 10.0;
    if (g_treeSeconds > 0.0)
        state.counters["ratio"] = perRun / g_treeSeconds;
    state.SetLabel("10,000 rays timed, reported for 100,000");
}
BENCHMARK(BM_PickBruteForce)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
