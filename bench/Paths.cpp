// Path-finder updates of 8 villagers crossing the village between opposite corners among trees
// and rocks, each update followed by the walk the standing state would make along the heading.
#include "BodyBench.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace benchworld;

void BM_PathUpdates(benchmark::State& state)
{
    BodyVillage village(120);
    std::vector<ObjectHandle> walkers;
    for (int k = 0; k < 8; ++k)
    {
        const ObjectHandle v = village.Add(kTypeVondri, 0.8f, 2.0f, 20.0f);
        const float side = k % 2 == 0 ? 8.0f : 142.0f;
        FindComponent<PathFinder>(v.Get(), kDataPathFinder)->SetDestination({side, 150.0f - side, 0.0f});
        walkers.push_back(v);
    }
    std::int64_t updates = 0;
    for (auto _ : state)
    {
        for (const ObjectHandle& v : walkers)
        {
            PathFinder& finder = *FindComponent<PathFinder>(v.Get(), kDataPathFinder);
            if (finder.HasArrived())
                finder.SetDestination({150.0f - v->position.x, 150.0f - v->position.y, 0.0f});
            finder.Update(kGameStep);
            ++updates;
            // Walk half a unit along the heading, turning the body to it.
            const float yaw = std::atan2(finder.heading.x, -finder.heading.y);
            v->orientation = {0.0f, 0.0f, std::sin(yaw / 2.0f), std::cos(yaw / 2.0f)};
            village.Grid().RemoveFootprint(v);
            v->position.x += finder.heading.x * 0.5f;
            v->position.y += finder.heading.y * 0.5f;
            village.Grid().AddFootprint(v);
        }
    }
    state.counters["updates_per_s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PathUpdates)->Unit(benchmark::kMicrosecond);

} // namespace
