// Window timers, the mouse capture and the observer a toolkit mirrors the windows through.
#include <gtest/gtest.h>

#include "Platform/System/Clock.h"
#include "Platform/Window/Window.h"
#include "Support/WindowFixture.h"

using namespace plat;
using namespace test;

namespace
{

// Time stands still until a test adds to now or something sleeps. At a frequency of 1000 the
// counter runs in milliseconds, so both ways of reading the time agree, and both wrap at 32 bits.
class ManualClock : public Clock
{
public:
    bool HasPerformanceCounter() override { return true; }
    std::uint64_t PerformanceFrequency() override { return 1000; }
    std::uint64_t PerformanceCounter() override { return now; }
    std::uint32_t Milliseconds() override { return now; }
    void Sleep(std::uint32_t ms) override { now += ms; }
    std::uint32_t now = 0xFFFFFF00u; // close to the wrap, which the timers must survive
};

// All three callbacks write to one list, so a single comparison checks the order across them as
// well as the number of calls.
class Observer : public WindowObserver
{
public:
    void WindowCreated(WindowHandle w) override
    {
        events.push_back("created " + std::to_string(static_cast<int>(w)));
    }
    void WindowDestroyed(WindowHandle w) override
    {
        events.push_back("destroyed " + std::to_string(static_cast<int>(w)));
    }
    void WindowChanged(WindowHandle w) override
    {
        events.push_back("changed " + std::to_string(static_cast<int>(w)));
    }
    std::vector<std::string> events;
};

class TimerCaptureTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        SetClock(&clock);
        ASSERT_NO_FATAL_FAILURE(AddClass("Tool"));
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        SetWindowObserver(nullptr);
        // The clock is a member of the fixture, so it is still alive during the base tear-down and
        // must be uninstalled before the fixture goes.
        SetClock(nullptr);
    }
    WindowHandle Make(WindowHandle parent = WindowHandle::None)
    {
        CreateParams p;
        p.className = "Tool";
        p.style = parent == WindowHandle::None ? kWsOverlappedWindow : kWsChild;
        p.width = 100;
        p.height = 80;
        p.parent = parent;
        return CreateWindow(p);
    }
    // Empties the whole queue and throws away whatever does not match, so a second call counts
    // only newer ticks. Nothing is dispatched: the window procedure does not see these messages.
    int Ticks(WindowHandle w, std::uintptr_t id)
    {
        int n = 0;
        Message m;
        while (PeekMessage(m, PeekMode::Remove))
            if (m.window == w && m.message == kMsgTimer && m.wParam == id)
                ++n;
        return n;
    }
    ManualClock clock;
};

} // namespace

TEST_F(TimerCaptureTest, ATimerTicksOncePerPeriodHoweverLateThePumpComes)
{
    WindowHandle w = Make();
    // The clock starts 256 ms before the wrap, so the tick is due when it reads 1500 - 256 = 1244.
    // Comparing the raw values would find that moment already past and tick at once, which the
    // first check rules out.
    ASSERT_TRUE(SetTimer(w, 102, 1500));
    EXPECT_EQ(Ticks(w, 102), 0);
    clock.now += 1499;
    EXPECT_EQ(Ticks(w, 102), 0);
    clock.now += 1; // across the 32-bit wrap
    EXPECT_EQ(Ticks(w, 102), 1);
    clock.now += 10 * 1500; // a long stall gives one tick, not ten
    EXPECT_EQ(Ticks(w, 102), 1);
    // The result tells whether there was a timer to stop, so the second call for the same id gives
    // false.
    EXPECT_TRUE(KillTimer(w, 102));
    clock.now += 5000;
    EXPECT_EQ(Ticks(w, 102), 0);
    EXPECT_FALSE(KillTimer(w, 102));

    ASSERT_TRUE(SetTimer(w, 7, 10));
    DestroyWindow(w); // the timer goes with its window
    clock.now += 100;
    EXPECT_EQ(Ticks(w, 7), 0);
    // A destroyed window's handle is refused a new timer.
    EXPECT_FALSE(SetTimer(w, 7, 10));
}

TEST_F(TimerCaptureTest, TheWindowLosingTheCaptureIsTold)
{
    WindowHandle a = Make();
    WindowHandle b = Make();
    // SetCapture returns the previous holder, none at first. The loser is told during the call
    // itself: its last logged message is checked without pumping.
    EXPECT_EQ(SetCapture(a), WindowHandle::None);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(MessagesOf(a).back(), kMsgCaptureChanged);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(MessagesOf(b).back(), kMsgCaptureChanged);
    EXPECT_FALSE(ReleaseCapture());
    // Destroying the holder must also give up the capture, or GetCapture would name a dead window.
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), WindowHandle::None);
}

TEST_F(TimerCaptureTest, TheObserverHearsOfWindowsAndTheirChildrenInOrder)
{
    Observer observer;
    SetWindowObserver(&observer);
    WindowHandle top = Make();
    WindowHandle child = Make(top);
    // The move reports the child alone and the new title the top window alone. Destroying the top
    // window reports the child first, so an observer can drop children before their parent.
    MoveWindow(child, 1, 2, 30, 40);
    SetWindowTitle(top, "Log");
    DestroyWindow(top);
    // The handles are only numbers here, so they can still be printed after the windows are gone.
    const std::string t = std::to_string(static_cast<int>(top));
    const std::string c = std::to_string(static_cast<int>(child));
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"created " + t, "created " + c, "changed " + c, "changed " + t,
                                        "destroyed " + c, "destroyed " + t}));
}
