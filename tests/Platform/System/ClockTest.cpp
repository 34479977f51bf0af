/*
 * Exercises the clock, the calendar, the date parser, the mutex and the choice of back ends from
 * environment variables. The clock and the calendar are hooks shared by the whole process: a test
 * installs its own, reads it through the free functions and puts the default back by passing null.
 * The back-end test works through the environment in the same way, setting or clearing variables
 * before each group of checks, so the order of its steps matters.
 */
#include "Platform/System/Clock.h"
#include "Platform/System/Environment.h"
#include "Platform/System/Mutex.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

// A clock that moves only when Sleep is called, so elapsed time is exact and the test does not
// wait. Its frequency and counter are odd constants that are easy to tell from the system clock's.
class FixedClock : public plat::Clock
{
public:
    bool HasPerformanceCounter() override { return false; }
    std::uint64_t PerformanceFrequency() override { return 42; }
    std::uint64_t PerformanceCounter() override { return 7; }
    std::uint32_t Milliseconds() override { return ms; }
    void Sleep(std::uint32_t m) override { ms += m; }
    std::uint32_t ms = 100;
};

TEST(ClockTest, SystemClockRunsAtOneMegahertz)
{
    // Null selects the system clock, so the test does not depend on what was installed before.
    plat::SetClock(nullptr);
    EXPECT_TRUE(plat::HasPerformanceCounter());
    EXPECT_EQ(plat::PerformanceFrequency(), 1000000u);
    const std::uint64_t c0 = plat::PerformanceCounter();
    const std::uint32_t m0 = plat::Milliseconds();
    plat::Sleep(20);
    const std::uint64_t c1 = plat::PerformanceCounter();
    const std::uint32_t m1 = plat::Milliseconds();
    // At one million ticks a second, 20 milliseconds are 20000 ticks. Only a lower bound is
    // checked, because a sleep may last longer than asked.
    EXPECT_GE(c1 - c0, 20000u);
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings.
    EXPECT_GE(m1 - m0, 20u);
}

TEST(ClockTest, InjectedClockAndCalendar)
{
    FixedClock fixed;
    plat::SetClock(&fixed);
    EXPECT_FALSE(plat::HasPerformanceCounter());
    EXPECT_EQ(plat::PerformanceFrequency(), 42u);
    plat::Sleep(5);
    EXPECT_EQ(plat::Milliseconds(), 105u);
    // The hook points to a local object, so it has to be taken out before fixed goes out of scope.
    plat::SetClock(nullptr);
    EXPECT_EQ(&plat::CurrentClock(), &plat::SystemClock());

    plat::SetCalendar(
        []
        {
            plat::LocalTime t;
            t.year = 2004;
            t.month = 2;
            t.day = 29;
            t.hour = 23;
            return t;
        });
    EXPECT_EQ(plat::Now().year, 2004);
    EXPECT_EQ(plat::Now().day, 29);
    plat::SetCalendar(nullptr);
    const plat::LocalTime real = plat::Now();
    // The real date cannot be predicted, so from here on only ranges are checked. This one needs a
    // host whose clock is set.
    EXPECT_GE(real.year, 2024);
    EXPECT_GE(real.month, 1);
    EXPECT_LE(real.month, 12);
    EXPECT_GE(real.day, 1);
    EXPECT_LE(real.dayOfWeek, 6);
    EXPECT_LT(real.milliseconds, 1000);
}

// A run pinned to a date reads it from the environment: what is read is a real day with its
// weekday; anything else is refused whole, so that a typing slip cannot pin a half-read date.
TEST(ClockTest, ParsesAFixedDateAndRefusesWhatIsNoDay)
{
    struct Case
    {
        const char* text;
        // dayOfWeek does not stand in the text but is worked out from the date, counting from
        // Sunday as 0: 1970-01-01 was a Thursday and gives 4.
        int year, month, day, hour, minute, second, dayOfWeek;
    };
    // 2000 is a leap year because 400 divides it, while 1900 in the list of bad dates is not. The
    // date in 1969 lies before the epoch, where a weekday taken as a plain remainder of the day
    // count could turn negative.
    const Case good[] = {
        {"2026-12-19", 2026, 12, 19, 0, 0, 0, 6},        {"2004-02-29 23:59:58", 2004, 2, 29, 23, 59, 58, 0},
        {"2000-02-29T07:05", 2000, 2, 29, 7, 5, 0, 2},   {"1970-01-01", 1970, 1, 1, 0, 0, 0, 4},
        {"1969-12-31 12:00", 1969, 12, 31, 12, 0, 0, 3},
    };
    for (const Case& c : good)
    {
        plat::LocalTime t;
        ASSERT_TRUE(plat::ParseLocalTime(c.text, &t)) << c.text;
        EXPECT_EQ(std::vector<int>(
                      {t.year, t.month, t.day, t.hour, t.minute, t.second, t.dayOfWeek, t.milliseconds}),
                  std::vector<int>({c.year, c.month, c.day, c.hour, c.minute, c.second, c.dayOfWeek, 0}))
            << c.text;
    }
    for (const char* bad :
         {"", "2026", "2026-12", "2026-1-19", "2026-12-19 ", "2026-12-19 10", "2026-12-19 10:5", "2026-13-01",
          "2026-00-10", "2026-04-31", "1900-02-29", "2026-12-19 24:00", "2026-12-19 10:60",
          "2026-12-19 10:00:60", "2026-12-19x", "+026-12-19", "2026/12/19"})
    {
        SCOPED_TRACE(bad);
        plat::LocalTime t;
        // A mark to show that a refused text leaves the caller's value as it was.
        t.year = 7;
        EXPECT_FALSE(plat::ParseLocalTime(bad, &t));
        EXPECT_EQ(t.year, 7);
    }
}

TEST(MutexTest, IsReentrantAndExcludesOtherThreads)
{
    plat::Mutex m;
    plat::MutexLock outer(m);
    {
        plat::MutexLock inner(m); // the same thread again: no deadlock
        // Starts as true, so the check passes only if the other thread really wrote false.
        bool otherGotIt = true;
        // The attempt needs a second thread, because this one already owns the mutex and would get
        // it again. TryLock returns at once where a blocking lock would wait for ever, and join
        // makes the result ready to read.
        std::thread([&] { otherGotIt = m.TryLock(); }).join();
        EXPECT_FALSE(otherGotIt);
    }
}

TEST(EnvironmentTest, BackEndsFollowTheVariables)
{
    struct Case
    {
        const char* video;
        const char* display;
        plat::VideoBackend expected;
        // True when the window back end was wanted or left to the default but no display was
        // found. Asking for offscreen outright does not count as falling back.
        bool fellBack;
    };
    const Case cases[] = {
        {"headless", ":0", plat::VideoBackend::Headless, false},
        {"OFFSCREEN", nullptr, plat::VideoBackend::Offscreen, false},
        {"sdl", ":0", plat::VideoBackend::Sdl, false},
        {nullptr, ":0", plat::VideoBackend::Sdl, false},
        {"sdl", nullptr, plat::VideoBackend::Offscreen, true},
        {nullptr, nullptr, plat::VideoBackend::Offscreen, true},
    };
    ::unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases)
    {
        // A null in the table means that the variable is absent, which is not the same as empty,
        // so it is removed. The final 1 lets setenv replace the value of the case before.
        c.video ? ::setenv("GLIMRA_VIDEO", c.video, 1) : ::unsetenv("GLIMRA_VIDEO");
        c.display ? ::setenv("DISPLAY", c.display, 1) : ::unsetenv("DISPLAY");
        EXPECT_EQ(plat::ChosenVideoBackend(), c.expected) << (c.video ? c.video : "(unset)");
        EXPECT_EQ(plat::VideoBackendFellBack(), c.fellBack);
    }

    ::setenv("DISPLAY", ":0", 1);
    ::unsetenv("GLIMRA_TOOLKIT");
    EXPECT_EQ(plat::ChosenToolkitBackend(), plat::ToolkitBackend::Gtk);
    ::setenv("GLIMRA_TOOLKIT", "null", 1);
    EXPECT_EQ(plat::ChosenToolkitBackend(), plat::ToolkitBackend::Null);
    ::unsetenv("DISPLAY");
    ::setenv("GLIMRA_TOOLKIT", "gtk", 1);
    EXPECT_EQ(plat::ChosenToolkitBackend(), plat::ToolkitBackend::Null) << "GTK needs a display";

    ::unsetenv("GLIMRA_AUDIO");
    // DISPLAY is unset at this point, so the choice of audio is seen not to depend on a display.
    EXPECT_EQ(plat::ChosenAudioBackend(), plat::AudioBackend::OpenAL);
    ::setenv("GLIMRA_AUDIO", "null", 1);
    EXPECT_EQ(plat::ChosenAudioBackend(), plat::AudioBackend::Null);
    EXPECT_EQ(plat::GetEnv("GLIMRA_AUDIO"), "null");
    EXPECT_EQ(plat::GetEnv("GLIMRA_SURELY_UNSET_VARIABLE"), "");
}

} // namespace
