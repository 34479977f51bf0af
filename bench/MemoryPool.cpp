// Pool allocation and release against malloc/free over the same game-like mix of sizes: mostly
// short strings and list nodes, some objects and buffers, a few large blocks; blocks live for a
// while and are released in random order, as the game's are.
#include "Foundation/Memory.h"
#include "Foundation/MemoryMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <vector>

namespace
{

struct Op
{
    bool allocate;
    std::size_t size;  // allocate
    std::size_t index; // release: which live block
};

struct SizeBand
{
    int percent;
    std::size_t low;
    std::size_t high;
};

// A fixed script of operations, so that both allocators replay exactly the same work: requests
// lead releases below the live target and releases lead above it.
std::vector<Op> MakeScript(std::size_t liveTarget, std::initializer_list<SizeBand> bands)
{
    std::vector<Op> ops;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> percent(0, 99);
    std::size_t live = 0;
    for (int i = 0; i < 200000; ++i)
    {
        const bool allocate = live == 0 || (live < liveTarget ? percent(rng) < 60 : percent(rng) < 40);
        Op op{allocate, 0, 0};
        if (allocate)
        {
            int r = percent(rng);
            for (const SizeBand& band : bands)
            {
                if (r < band.percent)
                {
                    op.size = std::uniform_int_distribution<std::size_t>(band.low, band.high)(rng);
                    break;
                }
                r -= band.percent;
            }
            ++live;
        }
        else
        {
            op.index = std::uniform_int_distribution<std::size_t>(0, live - 1)(rng);
            --live;
        }
        ops.push_back(op);
    }
    return ops;
}

// The game's mix: about 4,000 blocks alive.
const std::vector<Op>& Script()
{
    static const std::vector<Op> script =
        MakeScript(4000, {{60, 1, 32}, {25, 33, 256}, {14, 257, 4096}, {1, 4097, 65536}});
    return script;
}

// Many more blocks alive at once (20,000), where a free structure that degrades shows.
const std::vector<Op>& ManyLiveScript()
{
    static const std::vector<Op> script = MakeScript(20000, {{70, 1, 64}, {25, 65, 1024}, {5, 1025, 8192}});
    return script;
}

template <typename Alloc, typename Free> void Replay(const std::vector<Op>& script, Alloc alloc, Free release)
{
    std::vector<void*> live;
    live.reserve(32768);
    for (const Op& op : script)
    {
        if (op.allocate)
        {
            live.push_back(alloc(op.size));
        }
        else
        {
            release(live[op.index]);
            live[op.index] = live.back();
            live.pop_back();
        }
    }
    for (void* p : live)
        release(p);
    benchmark::DoNotOptimize(live.data());
}

void ReplayPool(const std::vector<Op>& script)
{
    Replay(
        script, [](std::size_t n) { return QF::MemAlloc(n); }, [](void* p) { QF::MemFree(p); });
}
void ReplayMalloc(const std::vector<Op>& script)
{
    Replay(
        script, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_PoolAllocFree(benchmark::State& state)
{
    MemoryMgr::AddRef(MemoryMgr::kDefaultPoolSize);
    for (auto _ : state)
        ReplayPool(Script());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(Script().size()));
    MemoryMgr::Release();
}
BENCHMARK(BM_PoolAllocFree)->Unit(benchmark::kMillisecond);

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state)
        ReplayMalloc(Script());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(Script().size()));
}
BENCHMARK(BM_MallocFree)->Unit(benchmark::kMillisecond);

// Both in one run; "pool/malloc" is the ratio of their times (below 1: the pool is faster).
void PoolVersusMalloc(benchmark::State& state, const std::vector<Op>& script)
{
    using Clock = std::chrono::steady_clock;
    MemoryMgr::AddRef(MemoryMgr::kDefaultPoolSize);
    double pool = 0;
    double heap = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        ReplayPool(script);
        const auto t1 = Clock::now();
        ReplayMalloc(script);
        const auto t2 = Clock::now();
        pool += std::chrono::duration<double>(t1 - t0).count();
        heap += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["pool/malloc"] = heap > 0 ? pool / heap : 0;
    MemoryMgr::Release();
}

void BM_PoolVersusMalloc(benchmark::State& state)
{
    PoolVersusMalloc(state, Script());
}
BENCHMARK(BM_PoolVersusMalloc)->Unit(benchmark::kMillisecond);

void BM_PoolVersusMallocManyLive(benchmark::State& state)
{
    PoolVersusMalloc(state, ManyLiveScript());
}
BENCHMARK(BM_PoolVersusMallocManyLive)->Unit(benchmark::kMillisecond);

} // namespace
