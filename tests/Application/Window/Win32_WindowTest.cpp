// The window base over the headless window back end (injected desktop events) and, for the client
// size, over SDL's offscreen driver.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Application/Window/Win32_Window.h"
#include "Platform/System/Clock.h"
#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"
#include "Support/WindowFixture.h"

using QF::Win32_Window;

namespace
{

// The caption style has neither the sizing-frame nor the maximise-box flag. Tests that pair it
// with MainMenu() make the size arithmetic account for a caption and a menu bar together.
constexpr std::uint32_t kMainStyle = plat::kWsCaption | plat::kWsSysMenu | plat::kWsMinimizeBox;

plat::Menu MainMenu()
{
    plat::Menu menu;
    menu.popups.push_back({0, "File", {{40001, "Exit", {}}}});
    menu.popups.push_back({0, "&Window", {{40002, "&Open Window Mgr", {}}}});
    return menu;
}

// The class name doubles as the title, so two descriptions built with the same name collide when
// their windows register their classes. The fixed position of 100, 100 is what later checks read
// back as the left and top of the outer rectangle, to prove that a resize did not move the window.
Win32_Window::WindowDesc Desc(const std::string& className, int clientWidth, int clientHeight,
                              std::uint32_t style = plat::kWsOverlappedWindow)
{
    Win32_Window::WindowDesc desc;
    desc.x = 100;
    desc.y = 100;
    desc.clientWidth = clientWidth;
    desc.clientHeight = clientHeight;
    desc.className = className;
    desc.classStyle = 3;
    desc.title = className;
    desc.style = style;
    return desc;
}

// A window that records what its message map receives.
struct ProbeWindow : Win32_Window
{
    // A snapshot taken inside the size handler. Reading the object after the call returns could
    // not tell whether its state was updated before or after the handler ran.
    struct SizeSeen
    {
        plat::WParam kind;
        int showState;   // the object's show state when its handler ran
        int clientWidth; // the object's client width when its handler ran
    };
    std::vector<SizeSeen> sizes;
    std::vector<std::uint32_t> order; // map messages in arrival order

    ProbeWindow()
    {
        // The handler is installed in the constructor, before Create can run, so the size message
        // sent during creation is recorded too. Tests that count messages therefore clear the list
        // after Create. The lambda captures nothing and gets the object as a base pointer; the
        // downcast holds because it is installed on a ProbeWindow by that same object.
        SetMessageHandler(plat::kMsgSize,
                          [](Win32_Window* w, plat::WParam wp, plat::LParam) -> plat::LResult
                          {
                              auto* self = static_cast<ProbeWindow*>(w);
                              self->sizes.push_back({wp, self->GetShowState(), self->GetClientWidth()});
                              return 0;
                          });
    }

    // Call this before Create, or the creation messages it is meant to record have already gone
    // by.
    void RecordOrder()
    {
        SetMessageHandler(plat::kMsgNcCreate,
                          [](Win32_Window* w, plat::WParam, plat::LParam) -> plat::LResult
                          {
                              static_cast<ProbeWindow*>(w)->order.push_back(plat::kMsgNcCreate);
                              // By the Win32 convention a zero answer to this message refuses the
                              // creation, so the recording handler has to return non-zero for the
                              // window to come into being.
                              return 1;
                          });
        SetMessageHandler(plat::kMsgGetMinMaxInfo,
                          [](Win32_Window* w, plat::WParam, plat::LParam) -> plat::LResult
                          {
                              static_cast<ProbeWindow*>(w)->order.push_back(plat::kMsgGetMinMaxInfo);
                              return 0;
                          });
    }
};

// Time stands still until a test adds to the counter or something sleeps on the clock. With a
// frequency of 1000 the performance counter ticks in milliseconds, so both time sources give the
// same reading.
class FakeClock : public plat::Clock
{
public:
    bool HasPerformanceCounter() override { return true; }
    std::uint64_t PerformanceFrequency() override { return 1000; }
    std::uint64_t PerformanceCounter() override { return ms; }
    std::uint32_t Milliseconds() override { return ms; }
    void Sleep(std::uint32_t milliseconds) override { ms += milliseconds; }
    // The start value lies 256 ms below the 32-bit wrap. Adding 100 gives 0xFFFFFF64, still before
    // it, and a further step of 156 ms or more carries the counter past zero.
    std::uint32_t ms = 0xFFFFFF00u; // near the wrap, as timeGetTime may be
};

class Win32WindowTest : public test::WindowFixture
{
protected:
    // A FakeClock lives on the stack of the test body and is already destroyed here, so the global
    // pointer is dropped first. In the other order the base teardown could run with a dangling
    // clock.
    void TearDown() override
    {
        plat::SetClock(nullptr);
        WindowFixture::TearDown();
    }

    // Sends the resize as a desktop event instead of calling the object, so the size limits are
    // exercised along the path that a dragged frame takes.
    static void Resize(const Win32_Window& w, int clientWidth, int clientHeight)
    {
        plat::InjectSystemEvent({plat::SystemEvent::Kind::Resized, w.GetHandle(), clientWidth, clientHeight});
    }
};

TEST_F(Win32WindowTest, CreateShowsTheWindowAndRecordsItsPlacement)
{
    ProbeWindow window;
    Win32_Window::WindowDesc desc = Desc("Glimra", 640, 480, kMainStyle);
    desc.menu = MainMenu();
    desc.quitOnDestroy = true;
    ASSERT_TRUE(window.Create(desc));

    // The handle is kept in a local so that the old native window can still be asked about after
    // Destroy.
    plat::WindowHandle h = window.GetHandle();
    ASSERT_TRUE(plat::IsWindow(h));
    // The native window carries a pointer back to its object, which ties the two together while
    // the window is open.
    EXPECT_EQ(plat::GetWindowUserData(h), &window);
    EXPECT_TRUE(plat::IsWindowVisible(h));
    EXPECT_EQ(plat::GetWindowTitle(h), "Glimra");
    EXPECT_TRUE(window.HasMenu());
    EXPECT_TRUE(window.IsActive());
    EXPECT_EQ(window.GetShowState(), 0);
    EXPECT_EQ(window.GetClientWidth(), 640);
    EXPECT_EQ(window.GetClientHeight(), 480);
    EXPECT_EQ(window.GetWindowRect(), plat::GetWindowRect(h));
    EXPECT_EQ(window.GetWindowRect().left, 100);
    EXPECT_EQ(window.GetWindowRect().top, 100);

    // The desktop moving the window is picked up without a handler.
    plat::InjectSystemEvent({plat::SystemEvent::Kind::Moved, h, 300, 200});
    // The event's 300, 200 is the client origin, as the next check shows. The frame puts the outer
    // corner elsewhere, so the object's rectangle is compared with the back end's own value rather
    // than with those numbers.
    EXPECT_EQ(window.GetWindowRect(), plat::GetWindowRect(h));
    EXPECT_EQ(plat::ClientOrigin(h), (plat::Point{300, 200}));

    window.Destroy();
    EXPECT_FALSE(window.HasNativeWindow());
    EXPECT_FALSE(plat::IsWindow(h));
    // Destroy must give up the class as well as the window: a name that is still registered makes
    // Create fail, and the second Create below would not succeed.
    EXPECT_FALSE(plat::IsWindowClassRegistered("Glimra"));
    // The object outlives its native window and can open it again.
    ASSERT_TRUE(window.Create(desc));
    EXPECT_TRUE(plat::IsWindow(window.GetHandle()));
}

TEST_F(Win32WindowTest, MessagesBeforeTheNonClientCreateGoToTheDefaultProcedure)
{
    ProbeWindow window;
    window.RecordOrder();
    ASSERT_TRUE(window.Create(Desc("Probe", 300, 200)));
    // The desktop asks a top-level window for its limits before the non-client create; the object
    // is not known to the window yet, so that first question never reaches the map.
    ASSERT_FALSE(window.order.empty());
    EXPECT_EQ(window.order.front(), plat::kMsgNcCreate);

    plat::ShowWindow(window.GetHandle(), plat::kSwMaximize);
    // The last entry is checked, not a count, because creation has already recorded messages of
    // its own.
    EXPECT_EQ(window.order.back(), plat::kMsgGetMinMaxInfo) << "once known, the map gets them";
}

// Creation must fail as a whole when the class name is taken, leaving the second object without a
// native window and the first one untouched. The two names differ in letter case alone, which
// shows that class names are compared without regard to it.
TEST_F(Win32WindowTest, ASecondWindowOfARegisteredClassNameFailsToCreate)
{
    struct Case
    {
        const char* second;
    };
    for (Case c : {Case{"Log Window0"}, Case{"LOG WINDOW0"}})
    {
        SCOPED_TRACE(c.second);
        Win32_Window first;
        Win32_Window second;
        // Both objects are built anew in each pass and destroyed at its end, so the name is free
        // when the next spelling is tried.
        ASSERT_TRUE(first.Create(Desc("Log Window0", 300, 200)));
        EXPECT_FALSE(second.Create(Desc(c.second, 300, 200)));
        EXPECT_FALSE(second.HasNativeWindow());
        EXPECT_TRUE(plat::IsWindow(first.GetHandle())) << "the first window is left alone";

        // The failed window's Destroy must not take the class from the live one.
        second.Destroy();
        EXPECT_TRUE(plat::IsWindowClassRegistered("Log Window0"));

        first.Destroy();
        EXPECT_TRUE(second.Create(Desc(c.second, 300, 200))) << "the name is free again";
    }
}

TEST_F(Win32WindowTest, ActivateSetsTheActiveFlagByItsLowWord)
{
    struct Case
    {
        plat::WParam wParam;
        bool before;
        bool after;
    };
    // Only the low word decides. MakeWParam(1, 1) has 1 in the low word and activates, while
    // MakeWParam(0, 1) has 0 there and deactivates although the whole value is not zero. The value
    // 3 needs both starting states, since a single one could not tell leaving the flag alone from
    // setting it to a fixed value.
    const Case cases[] = {
        {plat::kActivateInactive, true, false},
        {plat::kActivateActive, false, true},
        {plat::kActivateClick, false, true},
        {plat::MakeWParam(1, 1), false, true}, // minimised flag in the high word
        {plat::MakeWParam(0, 1), true, false},
        {3, false, false}, // unknown values leave the flag
        {3, true, true},
    };
    Win32_Window window;
    ASSERT_TRUE(window.Create(Desc("Probe", 300, 200)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wParam " << c.wParam << " from " << c.before);
        // The starting state is set through the same message, and the assertion after it stops the
        // test if that did not work. Without it a case that expects no change could pass by
        // accident.
        plat::SendMessage(window.GetHandle(), plat::kMsgActivate, c.before ? 1 : 0, 0);
        ASSERT_EQ(window.IsActive(), c.before);
        plat::SendMessage(window.GetHandle(), plat::kMsgActivate, c.wParam, 0);
        EXPECT_EQ(window.IsActive(), c.after);
    }

    // Focus moving to another window deactivates this one.
    Win32_Window other;
    // The last case of the table leaves the first window active, so creating another one really
    // has a flag to take away. The focus event further down reverses the exchange.
    ASSERT_TRUE(other.Create(Desc("Other", 300, 200)));
    EXPECT_TRUE(other.IsActive());
    EXPECT_FALSE(window.IsActive());
    plat::InjectSystemEvent({plat::SystemEvent::Kind::FocusGained, window.GetHandle()});
    EXPECT_TRUE(window.IsActive());
    EXPECT_FALSE(other.IsActive());
}

// With minimum and maximum equal on both axes no other client size is allowed. A maximise request
// then cannot enlarge the window, yet its size message still has to arrive, because handlers may
// use it as a command rather than as news of a new size.
TEST_F(Win32WindowTest, EqualSizeLimitsHoldTheWindowButMaximiseStillReachesItsHandler)
{
    ProbeWindow window;
    Win32_Window::WindowDesc desc = Desc("Fixed", 400, 300);
    desc.sizeLimitsOn = true;
    desc.minClientWidth = desc.maxClientWidth = 400;
    desc.minClientHeight = desc.maxClientHeight = 300;
    ASSERT_TRUE(window.Create(desc));
    window.sizes.clear(); // the one creation sends

    // The three requests are too large on both axes, too small on both, and wrong in height alone,
    // so neither axis can rely on the other being corrected.
    for (plat::Point asked : {plat::Point{800, 600}, plat::Point{100, 50}, plat::Point{400, 600}})
    {
        Resize(window, asked.x, asked.y);
        EXPECT_EQ(window.GetClientWidth(), 400);
        EXPECT_EQ(window.GetClientHeight(), 300);
    }
    EXPECT_TRUE(window.sizes.empty()) << "a refused resize changes nothing";

    plat::ShowWindow(window.GetHandle(), plat::kSwMaximize);
    // Exactly one message arrives, marked as a maximise, while both the object's width and the
    // native client rectangle stay at the fixed size.
    ASSERT_EQ(window.sizes.size(), 1u);
    EXPECT_EQ(window.sizes[0].kind, plat::kSizeMaximized);
    EXPECT_EQ(window.sizes[0].clientWidth, 400);
    EXPECT_EQ(plat::GetClientRect(window.GetHandle()), (plat::Rect{0, 0, 400, 300}));
}

TEST_F(Win32WindowTest, TheMapSizeHandlerRunsAfterTheRectanglesAreUpdated)
{
    ProbeWindow window;
    ASSERT_TRUE(window.Create(Desc("Probe", 400, 300)));
    window.sizes.clear();

    // The desktop's maximise (what a title-bar double click reports).
    plat::InjectSystemEvent({plat::SystemEvent::Kind::Maximized, window.GetHandle()});
    // The injected event carries no new size, so this part checks the order for the show state:
    // the handler must already read 2, meaning maximised.
    ASSERT_EQ(window.sizes.size(), 1u);
    EXPECT_EQ(window.sizes[0].kind, plat::kSizeMaximized);
    EXPECT_EQ(window.sizes[0].showState, 2);

    // Maximising through the window itself changes its size: the handler sees the new one.
    window.sizes.clear();
    // The window is still maximised from the event above. Restoring it first makes the next call a
    // real change of state and size. The restore may add entries of its own, which is why the
    // checks below read the last one.
    plat::ShowWindow(window.GetHandle(), plat::kSwRestore);
    plat::ShowWindow(window.GetHandle(), plat::kSwMaximize);
    ASSERT_FALSE(window.sizes.empty());
    // The maximised width depends on the desktop, so it is taken from the back end. A client
    // rectangle starts at 0, which makes its right edge equal to its width.
    int maximised = plat::GetClientRect(window.GetHandle()).right;
    EXPECT_GT(maximised, 400);
    EXPECT_EQ(window.sizes.back().kind, plat::kSizeMaximized);
    EXPECT_EQ(window.sizes.back().clientWidth, maximised);
    EXPECT_EQ(window.GetWindowRect(), plat::GetWindowRect(window.GetHandle()));

    plat::InjectSystemEvent({plat::SystemEvent::Kind::Minimized, window.GetHandle()});
    // Together with the 2 seen above this fixes the numbering of the show state: 0 is normal, 1 is
    // minimised and 2 is maximised.
    EXPECT_EQ(window.GetShowState(), 1);
    plat::InjectSystemEvent({plat::SystemEvent::Kind::Restored, window.GetHandle()});
    EXPECT_EQ(window.GetShowState(), 0);
}

TEST_F(Win32WindowTest, SetClientSizeGivesExactlyThatClientAreaForEveryFrame)
{
    struct Case
    {
        const char* name;
        std::uint32_t style;
        std::uint32_t exStyle;
        bool menu;
    };
    // Each row changes what surrounds the client area. The scroll bar row matters because the
    // usual Win32 frame adjustment does not count scroll bars; a size worked out from the frame
    // alone would leave the client area too small by their thickness.
    const Case cases[] = {
        {"sizing frame", plat::kWsOverlappedWindow, 0, false},
        {"caption and menu", kMainStyle, 0, true},
        {"client edge", plat::kWsOverlappedWindow, plat::kWsExClientEdge, false},
        {"scroll bars", plat::kWsOverlappedWindow | plat::kWsVScroll | plat::kWsHScroll, 0, false},
        {"popup", plat::kWsPopup, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Win32_Window window;
        Win32_Window::WindowDesc desc = Desc("Sized", 640, 480, c.style);
        desc.exStyle = c.exStyle;
        if (c.menu)
            desc.menu = MainMenu();
        ASSERT_TRUE(window.Create(desc));
        // Create takes a client size as well, so the first rectangle has to be exact before
        // SetClientSize is tried.
        EXPECT_EQ(plat::GetClientRect(window.GetHandle()), (plat::Rect{0, 0, 640, 480})) << "as created";

        window.SetClientSize(400, 300);
        EXPECT_EQ(plat::GetClientRect(window.GetHandle()), (plat::Rect{0, 0, 400, 300}));
        EXPECT_EQ(window.GetClientWidth(), 400);
        EXPECT_EQ(window.GetClientHeight(), 300);
        // The corner of the outer frame must stay where it was: growing or shrinking the client
        // area moves the right and bottom edges.
        EXPECT_EQ(window.GetWindowRect().left, 100);
        EXPECT_EQ(window.GetWindowRect().top, 100);
    }
}

TEST_F(Win32WindowTest, SetClientSizeFollowsTheFrameTheWindowHasNow)
{
    // The display switch takes the frame and the menu away; the size asked for is still the client's.
    Win32_Window window;
    Win32_Window::WindowDesc desc = Desc("Glimra", 640, 480, kMainStyle);
    desc.menu = MainMenu();
    ASSERT_TRUE(window.Create(desc));
    // The style and the menu are changed on the native window directly, so the description passed
    // to Create still names a caption and a menu. SetClientSize has to measure the frame that
    // exists now; with the old one it would add room for parts that are gone and the client area
    // would exceed 800 by 600.
    plat::SetWindowStyle(window.GetHandle(), plat::kWsPopup);
    plat::SetMenu(window.GetHandle(), std::nullopt);
    window.SetClientSize(800, 600);
    EXPECT_EQ(plat::GetClientRect(window.GetHandle()), (plat::Rect{0, 0, 800, 600}));
}

// A hand-edited profile may ask for any int; the frame arithmetic must not overflow on the way.
TEST_F(Win32WindowTest, ClientSizesBeyondAnyDesktopAreHeldToItsLargestWindow)
{
    const int huge = std::numeric_limits<int>::max();
    const int tiny = std::numeric_limits<int>::min();
    // The pairs put both extremes on both axes. Adding a frame to the largest int, or working with
    // the smallest one, is where signed arithmetic could overflow, which is undefined behaviour in
    // C++.
    for (plat::Point asked : {plat::Point{huge, huge}, plat::Point{huge, tiny}, plat::Point{tiny, huge}})
    {
        SCOPED_TRACE(testing::Message() << asked.x << "x" << asked.y);
        Win32_Window window;
        Win32_Window::WindowDesc desc = Desc("Glimra", asked.x, asked.y, kMainStyle);
        desc.menu = MainMenu();
        desc.sizeLimitsOn = true;
        // The same extremes go in as size limits, so the limit handling has to cope with them too
        // and not just the requested size.
        desc.minClientWidth = desc.maxClientWidth = asked.x;
        desc.minClientHeight = desc.maxClientHeight = asked.y;
        ASSERT_TRUE(window.Create(desc));
        // Creation and a later resize are two routes to the frame arithmetic, so the same size is
        // asked for again once the window exists.
        window.SetClientSize(asked.x, asked.y);
        const plat::Rect outer = window.GetWindowRect();
        for (int side : {window.GetClientWidth(), window.GetClientHeight()})
        {
            EXPECT_GE(side, 0);
            EXPECT_LE(side, plat::kLargestTrackSize);
        }
        // The width is held to one of two exact ends: the largest int becomes kLargestTrackSize
        // and the smallest becomes 0. For the height the loop above demands no more than the
        // range.
        EXPECT_EQ(window.GetClientWidth(), asked.x == huge ? plat::kLargestTrackSize : 0);
        // Even at a client width of 0 the frame has some width, so the outer rectangle must be
        // wider. A wrapped sum would show up here as a negative or too small width.
        EXPECT_GT(outer.Width(), window.GetClientWidth());
    }
}

TEST_F(Win32WindowTest, ApplySizeLimitsClampsEachSideIntoItsRange)
{
    struct Case
    {
        plat::Point client;
        plat::Point expected;
        bool resized;
    };
    const int minimum[2] = {300, 200};
    const int maximum[2] = {800, 600};
    // The sides are clamped separately. For 200 by 300 the width rises to the minimum of 300 and
    // the height stays, while for 500 by 100 the width stays and the height rises to 200.
    const Case cases[] = {
        {{200, 300}, {300, 300}, true}, // width below: the height in range is kept
        {{900, 700}, {800, 600}, true},  {{500, 100}, {500, 200}, true},
        {{400, 300}, {400, 300}, false}, {{300, 600}, {300, 600}, false}, // the bounds themselves are inside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.client.x << "x" << c.client.y);
        ProbeWindow window;
        // The window is created without limits, which lets it start outside the range that is set
        // afterwards.
        ASSERT_TRUE(window.Create(Desc("Limited", c.client.x, c.client.y)));
        window.sizes.clear();
        // Setting limits also switches them on and applies them at once, so a window outside the
        // range is resized during this call and one inside it gets no size message.
        window.SetSizeLimits(minimum, maximum);
        EXPECT_TRUE(window.GetDesc().sizeLimitsOn);
        EXPECT_EQ((plat::Point{window.GetClientWidth(), window.GetClientHeight()}), c.expected);
        EXPECT_EQ(plat::GetClientRect(window.GetHandle()), (plat::Rect{0, 0, c.expected.x, c.expected.y}));
        EXPECT_EQ(!window.sizes.empty(), c.resized);

        // Dragging now stays inside the limits too.
        Resize(window, 100, 1000);
        // The request of 100 by 1000 breaks both limits in opposite directions: the width rises to
        // the minimum of 300 and the height falls to the maximum of 600.
        EXPECT_EQ((plat::Point{window.GetClientWidth(), window.GetClientHeight()}), (plat::Point{300, 600}));
    }
}

TEST_F(Win32WindowTest, ClosingAQuitOnDestroyWindowEndsThePumpOtherwiseItGoesOn)
{
    for (bool quitOnDestroy : {false, true})
    {
        SCOPED_TRACE(quitOnDestroy ? "quit on destroy" : "plain window");
        // A quit or other message left in the queue would change what the first pump returns, so
        // each pass begins with an empty queue.
        plat::ClearMessageQueue();
        Win32_Window closing;
        // This window does not ask to quit when destroyed. If it closes, that is the effect of the
        // quit on all windows and not of its own settings.
        Win32_Window bystander;
        Win32_Window::WindowDesc desc = Desc("Closing", 300, 200);
        desc.quitOnDestroy = quitOnDestroy;
        ASSERT_TRUE(closing.Create(desc));
        ASSERT_TRUE(bystander.Create(Desc("Bystander", 300, 200)));
        EXPECT_TRUE(Win32_Window::PumpMessages()) << "an empty queue returns at once";

        plat::InjectSystemEvent({plat::SystemEvent::Kind::CloseRequest, closing.GetHandle()});
        // The return value tells the caller whether to keep running: true after a plain window has
        // closed, false once the quit has been met.
        EXPECT_EQ(Win32_Window::PumpMessages(), !quitOnDestroy);
        EXPECT_FALSE(closing.HasNativeWindow());
        // The quit takes every window with it; a plain close leaves the others open.
        EXPECT_EQ(bystander.HasNativeWindow(), !quitOnDestroy);
        EXPECT_EQ(plat::IsWindowClassRegistered("Bystander"), !quitOnDestroy);

        // Closed by the default procedure, the window still opens again under its own class name.
        plat::ClearMessageQueue();
        EXPECT_TRUE(closing.Create(desc));
        closing.Destroy();
        EXPECT_FALSE(plat::IsWindowClassRegistered("Closing"));
    }
}

TEST_F(Win32WindowTest, PumpDispatchesEveryQueuedMessageToItsWindowsMap)
{
    // The handlers capture nothing, so they reach the test through a static. It is reset at the
    // start because a static keeps its value when the test is repeated in the same process.
    static int calls = 0;
    calls = 0;
    Win32_Window window;
    window.SetMessageHandler(plat::kMsgUser,
                             [](Win32_Window*, plat::WParam wp, plat::LParam) -> plat::LResult
                             {
                                 // The parameters are added up instead of counting calls. The
                                 // posted values 1, 2 and 3 give 6, so a lost or repeated message
                                 // would change the sum.
                                 calls += static_cast<int>(wp);
                                 return 0;
                             });
    ASSERT_TRUE(window.Create(Desc("Probe", 300, 200)));
    for (int i = 1; i <= 3; ++i)
        plat::PostMessage(window.GetHandle(), plat::kMsgUser, static_cast<plat::WParam>(i), 0);
    EXPECT_TRUE(Win32_Window::PumpMessages());
    EXPECT_EQ(calls, 6);
    plat::Message left;
    EXPECT_FALSE(plat::PeekMessage(left, plat::PeekMode::NoRemove)) << "the queue is drained";

    // A handler entered again replaces the earlier one; removing it sends the message to the default.
    window.SetMessageHandler(plat::kMsgUser,
                             [](Win32_Window*, plat::WParam, plat::LParam) -> plat::LResult
                             {
                                 calls = -1;
                                 return 7;
                             });
    // SendMessage hands back the result of the handler, so 7 proves that the new one ran and its
    // answer was not replaced.
    EXPECT_EQ(plat::SendMessage(window.GetHandle(), plat::kMsgUser, 0, 0), 7);
    window.SetMessageHandler(plat::kMsgUser, nullptr);
    // Cleared because the replaced handler left -1 behind. After the removal a 0 shows that
    // neither handler ran, and the result of 0 comes from the default procedure.
    calls = 0;
    EXPECT_EQ(plat::SendMessage(window.GetHandle(), plat::kMsgUser, 0, 0), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(Win32WindowTest, DestroyAllWindowsClosesEveryNativeWindowChildrenWithTheirParents)
{
    Win32_Window parent;
    Win32_Window child;
    // This object is never created. It shows that the registry lists objects, with or without a
    // native window.
    Win32_Window closed;
    ASSERT_TRUE(parent.Create(Desc("Parent", 400, 300)));
    Win32_Window::WindowDesc childDesc = Desc("Child", 100, 50, plat::kWsChild | plat::kWsVisible);
    childDesc.x = childDesc.y = 10;
    ASSERT_TRUE(child.Create(childDesc, &parent));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetChildren().count(&child), 1u);
    EXPECT_EQ(plat::GetParent(child.GetHandle()), parent.GetHandle());
    // A child window has no menu, and Win32 uses that slot for a child id. Here the id is the
    // address of the object, which keeps it unique among living siblings.
    EXPECT_EQ(plat::GetChildId(child.GetHandle()), reinterpret_cast<std::intptr_t>(&child));

    EXPECT_EQ(Win32_Window::Registry().count(&closed), 1u);
    // Closing the parent takes the child with it, so the walk over all windows must cope with one
    // that has gone before its turn.
    Win32_Window::DestroyAllWindows();
    EXPECT_FALSE(parent.HasNativeWindow());
    EXPECT_FALSE(child.HasNativeWindow());
    // Both ends of the link are cleared. If one side kept its pointer, it would dangle as soon as
    // the other object died.
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_FALSE(plat::IsWindowClassRegistered("Parent"));
    EXPECT_TRUE(plat::GetTopLevelWindows().empty());

    // Objects stay registered until they die.
    {
        Win32_Window shortLived;
        EXPECT_EQ(Win32_Window::Registry().count(&shortLived), 1u);
        ASSERT_TRUE(shortLived.Create(Desc("ShortLived", 100, 100)));
    }
    EXPECT_FALSE(plat::IsWindowClassRegistered("ShortLived")) << "dying destroys the native window";
    EXPECT_TRUE(plat::GetTopLevelWindows().empty());
}

TEST_F(Win32WindowTest, DisplaySwitchGuardOutlastsTheSwitchUntilTheDesktopHasAnswered)
{
    FakeClock clock;
    // The clock is declared before the window and so is destroyed after it, which keeps the
    // installed pointer valid for as long as the window lives.
    plat::SetClock(&clock);
    static bool toggled = false;
    toggled = false;
    Win32_Window window;
    // What the main window's size handler does with a maximise, honouring the guard.
    window.SetMessageHandler(plat::kMsgSize,
                             [](Win32_Window* w, plat::WParam wp, plat::LParam) -> plat::LResult
                             {
                                 if (wp == plat::kSizeMaximized && !w->IsDisplaySwitching())
                                     toggled = true;
                                 return 0;
                             });
    ASSERT_TRUE(window.Create(Desc("Glimra", 640, 480)));
    // Each maximise is followed by a restore, so the next call starts from a normal window and its
    // maximise is a real change.
    auto maximiseAndRestore = [&]
    {
        plat::InjectSystemEvent({plat::SystemEvent::Kind::Maximized, window.GetHandle()});
        plat::InjectSystemEvent({plat::SystemEvent::Kind::Restored, window.GetHandle()});
    };

    window.BeginDisplaySwitch();
    maximiseAndRestore();
    // Ending the switch does not lower the guard; it begins the settling time, during which late
    // answers from the desktop still count as part of the switch.
    window.EndDisplaySwitch();
    EXPECT_TRUE(window.IsDisplaySwitching());
    // Only 100 ms have passed, which is within the settling time, so this pump has to leave the
    // guard up.
    clock.ms += 100;
    EXPECT_TRUE(Win32_Window::PumpMessages());
    maximiseAndRestore(); // the window manager's late answer
    EXPECT_FALSE(toggled);

    clock.ms += Win32_Window::kDisplaySwitchSettleMs; // across the 32-bit wrap
    EXPECT_TRUE(window.IsDisplaySwitching()) << "only a pump lowers the guard";
    // The time since EndDisplaySwitch is now the settling time plus 100 ms, so this pump may lower
    // the guard. Comparing plain clock values would go wrong here, because the counter has wrapped
    // and is smaller than at the start.
    EXPECT_TRUE(Win32_Window::PumpMessages());
    EXPECT_FALSE(window.IsDisplaySwitching());
    maximiseAndRestore();
    EXPECT_TRUE(toggled) << "a maximise after the switch is the player's";
}

// The same client size with the SDL back end: the SDL window is the client area.
class Win32WindowSdlTest : public test::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the SDL checks do not
        // run without the offscreen driver.
        ASSERT_TRUE(plat::InitWindowSystem(plat::VideoBackend::Offscreen)) << SDL_GetError();
    }
};

TEST_F(Win32WindowSdlTest, SetClientSizeGivesExactlyThatSdlWindowSize)
{
    Win32_Window window;
    Win32_Window::WindowDesc desc = Desc("Glimra", 640, 480, kMainStyle);
    desc.menu = MainMenu();
    desc.quitOnDestroy = true;
    ASSERT_TRUE(window.Create(desc));
    SDL_Window* sdl = plat::sdl::GetSdlWindow(window.GetHandle());
    ASSERT_NE(sdl, nullptr);
    // The events caused by creation are handled first, so they cannot be mistaken for the answer
    // to the resize below.
    EXPECT_TRUE(Win32_Window::PumpMessages());

    window.SetClientSize(400, 300);
    // SDL reports a resize through its event queue. Pumping lets that report reach the object,
    // whose size must still be 400 by 300 afterwards.
    EXPECT_TRUE(Win32_Window::PumpMessages());
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(window.GetClientWidth(), 400);
    EXPECT_EQ(window.GetClientHeight(), 300);
    EXPECT_EQ(window.GetWindowRect().left, 100);
    EXPECT_EQ(window.GetWindowRect().top, 100);

    // The desktop's quit request closes the main window, which ends the pump for good.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error, so nothing but 1 lets the test go on.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(Win32_Window::PumpMessages());
    EXPECT_FALSE(window.HasNativeWindow());
}

} // namespace
