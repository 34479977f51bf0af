/*
 * Checks a counted pool of equally sized nodes and the allocator that feeds standard containers
 * from it. There is one shared pool per node size, created by its first user and deleted when the
 * last one leaves. The tests therefore share state through the size they choose: a reference left
 * behind would keep a pool alive for the tests that follow.
 */
#include "Foundation/NodeMgr.h"
#include "Foundation/NodeAllocator.h"

#include <gtest/gtest.h>
#include <list>
#include <map>
#include <new>
#include <vector>

namespace
{

// The alignment rounds the size up to a multiple of 8, so sizeof equals N for the 40, 48 and 56
// used here and picks the pool of that size.
template <std::size_t N> struct Bytes
{
    alignas(8) unsigned char data[N];
};

// Three releases create three cells, and from then on a cell only moves between the free and the
// spare list. Free plus spare stays 3: 3+0 after the releases, 2+1 after one node is handed out,
// 0+3 after all are.
TEST(NodeMgrTest, ReleasedNodesComeBackLastInFirstOut)
{
    using Pool = QF::NodeMgr<16>;
    Pool* pool = Pool::AddRef();
    ASSERT_NE(pool, nullptr);
    void* a = pool->Allocate();
    void* b = pool->Allocate();
    void* c = pool->Allocate();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    pool->Free(a);
    pool->Free(b);
    pool->Free(c);
    EXPECT_EQ(pool->FreeCount(), 3u);
    EXPECT_EQ(pool->SpareCount(), 0u);

    EXPECT_EQ(pool->Allocate(), c);
    EXPECT_EQ(pool->FreeCount(), 2u);
    EXPECT_EQ(pool->SpareCount(), 1u) << "the cell of the node handed out waits for reuse";
    EXPECT_EQ(pool->Allocate(), b);
    EXPECT_EQ(pool->Allocate(), a);
    EXPECT_EQ(pool->SpareCount(), 3u);

    pool->Free(b);
    EXPECT_EQ(pool->SpareCount(), 2u) << "a release takes a spare cell before making one";
    EXPECT_EQ(pool->NextFree(), b);
    // Null is ignored: the count of 1 below comes from b alone.
    pool->Free(nullptr);
    EXPECT_EQ(pool->FreeCount(), 1u);
    pool->Free(a);
    pool->Free(c);
    Pool::Release();
    EXPECT_EQ(Pool::Instance(), nullptr);
}

TEST(NodeMgrTest, APoolGoesWithItsLastAllocator)
{
    using Payload = Bytes<40>;
    using Pool = QF::NodeMgr<sizeof(Payload)>;
    // Holds only if nothing run earlier still has a user on the 40-byte pool.
    ASSERT_EQ(Pool::Instance(), nullptr);
    {
        QF::NodeAllocator<Payload> first;
        ASSERT_NE(Pool::Instance(), nullptr);
        Payload* p = first.allocate(1);
        {
            QF::NodeAllocator<Payload> copy(first);
            // Rebinding to a 48-byte type joins the pool of that size, so the 40-byte pool counts
            // just first and copy.
            QF::NodeAllocator<Bytes<48>> rebound(first);
            EXPECT_EQ(Pool::UserCount(), 2);
            EXPECT_EQ(QF::NodeMgr<48>::UserCount(), 1);
            // A node taken through one allocator may go back through another of the same type,
            // which is what their equality promises to containers.
            copy.deallocate(p, 1);
            EXPECT_TRUE(first == copy);
        }
        EXPECT_EQ(QF::NodeMgr<48>::Instance(), nullptr);
        EXPECT_EQ(Pool::Instance()->FreeCount(), 1u) << "the node stays cached while a user is left";
        EXPECT_EQ(first.allocate(1), p);
        first.deallocate(p, 1);

        // Arrays bypass the pool.
        Payload* many = first.allocate(5);
        ASSERT_NE(many, nullptr);
        first.deallocate(many, 5);
        // The one free node is still p; the array of five added nothing.
        EXPECT_EQ(Pool::Instance()->FreeCount(), 1u);
    }
    EXPECT_EQ(Pool::Instance(), nullptr);
    EXPECT_EQ(Pool::UserCount(), 0);
}

TEST(NodeMgrTest, ContainersReuseTheirNodes)
{
    std::list<int, QF::NodeAllocator<int>> list;
    for (int i = 0; i < 4; ++i)
        list.push_back(i);
    // The address of the value stands for its node. The third node held 2, which is why 2 is
    // missing from the final order.
    const int* third = &*std::next(list.begin(), 2);
    list.erase(std::next(list.begin(), 2));
    list.push_front(99);
    EXPECT_EQ(&list.front(), third) << "the released node is the next one used";
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{99, 0, 1, 3}));

    using Map = std::map<int, double, std::less<int>, QF::NodeAllocator<std::pair<const int, double>>>;
    Map map;
    for (int i = 0; i < 100; ++i)
        map[i] = i * 0.5;
    Map copy = map;
    // Clearing hands 100 nodes back for the next loop to reuse. The copy must keep its own nodes,
    // so key 42 still reads 42 * 0.5 = 21.
    map.clear();
    for (int i = 0; i < 100; ++i)
        map.emplace(-i, i);
    EXPECT_EQ(map.size(), 100u);
    EXPECT_EQ(copy.at(42), 21.0);
    Map moved = std::move(copy);
    EXPECT_EQ(moved.size(), 100u);
}

#if defined(__SANITIZE_ADDRESS__)
#define GLIMRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested because a compiler without __has_feature could not parse the call in a
// combined condition.
#define GLIMRA_ASAN 1
#endif
#endif

TEST(NodeMgrTest, ExhaustionThrowsInsteadOfHandingOutNull)
{
#ifdef GLIMRA_ASAN
    GTEST_SKIP() << "the sanitizer's allocator stops the program on an impossible size";
#else
    using Huge = QF::NodeMgr<(std::size_t(1) << 62)>;
    // Acquiring the pool succeeds even for nodes of 2^62 bytes; the impossible request is made
    // only by Allocate.
    Huge* pool = Huge::AddRef();
    ASSERT_NE(pool, nullptr);
    EXPECT_THROW(pool->Allocate(), std::bad_alloc);
    Huge::Release();
#endif
}

TEST(NodeMgrTest, AnAllocatorWithoutItsPoolThrows)
{
    using Payload = Bytes<56>;
    using Pool = QF::NodeMgr<sizeof(Payload)>;
    QF::NodeAllocator<Payload> alloc;
    Pool::Release(); // someone released a reference they never held: the pool is gone
    ASSERT_EQ(Pool::Instance(), nullptr);
    EXPECT_THROW((void)alloc.allocate(1), std::bad_alloc);
    Pool::AddRef(); // give the allocator its reference back for its destructor
}

} // namespace
