// Pool allocation and release against malloc/free over the same game-like mix of sizes: mostly
// short strings and list nodes, some objects and buffers, a few large blocks; blocks live for a
// while and are released in random order, as the game's are.
#include "Foundation/Memory.h"
#include "Foundation/MemoryMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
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

// A fixed script of operations, so that both allocators replay exactly the same work.
const std::vector<Op>& Script()
{
    static const std::vector<Op> script = []
    {
        std::vector<Op> ops;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> percent(0, 99);
        std::size_t live = 0;
        for (int i = 0; i < 200000; ++i)
        {
            const bool allocate = live == 0 || (live < 4000 ? percent(rng) < 60 : percent(rng) < 40);
            Op op{allocate, 0, 0};
            if (allocate)
            {
                const int r = percent(rng);
                op.size = r < 60   ? std::uniform_int_distribution<std::size_t>(1, 32)(rng)
                          : r < 85 ? std::uniform_int_distribution<std::size_t>(33, 256)(rng)
                          : r < 99 ? std::uniform_int_distribution<std::size_t>(257, 4096)(rng)
                                   : std::uniform_int_distribution<std::size_t>(4097, 65536)(rng);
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
    }();
    return script;
}

template <typename Alloc, typename Free> void Replay(Alloc alloc, Free release)
{
    std::vector<void*> live;
    live.reserve(8192);
    for (const Op& op : Script())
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

void ReplayPool()
{
    Replay([](std::size_t n) { return QF::MemAlloc(n); }, [](void* p) { QF::MemFree(p); });
}
void ReplayMalloc()
{
    Replay([](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_PoolAllocFree(benchmark::State& state)
{
    MemoryMgr::AddRef(MemoryMgr::kDefaultPoolSize);
    for (auto _ : state)
        ReplayPool();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(Script().size()));
    MemoryMgr::Release();
}
BENCHMARK(BM_PoolAllocFree)->Unit(benchmark::kMillisecond);

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state)
        ReplayMalloc();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(Script().size()));
}
BENCHMARK(BM_MallocFree)->Unit(benchmark::kMillisecond);

// Both in one run; "pool/malloc" is the ratio of their times (below 1: the pool is faster).
void BM_PoolVersusMalloc(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    MemoryMgr::AddRef(MemoryMgr::kDefaultPoolSize);
    double pool = 0;
    double heap = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        ReplayPool();
        const auto t1 = Clock::now();
        ReplayMalloc();
        const auto t2 = Clock::now();
        pool += std::chrono::duration<double>(t1 - t0).count();
        heap += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["pool/malloc"] = heap > 0 ? pool / heap : 0;
    MemoryMgr::Release();
}
BENCHMARK(BM_PoolVersusMalloc)->Unit(benchmark::kMillisecond);

} // namespace
