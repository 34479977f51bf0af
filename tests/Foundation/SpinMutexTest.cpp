/*
 * Checks a lock that its owning thread may take again, while other threads wait until it has been
 * released as often as it was taken.
 */
#include "Foundation/SpinMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

// Has to ask from a new thread, since the owner's own TryLock would succeed through re-entrance.
// The join makes the result ready to read.
bool OtherThreadGetsIt(QF::SpinMutex& m)
{
    bool got = false;
    std::thread(
        [&]
        {
            got = m.TryLock();
            if (got)
                m.Unlock();
        })
        .join();
    return got;
}

} // namespace

TEST(SpinMutex, IsReentrantAndHeldUntilTheLastRelease)
{
    QF::SpinMutex m;
    {
        QF::SpinMutexLock outer(m);
        {
            QF::SpinMutexLock inner(m);
            // A third level, undone at once, leaves the two guards' levels in place.
            EXPECT_TRUE(m.TryLock());
            m.Unlock();
            EXPECT_FALSE(OtherThreadGetsIt(m));
        }
        EXPECT_FALSE(OtherThreadGetsIt(m));
    }
    EXPECT_TRUE(OtherThreadGetsIt(m));
    EXPECT_TRUE(OtherThreadGetsIt(m)); // and that thread let it go again
}

TEST(SpinMutex, ExcludesOtherThreads)
{
    QF::SpinMutex m;
    long counter = 0; // plain: lost updates show a broken exclusion
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 200000; ++i)
                {
                    QF::SpinMutexLock lock(m);
                    // Dropping this inner level must not let another thread in before the outer
                    // guard ends.
                    QF::SpinMutexLock again(m);
                    ++counter;
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 4 * 200000);
}

TEST(SpinMutex, AWaiterThroughALongHoldGetsItAfterTheRelease)
{
    QF::SpinMutex m;
    std::atomic<bool> waiting{false};
    std::atomic<bool> released{false};
    bool sawRelease = false;
    m.Lock();
    std::thread waiter(
        [&]
        {
            // Set before locking, so the main thread knows the waiter is about to meet a held
            // lock.
            waiting = true;
            QF::SpinMutexLock lock(m);
            sawRelease = released.load();
        });
    while (!waiting)
        std::this_thread::yield();
    // Long enough for the waiter to go from yielding to napping.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Must come before Unlock: a waiter that got in too early would read false.
    released = true;
    m.Unlock();
    waiter.join();
    EXPECT_TRUE(sawRelease);
}
