/*
 * Checks the two timers, the factory that chooses between them and the counted handles that own
 * what it creates. A fake clock supplies the time, so elapsed values are exact and no test has to
 * wait.
 */
#include "Foundation/Timer.h"
#include "Foundation/TimeFactory.h"
#include "Platform/System/Clock.h"

#include <gtest/gtest.h>

namespace
{

// Time stands still unless a test changes a field or Sleep advances the milliseconds, so the
// performance counter and the millisecond clock move independently.
class FakeClock : public plat::Clock
{
public:
    bool HasPerformanceCounter() override { return hasCounter; }
    std::uint64_t PerformanceFrequency() override { return frequency; }
    std::uint64_t PerformanceCounter() override { return counter; }
    std::uint32_t Milliseconds() override { return ms; }
    void Sleep(std::uint32_t m) override { ms += m; }

    bool hasCounter = true;
    std::uint64_t frequency = 3579545;
    std::uint64_t counter = 0;
    std::uint32_t ms = 0;
};

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override { plat::SetClock(&clock); }
    // The clock is a member of the fixture, so its address must be withdrawn before the fixture is
    // destroyed.
    void TearDown() override { plat::SetClock(nullptr); }
    FakeClock clock;
};

TEST_F(TimerTest, PerformanceCounterConvertsWithTheMeasuredFrequency)
{
    PerformanceCounterTimer timer;
    ASSERT_TRUE(timer.IsAvailable());
    // 3579545 / 1000 with the fraction dropped. Conversions divide by this whole number: 3579000
    // ticks give 1000 ms, and 3578, one tick short of a millisecond, give 0.
    EXPECT_EQ(PerformanceCounterTimer::TicksPerMillisecond(), 3579u);
    EXPECT_EQ(timer.TicksToMilliseconds(3579000), 1000u);
    EXPECT_EQ(timer.TicksToMilliseconds(3578), 0u);

    // Only the low 32 bits count.
    clock.counter = (std::uint64_t(5) << 32) + 1000;
    EXPECT_EQ(timer.GetTicks(), 1000u);
    timer.Restart();
    clock.counter += 3579 * 250;
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 250u);
}

// The usable range runs from 1000 to 2^32 - 1. At 999 the ticks per millisecond would round down
// to 0 and could not serve as a divisor; 2^32 no longer fits in 32 bits.
TEST_F(TimerTest, UnusableCountersAreRefused)
{
    struct Case
    {
        bool hasCounter;
        std::uint64_t frequency;
        bool usable;
    };
    const Case cases[] = {
        {true, 1000, true},        {true, 999, false},      {true, 0xFFFFFFFFull, true},
        {true, 1ull << 32, false}, {false, 1000000, false},
    };
    for (const Case& c : cases)
    {
        clock.hasCounter = c.hasCounter;
        clock.frequency = c.frequency;
        PerformanceCounterTimer timer;
        EXPECT_EQ(timer.IsAvailable(), c.usable) << c.frequency;
    }
}

TEST_F(TimerTest, ElapsedTimeSurvivesOneWrap)
{
    EXPECT_EQ(QF::Timer::ElapsedTicks(4294967280u, 16u), 31u);
    EXPECT_EQ(QF::Timer::ElapsedTicks(10u, 10u), 0u);
    EXPECT_EQ(QF::Timer::ElapsedTicks(10u, 4000u), 3990u);

    MultimediaTimer timer;
    EXPECT_TRUE(timer.IsAvailable());
    clock.ms = 4294967280u;
    timer.Restart();
    clock.ms = 16;
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 31u);
}

TEST_F(TimerTest, FactoryPrefersThePerformanceCounter)
{
    {
        TimeFactory* factory = TimeFactory::AddRef();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->GetCreator(), &CreatePerformanceCounterTimer);
        clock.counter = 77;
        TimerHandle t = factory->CreateTimer();
        ASSERT_TRUE(t);
        EXPECT_NE(dynamic_cast<PerformanceCounterTimer*>(t.Get()), nullptr);
        EXPECT_EQ(t->GetStartTicks(), 77u) << "a new timer starts running at once";
        // Drops the only reference, so the next AddRef builds a new factory, which chooses again
        // with the frequency changed below.
        TimeFactory::Release();
    }
    clock.frequency = 999;
    {
        TimeFactory* factory = TimeFactory::AddRef();
        EXPECT_EQ(factory->GetCreator(), &CreateMultimediaTimer);
        clock.ms = 500;
        TimerHandle t = factory->CreateTimer();
        EXPECT_NE(dynamic_cast<MultimediaTimer*>(t.Get()), nullptr);
        clock.ms = 750;
        EXPECT_EQ(t->GetElapsedMilliseconds(), 250u);
        TimeFactory::Release();
        // A handle outlives the factory that made it.
        EXPECT_EQ(t->GetElapsedMilliseconds(), 250u);
    }
}

// Counts living objects, so a test can tell a deletion from a handle that merely became empty.
struct Tracked
{
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};

TEST(HandleTest, TheLastHandleDeletesTheObject)
{
    using Counter = QF::RefCounter<Tracked>;
    using H = QF::Handle<Counter>;
    {
        H a(new Counter(new Tracked));
        EXPECT_EQ(a.GetCounter()->Count(), 1);
        {
            H b = a;
            H c;
            c = b;
            EXPECT_EQ(a.GetCounter()->Count(), 3);
            EXPECT_EQ(c.Get(), a.Get());
            // Moving passes on b's reference instead of adding one: the count stays 3 and b is
            // left empty.
            H moved = std::move(b);
            EXPECT_FALSE(b);
            EXPECT_EQ(a.GetCounter()->Count(), 3);
            c.Reset();
            EXPECT_FALSE(c);
            EXPECT_EQ(c.GetCounter(), nullptr);
            // The two left are a and moved; the end of this block drops moved and brings the count
            // to 1.
            EXPECT_EQ(a.GetCounter()->Count(), 2);
        }
        EXPECT_EQ(a.GetCounter()->Count(), 1);
        EXPECT_EQ(Tracked::alive, 1);
        H& same = a;
        // With a count of 1, releasing the old reference before taking the new one would delete
        // the object that is being assigned.
        a = same; // self-assignment keeps the one reference
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

} // namespace
