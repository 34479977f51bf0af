// The pool must place every block where the size-ordered tree placed it: scripts of requests and
// releases are replayed on both, and each request must get the same offset (or fail on both).
#include "Foundation/MemoryMgr.h"
#include "FreeTreeOracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

struct SizeBand
{
    int percent;
    std::size_t low;
    std::size_t high;
};

struct Mix
{
    const char* name;
    unsigned poolSize;
    int steps;
    std::size_t liveTarget; // requests lead releases below it, releases lead above it
    std::vector<SizeBand> bands;
};

// Names the script in test output instead of dumping its bytes.
void PrintTo(const Mix& mix, std::ostream* out)
{
    *out << mix.name;
}

std::size_t PickSize(const std::vector<SizeBand>& bands, std::mt19937& rng)
{
    int r = std::uniform_int_distribution<int>(0, 99)(rng);
    for (const SizeBand& band : bands)
    {
        if (r < band.percent)
            return std::uniform_int_distribution<std::size_t>(band.low, band.high)(rng);
        r -= band.percent;
    }
    return bands.back().high;
}

class MemoryMgrReplay : public ::testing::TestWithParam<Mix>
{
};

TEST_P(MemoryMgrReplay, EveryRequestLandsWhereTheTreePutIt)
{
    const Mix& mix = GetParam();
    MemoryMgr mgr(mix.poolSize);
    ASSERT_TRUE(mgr.HasPool());
    FreeTreeOracle oracle(mix.poolSize);

    std::vector<std::optional<std::uint32_t>> live; // payload offsets; nothing where both failed
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> percent(0, 99);
    int failures = 0;
    for (int step = 0; step < mix.steps; ++step)
    {
        const bool allocate =
            live.empty() || (live.size() < mix.liveTarget ? percent(rng) < 60 : percent(rng) < 40);
        if (allocate)
        {
            const std::size_t n = PickSize(mix.bands, rng);
            const std::optional<std::uint32_t> expected = oracle.Allocate(n);
            auto* p = static_cast<unsigned char*>(mgr.Allocate(n));
            const std::optional<std::uint32_t> got =
                p != nullptr ? std::optional<std::uint32_t>(std::uint32_t(p - mgr.GetPoolBase()))
                             : std::nullopt;
            ASSERT_EQ(got, expected) << "step " << step << ", " << n << " bytes";
            failures += !got;
            live.push_back(got);
        }
        else
        {
            const std::size_t index = std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng);
            if (const std::optional<std::uint32_t> at = live[index])
            {
                oracle.Release(*at);
                ASSERT_TRUE(mgr.Deallocate(const_cast<unsigned char*>(mgr.GetPoolBase()) + *at));
            }
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 5000 == 0)
        {
            std::string problem;
            ASSERT_TRUE(mgr.CheckIntegrity(&problem)) << "step " << step << ": " << problem;
        }
    }
    std::string problem;
    EXPECT_TRUE(mgr.CheckIntegrity(&problem)) << problem;
    // The small pools must have run full now and then, or the refusals went untested.
    if (mix.poolSize < MemoryMgr::kDefaultPoolSize)
    {
        EXPECT_GT(failures, 0);
    }
}

const Mix kMixes[] = {
    // The benchmark's mix: short strings and list nodes, some objects and buffers, a few large.
    {"BenchMix",
     MemoryMgr::kDefaultPoolSize,
     200000,
     4000,
     {{60, 1, 32}, {25, 33, 256}, {14, 257, 4096}, {1, 4097, 65536}}},
    // Up to 200 KB, filling most of the pool; a small pool runs out again and again.
    {"Large",
     MemoryMgr::kDefaultPoolSize,
     100000,
     2000,
     {{50, 1, 64}, {30, 65, 2048}, {15, 2049, 32768}, {5, 32769, 204800}}},
    {"LargeSmallPool",
     4u << 20,
     100000,
     2000,
     {{50, 1, 64}, {30, 65, 2048}, {15, 2049, 32768}, {5, 32769, 204800}}},
    // Twenty thousand blocks alive.
    {"ManyLive", MemoryMgr::kDefaultPoolSize, 150000, 20000, {{70, 1, 64}, {25, 65, 1024}, {5, 1025, 8192}}},
    // A handful of sizes, so that ties between equal free blocks decide nearly every request.
    {"FewSizes",
     MemoryMgr::kDefaultPoolSize,
     150000,
     3000,
     {{30, 8, 8}, {20, 24, 24}, {20, 100, 100}, {10, 4100, 4100}, {10, 5000, 5000}, {10, 70000, 70000}}},
    {"FewSizesSmallPool",
     2u << 20,
     100000,
     3000,
     {{30, 8, 8}, {20, 24, 24}, {20, 100, 100}, {10, 4100, 4100}, {10, 5000, 5000}, {10, 70000, 70000}}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, MemoryMgrReplay, ::testing::ValuesIn(kMixes),
                         [](const ::testing::TestParamInfo<Mix>& info) { return info.param.name; });

} // namespace
