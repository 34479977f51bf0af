#include "Foundation/MemoryMgr.h"
#include "Foundation/Log.h"
#include "Foundation/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The block around a payload pointer, read straight from the pool's bytes.
struct BlockView
{
    int type;
    std::int32_t payload;
    std::uint32_t footer;
};

BlockView ViewBlock(const void* payloadPtr)
{
    const auto* block = static_cast<const unsigned char*>(payloadPtr) - MemoryMgr::kPayloadOffset;
    BlockView view{};
    view.type = block[0];
    std::memcpy(&view.payload, block + MemoryMgr::kSizeOffset, 4);
    std::memcpy(&view.footer, block + MemoryMgr::kPayloadOffset + view.payload, 4);
    return view;
}

const unsigned char* BlockStart(const void* payloadPtr)
{
    return static_cast<const unsigned char*>(payloadPtr) - MemoryMgr::kPayloadOffset;
}

std::int32_t PayloadAt(const unsigned char* block)
{
    std::int32_t size;
    std::memcpy(&size, block + MemoryMgr::kSizeOffset, 4);
    return size;
}

const unsigned char* LeftOf(const unsigned char* block)
{
    std::uint32_t length;
    std::memcpy(&length, block - 4, 4);
    return block - length;
}

const unsigned char* RightOf(const unsigned char* block)
{
    return block + PayloadAt(block) + MemoryMgr::kBlockOverhead;
}

void ExpectIntact(const MemoryMgr& mgr)
{
    std::string problem;
    EXPECT_TRUE(mgr.CheckIntegrity(&problem)) << problem;
}

// Collects the entries that go through the log windows' path (every channel but 10).
std::vector<std::pair<int, std::string>> g_captured;
void Capture(const QF::LogEntry& entry)
{
    g_captured.emplace_back(entry.GetChannel(), entry.GetCStr());
}

// Sets GLIMRA_POOL for the life of a scope.
struct PoolSwitch
{
    explicit PoolSwitch(bool on)
    {
        if (on)
            unsetenv("GLIMRA_POOL");
        else
            setenv("GLIMRA_POOL", "off", 1);
    }
    ~PoolSwitch() { unsetenv("GLIMRA_POOL"); }
};

// The program's manager, created as the entry point does and released at the end of the scope.
struct PoolScope
{
    explicit PoolScope(unsigned size = MemoryMgr::kDefaultPoolSize) { mgr = MemoryMgr::AddRef(size); }
    ~PoolScope() { MemoryMgr::Release(); }
    MemoryMgr* mgr;
};

} // namespace

TEST(MemoryMgrBlocks, RequestSizesRoundToBlockLengths)
{
    struct Case
    {
        std::size_t request;
        std::uint32_t total;
        std::int32_t payload;
    };
    const Case cases[] = {{0, 20, 11},  {1, 20, 11},  {8, 20, 11},    {11, 20, 11},
                          {12, 24, 15}, {13, 24, 15}, {100, 112, 103}};
    MemoryMgr mgr(4096);
    for (const Case& c : cases)
    {
        void* p = mgr.Allocate(c.request);
        ASSERT_NE(p, nullptr);
        const BlockView view = ViewBlock(p);
        EXPECT_EQ(view.type, MemoryMgr::kBlockUsed) << c.request;
        EXPECT_EQ(view.payload, c.payload) << c.request;
        EXPECT_EQ(view.footer, c.total) << c.request;
        EXPECT_EQ((BlockStart(p) - mgr.GetPoolBase()) % 4, 0);
    }
    ExpectIntact(mgr);
}

TEST(MemoryMgrBlocks, SplitsOnlyWhenTheRestMakesABlock)
{
    // A free block of the given length sits between the Head and a block in use; a 1-byte
    // request (20 bytes) takes it as best fit over the large rest of the pool.
    struct Case
    {
        std::size_t holeRequest; // makes the hole's length
        std::uint32_t holeLength;
        std::uint32_t usedLength; // what the 1-byte request gets
        unsigned freeBlocksAfter;
    };
    const Case cases[] = {{27, 36, 36, 1}, {31, 40, 20, 2}};
    for (const Case& c : cases)
    {
        MemoryMgr mgr(4096);
        void* hole = mgr.Allocate(c.holeRequest);
        void* guard = mgr.Allocate(1);
        ASSERT_EQ(ViewBlock(hole).footer, c.holeLength);
        ASSERT_TRUE(mgr.Deallocate(hole));
        void* p = mgr.Allocate(1);
        EXPECT_EQ(p, hole) << c.holeLength;
        EXPECT_EQ(ViewBlock(p).footer, c.usedLength) << c.holeLength;
        EXPECT_EQ(mgr.GetStats().freeBlocks, c.freeBlocksAfter) << c.holeLength;
        if (c.usedLength < c.holeLength)
        {
            const unsigned char* rest = RightOf(BlockStart(p));
            EXPECT_EQ(rest[0], MemoryMgr::kBlockFree);
            EXPECT_EQ(PayloadAt(rest) + 9, std::int32_t(c.holeLength - c.usedLength));
        }
        ExpectIntact(mgr);
        (void)guard;
    }
}

TEST(MemoryMgrBlocks, ReleaseMergesWithFreeNeighbours)
{
    // Three neighbours a, b, c released in every order, with a block in use after them or with
    // the free rest of the pool after them.
    const int orders[][3] = {{0, 2, 1}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}};
    for (bool guarded : {true, false})
    {
        for (const auto& order : orders)
        {
            MemoryMgr mgr(4096);
            void* blocks[3] = {mgr.Allocate(10), mgr.Allocate(30), mgr.Allocate(50)};
            if (guarded)
                mgr.Allocate(1);
            std::int32_t sum = 0;
            for (void* p : blocks)
                sum += ViewBlock(p).payload;
            for (int i : order)
            {
                ASSERT_TRUE(mgr.Deallocate(blocks[i]));
                ExpectIntact(mgr);
            }
            const MemoryMgr::Stats stats = mgr.GetStats();
            EXPECT_EQ(stats.freeBlocks, guarded ? 2u : 1u); // with the guard, the pool's rest stays apart
            const unsigned char* merged = BlockStart(blocks[0]);
            EXPECT_EQ(merged[0], MemoryMgr::kBlockFree);
            if (guarded)
                EXPECT_EQ(PayloadAt(merged), sum + 18);
            else
                EXPECT_EQ(PayloadAt(merged), 4096 - 24 - 9);
        }
    }
}

TEST(MemoryMgrBlocks, BestFitChoosesTheSmallestHoleAndBreaksTiesByAge)
{
    // Five holes kept apart by blocks in use; the pool's large rest is free as well. Holes are
    // released in the given order, then each request must land in the named hole. An exact fit
    // takes the oldest hole of that size; a larger fit takes the newest hole of the smallest
    // larger size.
    enum Hole
    {
        A,
        B,
        C,
        D,
        E,
        kRest
    };
    const std::size_t holeRequests[] = {31, 23, 31, 55, 31}; // payloads 31, 23, 31, 55, 31
    struct Case
    {
        const char* what;
        std::vector<int> released;
        std::vector<std::size_t> requests;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"smallest adequate", {A, B, D}, {20, 24, 40, 24}, {B, A, D, kRest}},
        {"exact ties, oldest first", {C, A, E}, {31, 31, 31}, {C, A, E}},
        {"larger ties, newest first", {C, A, E}, {27, 27, 27}, {E, A, C}},
        {"none fits, the rest serves", {B}, {24}, {kRest}},
    };
    for (const Case& c : cases)
    {
        MemoryMgr mgr(4096);
        void* holes[5];
        for (int i = 0; i < 5; ++i)
        {
            holes[i] = mgr.Allocate(holeRequests[i]);
            ASSERT_NE(mgr.Allocate(1), nullptr);
        }
        for (int i : c.released)
            ASSERT_TRUE(mgr.Deallocate(holes[i]));
        for (std::size_t r = 0; r < c.requests.size(); ++r)
        {
            void* p = mgr.Allocate(c.requests[r]);
            ASSERT_NE(p, nullptr);
            const int got = int(std::find(std::begin(holes), std::end(holes), p) - std::begin(holes));
            EXPECT_EQ(got, c.expected[r]) << c.what << ", request " << r;
        }
        ExpectIntact(mgr);
    }
}

TEST(MemoryMgrBlocks, IntegrityCheckCatchesADamagedFreeIndex)
{
    // Three free holes of one small size (a list, oldest first) and four large ones of distinct
    // sizes (tree nodes); one link or height in a free payload is then overwritten. The index
    // keeps its links from the payload's start: newer, older, then for a tree node smaller,
    // larger and height.
    enum Damage
    {
        kClear,
        kPointAtHole2,
        kAddFive,
    };
    struct Case
    {
        const char* what;
        int hole;       // 0-2 small, 3-6 large
        unsigned field; // byte offset in the payload
        Damage damage;
    };
    const Case cases[] = {
        {"middle list link cleared", 1, 4, kClear},
        {"list skips a block", 0, 0, kPointAtHole2},
        {"tree height changed", 4, 16, kAddFive},
        {"tree child cleared", 4, 8, kClear}, // the root: 6000 over 5000 and 8000
    };
    for (const Case& c : cases)
    {
        MemoryMgr mgr(1 << 20);
        std::vector<unsigned char*> holes;
        for (std::size_t size : {40, 40, 40, 5000, 6000, 7000, 8000})
        {
            holes.push_back(static_cast<unsigned char*>(mgr.Allocate(size)));
            ASSERT_NE(mgr.Allocate(1), nullptr);
        }
        for (unsigned char* hole : holes)
            ASSERT_TRUE(mgr.Deallocate(hole));
        ExpectIntact(mgr);

        unsigned char* field = holes[std::size_t(c.hole)] + c.field;
        std::uint32_t value = 0;
        if (c.damage == kPointAtHole2)
            value = std::uint32_t(BlockStart(holes[2]) - mgr.GetPoolBase());
        if (c.damage == kAddFive)
        {
            std::memcpy(&value, field, 4);
            value += 5;
        }
        std::memcpy(field, &value, 4);
        std::string problem;
        EXPECT_FALSE(mgr.CheckIntegrity(&problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(MemoryMgrReport, FreshPoolListsHeadFreeTail)
{
    MemoryMgr mgr(MemoryMgr::kDefaultPoolSize);
    std::ostringstream out;
    mgr.Dump(out);
    EXPECT_EQ(out.str(), "------------------------\n"
                         "Block List\n"
                         "------------------------\n"
                         "Block Type: Head\n"
                         "Data Size: 3 bytes\n"
                         "Total Size: 12 bytes\n"
                         "\n"
                         "Block Type: Free\n"
                         "Data Size: 41943007 bytes\n"
                         "Total Size: 41943016 bytes\n"
                         "\n"
                         "Block Type: Tail\n"
                         "Data Size: 3 bytes\n"
                         "Total Size: 12 bytes\n"
                         "\n"
                         "------------------------\n"
                         "General Info\n"
                         "------------------------\n"
                         "\n"
                         "  Heap Size: 41943040\n"
                         "\n"
                         "  Num Free Blocks: 1\n"
                         "  Num Used Blocks: 0\n"
                         "  Free Memory Size: 41943007 bytes\n"
                         "  Used Memory Size: 0 bytes\n");
    EXPECT_EQ(mgr.GetBusyCount(), 0);
}

TEST(MemoryMgrReport, ListsBlocksInAddressOrderWithTotals)
{
    MemoryMgr mgr(1002); // cut to 1000
    void* a = mgr.Allocate(1);
    void* b = mgr.Allocate(12);
    mgr.Allocate(100);
    mgr.Deallocate(b);
    (void)a;
    std::ostringstream out;
    mgr.Dump(out);
    const std::string text = out.str();
    const std::string blocks = "Block Type: Head\nData Size: 3 bytes\nTotal Size: 12 bytes\n\n"
                               "Block Type: Used\nData Size: 11 bytes\nTotal Size: 20 bytes\n\n"
                               "Block Type: Free\nData Size: 15 bytes\nTotal Size: 24 bytes\n\n"
                               "Block Type: Used\nData Size: 103 bytes\nTotal Size: 112 bytes\n\n"
                               "Block Type: Free\nData Size: 811 bytes\nTotal Size: 820 bytes\n\n"
                               "Block Type: Tail\nData Size: 3 bytes\nTotal Size: 12 bytes\n\n";
    EXPECT_NE(text.find(blocks), std::string::npos) << text;
    EXPECT_NE(text.find("  Heap Size: 1000\n\n  Num Free Blocks: 2\n  Num Used Blocks: 2\n"
                        "  Free Memory Size: 826 bytes\n  Used Memory Size: 114 bytes\n"),
              std::string::npos)
        << text;
    const MemoryMgr::Stats stats = mgr.GetStats();
    EXPECT_EQ(stats.freeBytes, 826u);
    EXPECT_EQ(stats.usedBytes, 114u);
}

TEST(MemoryMgrPool, TooSmallOrOversizedRequestsLeaveThePoolAlone)
{
    for (unsigned size : {0u, 12u, 40u, 43u})
    {
        MemoryMgr mgr(size);
        EXPECT_FALSE(mgr.HasPool()) << size;
        EXPECT_EQ(mgr.Allocate(1), nullptr) << size;
    }
    MemoryMgr mgr(4096);
    EXPECT_EQ(mgr.Allocate(4096), nullptr);
    EXPECT_EQ(mgr.Allocate(std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(mgr.Allocate(std::size_t(1) << 32), nullptr);
    EXPECT_NE(mgr.Allocate(4096 - 24 - 9), nullptr); // exactly the one free block
    EXPECT_EQ(mgr.Allocate(1), nullptr);             // nothing left
    EXPECT_EQ(mgr.GetStats().freeBlocks, 0u);
    ExpectIntact(mgr);
}

TEST(MemoryMgrPool, StrayAndRepeatedReleasesAreLoggedAndIgnored)
{
    MemoryMgr mgr(4096);
    unsigned char* a = static_cast<unsigned char*>(mgr.Allocate(40));
    unsigned char* b = static_cast<unsigned char*>(mgr.Allocate(40));
    unsigned char* c = static_cast<unsigned char*>(mgr.Allocate(40));
    unsigned char* d = static_cast<unsigned char*>(mgr.Allocate(12));
    ASSERT_TRUE(mgr.Deallocate(b));
    ASSERT_TRUE(mgr.Deallocate(a)); // a's header now lies inside the merged free block
    const unsigned char* base = mgr.GetPoolBase();
    unsigned char* pool = const_cast<unsigned char*>(base);
    unsigned char* stray[] = {
        a,               // released twice, merged away
        b,               // released twice
        c + 1,           // inside a payload
        c + 4,           // block-aligned, inside a payload
        pool,            // the Head
        pool + 5,        // the Head's payload
        pool + 4096 - 7, // the Tail's payload
        pool + 4096 - 1, // the last byte
    };

    QF::SetLogWindowSink(Capture);
    g_captured.clear();
    const MemoryMgr::Stats before = mgr.GetStats();
    for (unsigned char* p : stray)
    {
        EXPECT_TRUE(mgr.Deallocate(p)) << (p - base);
        ExpectIntact(mgr);
    }
    // A block in use whose footer was overwritten is refused too.
    unsigned char saved[4];
    std::memcpy(saved, d + 15, 4);
    std::memset(d, 0x55, 15 + 4);
    EXPECT_TRUE(mgr.Deallocate(d));
    std::memcpy(d + 15, saved, 4);
    ExpectIntact(mgr);
    QF::SetLogWindowSink(nullptr);

    const MemoryMgr::Stats after = mgr.GetStats();
    EXPECT_EQ(after.usedBlocks, before.usedBlocks);
    EXPECT_EQ(after.freeBlocks, before.freeBlocks);
    ASSERT_EQ(g_captured.size(), std::size(stray) + 1);
    for (const auto& [channel, text] : g_captured)
    {
        EXPECT_EQ(channel, QF::kLogMemory);
        EXPECT_NE(text.find("ignored the release"), std::string::npos) << text;
    }
    // Outside the pool is not the pool's business.
    int local = 0;
    EXPECT_FALSE(mgr.Deallocate(&local));
    EXPECT_TRUE(mgr.Deallocate(c));
}

TEST(MemoryEntryPoints, ServeFromThePoolWhileItExistsAndTheCHeapOtherwise)
{
    void* early = QF::MemAlloc(10); // before the pool: C heap
    void* earlyAligned = QF::MemAllocAligned(24);
    {
        PoolScope pool;
        MemoryMgr& mgr = *pool.mgr;
        EXPECT_FALSE(mgr.Contains(early));
        void* p = QF::MemAlloc(10);
        EXPECT_TRUE(mgr.Contains(p));
        void* typed = QF::MemAllocAligned(24);
        EXPECT_TRUE(mgr.Contains(typed));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(typed) % 16, 0u);
        EXPECT_EQ(mgr.GetStats().usedBlocks, 2u);

        // C-heap blocks made before the pool go back to the C heap.
        QF::MemFree(early);
        QF::MemFreeAligned(earlyAligned);

        // Larger than the pool: C heap, released through the same entry point.
        void* huge = QF::MemAlloc(MemoryMgr::kDefaultPoolSize + 1);
        ASSERT_NE(huge, nullptr);
        EXPECT_FALSE(mgr.Contains(huge));
        QF::MemFree(huge);

        // While busy (the final report), requests come from the C heap and release still works.
        mgr.AddBusy();
        void* during = QF::MemAlloc(10);
        void* duringAligned = QF::MemAllocAligned(100);
        EXPECT_FALSE(mgr.Contains(during));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(duringAligned) % 16, 0u);
        QF::MemFree(p); // pool blocks are released while busy too
        mgr.RemoveBusy();
        QF::MemFree(during);
        QF::MemFreeAligned(duringAligned);
        QF::MemFreeAligned(typed);
        QF::MemFree(nullptr);
        QF::MemFreeAligned(nullptr);

        EXPECT_EQ(mgr.GetStats().usedBlocks, 0u);
        EXPECT_EQ(mgr.GetStats().freeBlocks, 1u);
        ExpectIntact(mgr);
    }
    // Sizes the block arithmetic cannot express fail loudly for typed objects.
    EXPECT_THROW(QF::MemAllocAligned(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
    PoolScope pool;
    EXPECT_THROW(QF::MemAllocAligned(std::numeric_limits<std::size_t>::max() - 3), std::bad_alloc);
}

TEST(MemoryEntryPoints, LateReleasesAfterThePoolIsGoneAreIgnored)
{
    void* raw = nullptr;
    void* typed = nullptr;
    {
        PoolScope pool;
        raw = QF::MemAlloc(30);
        typed = QF::MemAllocAligned(30);
        ASSERT_TRUE(pool.mgr->Contains(raw));
    }
    EXPECT_EQ(MemoryMgr::Instance(), nullptr);
    // Handing these to the C heap would crash (under the sanitizers: a bad free).
    QF::MemFree(raw);
    QF::MemFreeAligned(typed);

    // Without a pool the entry points are plain C heap again.
    void* p = QF::MemAlloc(5);
    std::memset(p, 1, 8);
    QF::MemFree(p);
}

TEST(MemoryEntryPoints, TypedReleasesTwiceOrThroughTheWrongEntryAreIgnored)
{
    PoolScope pool;
    MemoryMgr& mgr = *pool.mgr;
    QF::SetLogWindowSink(Capture);
    g_captured.clear();

    // Successive blocks start at different offsets, so every possible alignment shift occurs,
    // among them those whose shift byte the free tree's links overwrite once the block is free.
    std::vector<void*> typed;
    for (std::size_t size = 1; size <= 12; ++size)
    {
        typed.push_back(QF::MemAllocAligned(size));
        if (size % 3 == 0)
            QF::MemAlloc(1); // a neighbour in use now and then, so not every release merges
    }
    void* raw = QF::MemAlloc(24);
    void* aligned = QF::MemAllocAligned(24);
    for (void* p : typed)
        QF::MemFreeAligned(p);
    const MemoryMgr::Stats released = mgr.GetStats();
    ExpectIntact(mgr);
    const std::size_t logged = g_captured.size();
    EXPECT_EQ(logged, 0u);

    for (void* p : typed)
    {
        QF::MemFreeAligned(p);
        ExpectIntact(mgr);
    }
    QF::MemFree(aligned);    // a typed block through the raw entry
    QF::MemFreeAligned(raw); // and the other way round
    ExpectIntact(mgr);
    QF::SetLogWindowSink(nullptr);

    const MemoryMgr::Stats after = mgr.GetStats();
    EXPECT_EQ(after.usedBlocks, released.usedBlocks);
    EXPECT_EQ(after.freeBlocks, released.freeBlocks);
    EXPECT_EQ(g_captured.size(), typed.size() + 2);
    for (const auto& [channel, text] : g_captured)
        EXPECT_EQ(channel, QF::kLogMemory) << text;

    // Both still release through their proper entries.
    QF::MemFree(raw);
    QF::MemFreeAligned(aligned);
    EXPECT_EQ(mgr.GetStats().usedBlocks, released.usedBlocks - 2);
    ExpectIntact(mgr);
}

struct PoolObjectProbe : QF::PoolObject
{
    alignas(16) float values[4] = {1, 2, 3, 4};
};

TEST(MemoryEntryPoints, PoolObjectsLiveInThePoolAligned)
{
    PoolScope pool;
    auto* one = new PoolObjectProbe;
    auto* many = new PoolObjectProbe[3];
    EXPECT_TRUE(pool.mgr->Contains(one));
    EXPECT_TRUE(pool.mgr->Contains(many));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(one) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(many) % 16, 0u);
    EXPECT_EQ(many[2].values[3], 4.0f);
    delete one;
    delete[] many;
    EXPECT_EQ(pool.mgr->GetStats().usedBlocks, 0u);
}

TEST(MemoryEntryPoints, PoolSwitchOffSendsEverythingToTheCHeap)
{
    PoolSwitch off(false);
    PoolScope pool;
    EXPECT_FALSE(pool.mgr->IsPoolEnabled());
    void* p = QF::MemAlloc(10);
    void* typed = QF::MemAllocAligned(10);
    EXPECT_FALSE(pool.mgr->Contains(p));
    EXPECT_FALSE(pool.mgr->Contains(typed));
    std::ostringstream out;
    pool.mgr->Dump(out);
    EXPECT_NE(out.str().find("  Num Free Blocks: 1\n  Num Used Blocks: 0\n"), std::string::npos);
    QF::MemFree(p);
    QF::MemFreeAligned(typed);
}

// Random allocations and releases through the entry points, as the game makes them: mostly
// short strings and small objects, some buffers, a few large blocks. After each step the blocks
// around the change are checked; every so often the whole pool.
class MemoryPoolSoak : public ::testing::TestWithParam<bool>
{
};

TEST_P(MemoryPoolSoak, InvariantsHoldOverAMillionOperations)
{
    const bool poolOn = GetParam();
    PoolSwitch poolSwitch(poolOn);
    PoolScope pool;
    MemoryMgr& mgr = *pool.mgr;
    ASSERT_EQ(mgr.IsPoolEnabled(), poolOn);

    struct Live
    {
        unsigned char* p;
        std::size_t size;
        bool aligned;
        unsigned char mark;
    };
    std::vector<Live> live;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> percent(0, 99);
    auto pickSize = [&]() -> std::size_t
    {
        const int r = percent(rng);
        if (r < 70)
            return std::uniform_int_distribution<std::size_t>(0, 64)(rng);
        if (r < 95)
            return std::uniform_int_distribution<std::size_t>(65, 1024)(rng);
        if (r < 99)
            return std::uniform_int_distribution<std::size_t>(1025, 65536)(rng);
        return std::uniform_int_distribution<std::size_t>(65537, 1 << 20)(rng);
    };
    // The first and last bytes of every block carry its mark: blocks that overlap show.
    auto stamp = [](const Live& l, bool check)
    {
        const std::size_t edge = l.size < 16 ? l.size : 16;
        for (std::size_t i = 0; i < edge; ++i)
        {
            unsigned char* at[2] = {l.p + i, l.p + l.size - 1 - i};
            for (unsigned char* q : at)
            {
                if (check && *q != l.mark)
                    return false;
                *q = l.mark;
            }
        }
        return true;
    };
    auto rawBlock = [](const Live& l) { return l.aligned ? l.p - l.p[-1] : l.p; };
    auto poolTotal = [&]()
    {
        const MemoryMgr::Stats s = mgr.GetStats();
        return s.freeBytes + s.usedBytes + 9ull * (s.freeBlocks + s.usedBlocks) + 24;
    };

    const int steps = 1000000;
    const std::size_t target = 3000;
    std::size_t heapBlocks = 0;
    for (int step = 0; step < steps; ++step)
    {
        const bool allocate = live.empty() || (live.size() < target ? percent(rng) < 60 : percent(rng) < 40);
        if (allocate)
        {
            Live l{};
            l.size = pickSize();
            l.aligned = percent(rng) < 30;
            l.mark = static_cast<unsigned char>(step | 1);
            l.p = static_cast<unsigned char*>(l.aligned ? QF::MemAllocAligned(l.size) : QF::MemAlloc(l.size));
            ASSERT_NE(l.p, nullptr);
            if (l.aligned)
            {
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(l.p) % 16, 0u);
            }
            stamp(l, false);
            if (mgr.Contains(l.p))
            {
                ASSERT_TRUE(poolOn);
                const unsigned char* block = BlockStart(rawBlock(l));
                const BlockView view = ViewBlock(rawBlock(l));
                ASSERT_EQ(view.type, MemoryMgr::kBlockUsed);
                ASSERT_EQ(view.footer, std::uint32_t(view.payload) + 9);
                ASSERT_GE(std::size_t(view.payload), l.size + (l.aligned ? 16 : 0));
                const unsigned char* right = RightOf(block);
                if (right[0] == MemoryMgr::kBlockFree)
                {
                    ASSERT_NE(RightOf(right)[0], MemoryMgr::kBlockFree);
                }
            }
            else
            {
                ++heapBlocks;
            }
            live.push_back(l);
        }
        else
        {
            const std::size_t index = std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng);
            const Live l = live[index];
            live[index] = live.back();
            live.pop_back();
            ASSERT_TRUE(stamp(l, true)) << "block overwritten at step " << step;
            if (mgr.Contains(l.p))
            {
                const unsigned char* block = BlockStart(rawBlock(l));
                const unsigned char* left = LeftOf(block);
                const unsigned char* merged = left[0] == MemoryMgr::kBlockFree ? left : block;
                l.aligned ? QF::MemFreeAligned(l.p) : QF::MemFree(l.p);
                ASSERT_EQ(merged[0], MemoryMgr::kBlockFree);
                std::uint32_t footer;
                std::memcpy(&footer, merged + PayloadAt(merged) + 5, 4);
                ASSERT_EQ(footer, std::uint32_t(PayloadAt(merged)) + 9);
                ASSERT_NE(LeftOf(merged)[0], MemoryMgr::kBlockFree);
                ASSERT_NE(RightOf(merged)[0], MemoryMgr::kBlockFree);
            }
            else
            {
                l.aligned ? QF::MemFreeAligned(l.p) : QF::MemFree(l.p);
            }
        }
        ASSERT_EQ(poolTotal(), mgr.GetPoolSize());
        if (step % 2000 == 0)
        {
            std::string problem;
            ASSERT_TRUE(mgr.CheckIntegrity(&problem)) << "step " << step << ": " << problem;
        }
    }
    for (const Live& l : live)
    {
        ASSERT_TRUE(stamp(l, true));
        l.aligned ? QF::MemFreeAligned(l.p) : QF::MemFree(l.p);
    }
    ExpectIntact(mgr);
    const MemoryMgr::Stats stats = mgr.GetStats();
    EXPECT_EQ(stats.usedBlocks, 0u);
    EXPECT_EQ(stats.freeBlocks, 1u);
    if (poolOn)
        EXPECT_LT(heapBlocks, std::size_t(steps / 100)); // the pool served nearly everything
    else
        EXPECT_GT(heapBlocks, 0u);
}

INSTANTIATE_TEST_SUITE_P(PoolOnAndOff, MemoryPoolSoak, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "PoolOn" : "PoolOff"; });
