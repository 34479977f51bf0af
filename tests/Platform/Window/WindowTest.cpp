/*
 * Checks the window layer through the messages that windows receive: a test makes windows, calls
 * the layer and reads what the recording procedure logged. Messages for creation, sizing,
 * activation and destruction are in the log as soon as the call returns, while posted ones, such
 * as menu commands, wait for Pump. The log and the procedure's behaviour are shared state, so a
 * test that counts messages clears the log after its set-up, because creation alone already logs a
 * size and a move. Changes that come from the desktop are injected as system events.
 */
#include <gtest/gtest.h>

#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"
#include "Support/WindowFixture.h"

using namespace plat;
using namespace test;

namespace
{

constexpr std::uint32_t kMainStyle = kWsCaption | kWsSysMenu | kWsMinimizeBox | kWsMaximizeBox;

// The first number in each entry is its command id. Popups have 0 and only their items carry real
// ids, which the menu test relies on when it looks up 0 and finds nothing.
Menu MainMenu()
{
    Menu menu;
    menu.popups.push_back({0, "File", {{40001, "Exit", {}}}});
    menu.popups.push_back({0, "&Window", {{40002, "&Open Window Mgr", {}}}});
    return menu;
}

class WindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // One class has a menu and the other has none. Windows of the first are made with the menu
        // flag set, so that the frame is computed with room for the bar and the client area comes
        // out as asked.
        ASSERT_NO_FATAL_FAILURE(AddClass("Glimra", &RecordingProc, MainMenu()));
        AddClass("Log Window0");
    }
};

TEST_F(WindowTest, ClassNamesAreRegisteredOnceUntilUnregistered)
{
    // Four refusals: a name already taken, the same name in other case, an empty name and a
    // missing procedure.
    EXPECT_FALSE(RegisterWindowClass({"Glimra", 0, &RecordingProc, {}}));
    EXPECT_FALSE(RegisterWindowClass({"GLIMRA", 0, &RecordingProc, {}})) << "class names ignore case";
    EXPECT_FALSE(RegisterWindowClass({"", 0, &RecordingProc, {}}));
    EXPECT_FALSE(RegisterWindowClass({"NoProc", 0, nullptr, {}}));

    WindowHandle w = MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 300, 200});
    ASSERT_NE(w, WindowHandle::None);
    EXPECT_FALSE(UnregisterWindowClass("Log Window0")) << "a live window still uses the class";
    // The refused unregistering must have left the class in place, so registering its name again
    // still fails.
    EXPECT_FALSE(RegisterWindowClass({"Log Window0", 0, &RecordingProc, {}}));
    ASSERT_TRUE(DestroyWindow(w));
    // Unregistering ignores case too. It works only once the last window of the class is gone, and
    // afterwards the name is free again.
    EXPECT_TRUE(UnregisterWindowClass("log window0"));
    EXPECT_FALSE(UnregisterWindowClass("Log Window0"));
    EXPECT_TRUE(RegisterWindowClass({"Log Window0", 0, &RecordingProc, {}}));

    CreateParams unknown;
    unknown.className = "NeverRegistered";
    EXPECT_EQ(CreateWindow(unknown), WindowHandle::None);
}

TEST_F(WindowTest, CreationSendsItsMessagesAndEarlyOnesReachTheDefaultProcedure)
{
    WindowHandle w = MakeWindow("Glimra", kMainStyle, {0, 0, 640, 480}, true);
    ASSERT_NE(w, WindowHandle::None);
    std::vector<std::uint32_t> order = MessagesOf(w);
    // Only the first five messages are fixed; more may follow them.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(order.begin(), order.begin() + 5),
              (std::vector<std::uint32_t>{kMsgGetMinMaxInfo, kMsgNcCreate, kMsgCreate, kMsgSize, kMsgMove}));
    // The min-max query comes before the object is known: the class procedure got it and passed it on.
    EXPECT_FALSE(Log()[0].hadUserData);
    // Entry 2 is the create message. The non-client create before it brought the object, so from
    // here on the user data is set.
    EXPECT_TRUE(Log()[2].hadUserData);
    EXPECT_EQ(GetWindowUserData(w), &g_object);
    // The first size message is the one sent by creation. It carries the client size, width in the
    // low word and height in the high word, not the outer size passed to CreateWindow.
    const Seen size = Only(kMsgSize).front();
    EXPECT_EQ(size.wParam, kSizeRestored);
    EXPECT_EQ(LoWord(size.lParam), 640);
    EXPECT_EQ(HiWord(size.lParam), 480);
    EXPECT_TRUE(HasMenu(w));
    EXPECT_EQ(GetMainWindow(), w);
    EXPECT_EQ(GetWindowClassName(w), "Glimra");
    EXPECT_EQ(GetWindowTitle(w), "Glimra");
}

TEST_F(WindowTest, ProcedureCanRefuseCreation)
{
    // Zero from the non-client create stops creation early: the create message is never sent, yet
    // the window still gets its final non-client destroy.
    Behave().ncCreateResult = 0;
    EXPECT_EQ(MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 100, 100}), WindowHandle::None);
    EXPECT_EQ(Only(kMsgNcDestroy).size(), 1u);
    EXPECT_TRUE(Only(kMsgCreate).empty());

    Log().clear();
    // Without this reset the first refusal would still apply, and the create message tested next
    // would not be reached.
    Behave() = {};
    // Refusing at this later step, with -1, takes the window through both destroy messages, once
    // each.
    Behave().createResult = -1;
    EXPECT_EQ(MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 100, 100}), WindowHandle::None);
    EXPECT_EQ(Only(kMsgDestroy).size(), 1u);
    EXPECT_EQ(Only(kMsgNcDestroy).size(), 1u);
    EXPECT_TRUE(UnregisterWindowClass("Log Window0")) << "the refused window must not hold its class";
    ASSERT_TRUE(RegisterWindowClass({"Log Window0", 3, &RecordingProc, {}}));
}

// One kind of frame to try. The text labels a failure, and the menu flag also picks the window
// class, since only one of the two has a menu.
struct ClientCase
{
    const char* what;
    std::uint32_t style;
    bool menu;
};

TEST_F(WindowTest, AskedClientSizeIsTheClientSizeForEveryFrame)
{
    const ClientCase cases[] = {
        {"main window with menu", kMainStyle, true},
        {"sizing window", kWsOverlappedWindow, false},
        {"popup without frame", kWsPopup, false},
        {"thin border", kWsPopup | kWsBorder, false},
    };
    for (const ClientCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The client area starts at 640 by 480, so the later 400 by 300 is a real change and must
        // log a size message.
        WindowHandle w = MakeWindow(c.menu ? "Glimra" : "Log Window0", c.style, {100, 100, 740, 580}, c.menu);
        ASSERT_NE(w, WindowHandle::None);
        Log().clear();
        Rect r{0, 0, 400, 300};
        // Only the width and height of the adjusted rectangle are used. Its corner has moved up
        // and left by the frame, and is replaced by the window's present corner.
        AdjustWindowRect(r, c.style, HasMenu(w), GetWindowExStyle(w));
        Rect before = GetWindowRect(w);
        // The outer corner stays and the frame keeps its thickness, so the client origin stays
        // too: one size message and no move message.
        ASSERT_TRUE(SetWindowPos(w, before.left, before.top, r.Width(), r.Height(), kSwpNoZOrder));
        EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 400, 300}));
        EXPECT_EQ(GetWindowRect(w),
                  (Rect{before.left, before.top, before.left + r.Width(), before.top + r.Height()}));
        ASSERT_EQ(Only(kMsgSize).size(), 1u);
        EXPECT_EQ(Only(kMsgSize)[0].lParam, MakeLParam(400, 300));
        EXPECT_TRUE(Only(kMsgMove).empty()) << "the client area did not move";
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, ScrollBarsTakeClientSpaceButNotAdjustedFrame)
{
    std::uint32_t style = kWsChild | kWsVScroll | kWsHScroll;
    WindowHandle parent = MakeWindow("Log Window0", kWsOverlappedWindow, {50, 60, 450, 360});
    CreateParams p;
    p.className = "Log Window0";
    p.style = style;
    p.exStyle = kWsExClientEdge;
    p.parent = parent;
    p.x = 10;
    p.y = 20;
    // The outer size is built by hand from the wanted 200 by 100: an edge on both sides plus one
    // scroll bar in each direction. If the bars were not taken out of the client area, it would
    // come out larger than that.
    p.width = 200 + 2 * GetSystemMetric(SystemMetric::ClientEdgeWidth) +
              GetSystemMetric(SystemMetric::VScrollBarWidth);
    p.height = 100 + 2 * GetSystemMetric(SystemMetric::ClientEdgeWidth) +
               GetSystemMetric(SystemMetric::HScrollBarHeight);
    p.childId = 7;
    p.createParam = &g_object;
    WindowHandle child = CreateWindow(p);
    ASSERT_NE(child, WindowHandle::None);
    EXPECT_EQ(GetClientRect(child), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetChildId(child), 7);
    EXPECT_EQ(GetChildren(parent), std::vector<WindowHandle>{child});
    // A child's rectangle is kept in its parent's client coordinates and reported in screen ones.
    Point origin = ClientOrigin(parent);
    // The child was placed at (10, 20) from the parent's client corner, not from its outer corner,
    // so the parent's frame must not be counted twice.
    EXPECT_EQ(GetWindowRect(child).left, origin.x + 10);
    EXPECT_EQ(GetWindowRect(child).top, origin.y + 20);
}

TEST_F(WindowTest, SizeLimitsAreKeptAndCarriedByTheMinMaxMessage)
{
    Rect fixed{0, 0, 400, 300};
    // Track sizes are outer sizes, so the wanted client size is grown by the frame and menu before
    // it serves as a limit.
    AdjustWindowRect(fixed, kMainStyle, true, 0);
    Behave().limitsOn = true;
    Behave().minTrack = {fixed.Width(), fixed.Height()};
    Behave().maxTrack = {fixed.Width(), fixed.Height()};
    WindowHandle w = MakeWindow("Glimra", kMainStyle, {0, 0, 400, 300}, true);
    ASSERT_NE(w, WindowHandle::None);
    // The two zeros are no position: kSwpNoMove makes the call ignore them and change the size
    // only.
    SetWindowPos(w, 0, 0, 1000, 800, kSwpNoMove);
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 400, 300})) << "minimum = maximum: the size cannot change";
    MinMaxInfo kept = GetWindowSizeLimits(w);
    EXPECT_EQ(kept.minTrackSize, (Point{fixed.Width(), fixed.Height()}));
    EXPECT_EQ(kept.maxTrackSize, kept.minTrackSize);

    // A procedure that leaves the message alone still sees (and keeps) the window's limits.
    Behave().limitsOn = false;
    Log().clear();
    SetWindowPos(w, 0, 0, 10, 10, kSwpNoMove);
    ASSERT_FALSE(Only(kMsgGetMinMaxInfo).empty());
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 400, 300}));

    // The desktop resizing the window is held to the limits too.
    InjectSystemEvent({SystemEvent::Kind::Resized, w, 900, 700});
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 400, 300}));

    // Maximising still tells the window so, without growing it.
    Log().clear();
    ShowWindow(w, kSwMaximize);
    std::vector<Seen> sizes = Only(kMsgSize);
    // The size is the same as before, so this message is sent for the change of state alone.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, kSizeMaximized);
    EXPECT_EQ(sizes[0].lParam, MakeLParam(400, 300));
    EXPECT_EQ(GetShowState(w), ShowState::Maximized);

    // Setting limits directly replaces the kept ones. The next call is refused because its minimum
    // width, 300, exceeds its maximum, 200, and it must leave the first pair in force: 50 by 50
    // then becomes 100 by 100, measured on the outer rectangle.
    ASSERT_TRUE(SetWindowSizeLimits(w, {100, 100}, {2000, 2000}));
    EXPECT_FALSE(SetWindowSizeLimits(w, {300, 100}, {200, 2000}));
    Log().clear();
    SetWindowPos(w, 0, 0, 50, 50, kSwpNoMove);
    EXPECT_EQ(GetWindowRect(w).Width(), 100);
    EXPECT_EQ(GetWindowRect(w).Height(), 100);
}

TEST_F(WindowTest, MinimiseMaximiseAndRestoreReportTheirKinds)
{
    // This client rectangle is 320 by 240, the size both restores must bring back.
    WindowHandle w = MakeWindow("Log Window0", kWsOverlappedWindow | kWsVisible, {10, 10, 330, 250});
    Log().clear();
    ShowWindow(w, kSwMinimize);
    ShowWindow(w, kSwRestore);
    ShowWindow(w, kSwMaximize);
    ShowWindow(w, kSwRestore);
    std::vector<Seen> sizes = Only(kMsgSize);
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0].wParam, kSizeMinimized);
    EXPECT_EQ(sizes[1].wParam, kSizeRestored);
    EXPECT_EQ(sizes[1].lParam, MakeLParam(320, 240));
    EXPECT_EQ(sizes[2].wParam, kSizeMaximized);
    // Only the width is compared with the screen here.
    EXPECT_EQ(LoWord(sizes[2].lParam), GetSystemMetric(SystemMetric::ScreenWidth));
    EXPECT_EQ(sizes[3].wParam, kSizeRestored);
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 320, 240}));
}

TEST_F(WindowTest, ShownWindowsStartActiveAndFocusEventsToggleActivation)
{
    WindowHandle a = MakeWindow("Glimra", kMainStyle | kWsVisible, {0, 0, 200, 100}, true);
    EXPECT_EQ(GetActiveWindow(), a);
    // Being shown is enough to activate a window, and it is told so once.
    ASSERT_EQ(Only(kMsgActivate).size(), 1u);
    EXPECT_EQ(LoWord(Only(kMsgActivate)[0].wParam), kActivateActive);

    Log().clear();
    WindowHandle b = MakeWindow("Log Window0", kWsOverlappedWindow | kWsVisible, {0, 0, 200, 100});
    std::vector<Seen> acts = Only(kMsgActivate);
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].window, a) << "the window losing activation hears it first";
    EXPECT_EQ(LoWord(acts[0].wParam), kActivateInactive);
    EXPECT_EQ(acts[1].window, b);
    // The activation message names the window on the other side of the change, here the one that
    // just lost it.
    EXPECT_EQ(acts[1].lParam, static_cast<LParam>(a));

    Log().clear();
    // b is active at this point, so the focus call first deactivates b and then activates a.
    // Messages to b are filtered out below.
    ASSERT_TRUE(SetFocus(a));
    EXPECT_TRUE(IsWindowActive(a));
    EXPECT_EQ(GetFocus(), a);
    InjectSystemEvent({SystemEvent::Kind::FocusLost, a});
    // Losing the focus to the desktop leaves no window active; activation does not fall back to b.
    EXPECT_EQ(GetActiveWindow(), WindowHandle::None);
    InjectSystemEvent({SystemEvent::Kind::FocusLost, a});
    InjectSystemEvent({SystemEvent::Kind::FocusGained, a});
    InjectSystemEvent({SystemEvent::Kind::FocusGained, a});
    std::vector<std::uint32_t> kinds;
    for (const Seen& s : Only(kMsgActivate))
        if (s.window == a)
            kinds.push_back(LoWord(s.wParam));
    // b inactive, a active (SetFocus), a inactive, a active: repeated events change nothing.
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{kActivateActive, kActivateInactive, kActivateActive}));
}

TEST_F(WindowTest, DestroyingSendsDestroyParentFirstAndNcDestroyChildFirst)
{
    WindowHandle parent = MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 300, 200});
    CreateParams p;
    p.className = "Log Window0";
    p.style = kWsChild;
    p.parent = parent;
    p.width = 50;
    p.height = 50;
    p.createParam = &g_object;
    WindowHandle child = CreateWindow(p);
    ASSERT_NE(child, WindowHandle::None);
    // Left in the queue on purpose: it must vanish with its window instead of reaching a dead
    // handle.
    PostMessage(child, kMsgUser, 1, 2);
    Log().clear();
    // Only the parent is destroyed by hand. The first message goes down the tree while both
    // windows still exist, and the last one comes back up, so a parent outlives its children.
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<WindowHandle, std::uint32_t>> seen;
    for (const Seen& s : Log())
        if (s.message == kMsgDestroy || s.message == kMsgNcDestroy)
            seen.push_back({s.window, s.message});
    EXPECT_EQ(
        seen,
        (std::vector<std::pair<WindowHandle, std::uint32_t>>{
            {parent, kMsgDestroy}, {child, kMsgDestroy}, {child, kMsgNcDestroy}, {parent, kMsgNcDestroy}}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    Message m;
    EXPECT_FALSE(PeekMessage(m, PeekMode::NoRemove)) << "messages for destroyed windows are dropped";
    // Calls on a dead handle report failure and do nothing else.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_FALSE(SetWindowTitle(child, "gone"));

    WindowHandle again = MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 300, 200});
    EXPECT_NE(again, parent) << "handles are never reused";
}

TEST_F(WindowTest, MenuIsDataThatDeliversCommandsAndTakesFrameSpace)
{
    WindowHandle w = MakeWindow("Glimra", kMainStyle, {0, 0, 640, 480}, true);
    const Menu* menu = GetMenu(w);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->popups.size(), 2u);
    EXPECT_EQ(menu->popups[1].items[0].text, "&Open Window Mgr");
    ASSERT_NE(FindMenuItem(*menu, 40001), nullptr);
    EXPECT_EQ(FindMenuItem(*menu, 40001)->text, "Exit");
    EXPECT_EQ(FindMenuItem(*menu, 0), nullptr) << "popups carry no command";

    // The id is checked against the window's menu before anything is posted: 40002 is there and
    // 12345 is not, so exactly one command arrives after Pump.
    EXPECT_TRUE(PostMenuCommand(w, 40002));
    EXPECT_FALSE(PostMenuCommand(w, 12345));
    Log().clear();
    EXPECT_TRUE(Pump());
    std::vector<Seen> commands = Only(kMsgCommand);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LoWord(commands[0].wParam), 40002);
    // The high word and lParam are both zero for a command that comes from a menu.
    EXPECT_EQ(HiWord(commands[0].wParam), 0);
    EXPECT_EQ(commands[0].lParam, 0);

    Rect outer = GetWindowRect(w);
    // Taking the menu away keeps the outer rectangle, so its bar's height goes to the client area,
    // which was 480 high.
    ASSERT_TRUE(SetMenu(w, std::nullopt));
    EXPECT_FALSE(HasMenu(w));
    EXPECT_EQ(GetWindowRect(w), outer);
    EXPECT_EQ(GetClientRect(w).Height(), 480 + GetSystemMetric(SystemMetric::MenuBarHeight));
    // The same id was valid a moment ago; without a menu there is nothing to find it in.
    EXPECT_FALSE(PostMenuCommand(w, 40001));

    WindowHandle plain = MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 100, 100});
    EXPECT_FALSE(HasMenu(plain));
}

TEST_F(WindowTest, UserDataTitleAndStyleAreKept)
{
    WindowHandle w = MakeWindow("Log Window0", kWsOverlappedWindow, {0, 0, 100, 100});
    int other = 0;
    // The pointer is stored as it is, and may be replaced after creation.
    ASSERT_TRUE(SetWindowUserData(w, &other));
    EXPECT_EQ(GetWindowUserData(w), &other);
    ASSERT_TRUE(SetWindowTitle(w, "AI Log"));
    EXPECT_EQ(GetWindowTitle(w), "AI Log");
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(GetWindowStyle(w), kWsOverlappedWindow);
    ShowWindow(w, kSwShow);
    // Visibility is kept as a bit of the style: showing the window adds that bit and leaves the
    // others alone.
    EXPECT_EQ(GetWindowStyle(w), kWsOverlappedWindow | kWsVisible);

    // A new style reshapes the frame at the next placement, keeping the outer rectangle.
    ASSERT_TRUE(SetWindowStyle(w, kWsPopup));
    Rect outer = GetWindowRect(w);
    // The flags make the call ignore all four zeros, so it only recomputes the frame. The new
    // style has no border or caption, so the client area grows to the whole outer rectangle.
    SetWindowPos(w, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpFrameChanged);
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, outer.Width(), outer.Height()}));
}

} // namespace
