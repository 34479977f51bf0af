/*
 * Checks how messages reach a window: posted ones wait in a queue until they are read, sent ones
 * reach the procedure at once, and injected system events turn into either. The tests create
 * windows through the fixture, inject or post, and then read the queue by hand or let Pump() empty
 * it. Pump() returns false once the quit message is read. What the window procedure saw is looked
 * up in Log() and Only(), which also hold the messages of creation unless a test clears them
 * first.
 */
#include <gtest/gtest.h>

#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"
#include "Support/WindowFixture.h"

using namespace plat;
using namespace test;

namespace
{

// Leaves out kWsVisible; the keyboard tests add it.
constexpr std::uint32_t kMainStyle = kWsCaption | kWsSysMenu | kWsMinimizeBox | kWsMaximizeBox;

class MessageQueueTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        AddClass("Glimra");
    }
};

// The quit is posted between two messages but must be read last, so nothing already posted or
// posted after it is lost.
TEST_F(MessageQueueTest, PostedMessagesComeInOrderThenTheQuit)
{
    WindowHandle w = MakeWindow("Glimra", kMainStyle, {0, 0, 100, 100});
    ASSERT_TRUE(PostMessage(w, kMsgUser, 1, 10));
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessage(w, kMsgUser, 2, 20));
    // No window has this handle, so the post is refused and leaves nothing in the queue.
    EXPECT_FALSE(PostMessage(static_cast<WindowHandle>(999), kMsgUser, 0, 0));

    Message m;
    ASSERT_TRUE(PeekMessage(m, PeekMode::NoRemove));
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(PeekMessage(m, PeekMode::NoRemove)) << "peeking without removal leaves it there";
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_EQ(GetMessage(m), 1);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.lParam, 10);
    ASSERT_EQ(GetMessage(m), 1);
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(PeekMessage(m, PeekMode::NoRemove));
    EXPECT_EQ(m.message, kMsgQuit);
    // 0 marks the quit and ends a message loop; the exit code 7 comes in wParam.
    ASSERT_EQ(GetMessage(m), 0);
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_EQ(m.wParam, 7u);
    // Nothing else can arrive in the headless back end: reading does not hang.
    EXPECT_EQ(GetMessage(m), -1);
    EXPECT_FALSE(PeekMessage(m, PeekMode::Remove));
}

TEST_F(MessageQueueTest, SendReachesTheProcedureAtOnceAndDispatchDeliversPosted)
{
    WindowHandle w = MakeWindow("Glimra", kMainStyle, {0, 0, 100, 100});
    Log().clear();
    // Nothing is pumped before the next check, so the message must have come straight to the
    // procedure.
    SendMessage(w, kMsgUser + 1, 3, 4);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, kMsgUser + 1);
    PostMessage(w, kMsgUser + 2, 0, 0);
    PostMessage(WindowHandle::None, kMsgUser + 3, 0, 0); // a thread message: nobody to dispatch to
    // Three posts and sends, but only two entries in the log: the thread message is taken out
    // without reaching a procedure.
    EXPECT_TRUE(Pump());
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1].message, kMsgUser + 2);
    EXPECT_EQ(SendMessage(static_cast<WindowHandle>(999), kMsgUser, 0, 0), 0);
}

TEST_F(MessageQueueTest, ClosingTheQuitOnDestroyWindowEndsThePumpAnOrdinaryWindowDoesNot)
{
    WindowHandle other = MakeWindow("Glimra", kWsOverlappedWindow, {0, 0, 100, 100});
    PostMessage(other, kMsgClose, 0, 0);
    EXPECT_TRUE(Pump()) << "a window without quit-on-destroy closes quietly";
    EXPECT_FALSE(IsWindow(other));

    // From here on the destruction of a window posts the quit that makes Pump() return false.
    Behave().quitOnNcDestroy = true;
    WindowHandle main = MakeWindow("Glimra", kMainStyle, {0, 0, 100, 100});
    InjectSystemEvent({SystemEvent::Kind::CloseRequest, main});
    EXPECT_FALSE(Pump());
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(MessageQueueTest, DesktopQuitIsACloseOfTheMainWindow)
{
    Behave().quitOnNcDestroy = true;
    WindowHandle main = MakeWindow("Glimra", kMainStyle, {0, 0, 100, 100});
    Behave().quitOnNcDestroy = false;
    // A second top-level window, so that the close can be seen to go to the first one and not to
    // the latest.
    WindowHandle second = MakeWindow("Glimra", kWsOverlappedWindow, {0, 0, 100, 100});
    ASSERT_EQ(GetMainWindow(), main);
    Log().clear();
    // The event names no window; the queue addresses the close to the main one.
    InjectSystemEvent({SystemEvent::Kind::QuitRequest});
    Message m;
    ASSERT_TRUE(PeekMessage(m, PeekMode::NoRemove));
    EXPECT_EQ(m.window, main);
    EXPECT_EQ(m.message, kMsgClose);
    // Set again just before the pump, so that destroying the main window ends it. The second
    // window has to survive.
    Behave().quitOnNcDestroy = true;
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(IsWindow(second));
}

TEST_F(MessageQueueTest, AltEnterHeldDownIsOneSystemKeyDown)
{
    WindowHandle main = MakeWindow("Glimra", kMainStyle | kWsVisible, {0, 0, 100, 100});
    Log().clear();
    // No window is named here either, and the key must arrive at the main window.
    SystemEvent press{SystemEvent::Kind::SysKeyDown, WindowHandle::None, static_cast<int>(kVkReturn), 0x1C};
    press.altDown = true;
    InjectSystemEvent(press);
    SystemEvent repeat = press;
    repeat.repeat = true;
    // Auto-repeat while the keys are held: the five repeats must add no further key-down.
    for (int i = 0; i < 5; ++i)
        InjectSystemEvent(repeat);
    EXPECT_TRUE(Pump());
    std::vector<Seen> keys = Only(kMsgSysKeyDown);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].window, main);
    EXPECT_EQ(keys[0].wParam, kVkReturn);
    // The low word counts repeats, the next eight bits hold the scan code, and the flags above
    // tell that Alt was down and the key was not down before.
    EXPECT_EQ(keys[0].lParam & 0xFFFF, 1);
    EXPECT_EQ((keys[0].lParam >> 16) & 0xFF, 0x1C);
    EXPECT_TRUE(keys[0].lParam & kKeyAltDownBit);
    EXPECT_FALSE(keys[0].lParam & kKeyWasDownBit);
}

TEST_F(MessageQueueTest, AltF4ThroughTheDefaultProcedureClosesTheWindow)
{
    Behave().quitOnNcDestroy = true;
    MakeWindow("Glimra", kMainStyle | kWsVisible, {0, 0, 100, 100});
    SystemEvent f4{SystemEvent::Kind::SysKeyDown, WindowHandle::None, static_cast<int>(kVkF4), 0x3E};
    f4.altDown = true;
    // The key goes through the whole chain: the default procedure turns it into a close, the close
    // destroys the window, and that posts the quit.
    InjectSystemEvent(f4);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(Only(kMsgClose).size(), 1u);
}

TEST_F(MessageQueueTest, DesktopMovesAndResizesBecomeMessagesOnlyWhenSomethingChanged)
{
    WindowHandle w = MakeWindow("Glimra", kWsOverlappedWindow, {100, 100, 500, 400});
    Log().clear();
    // Feeds the window its own position and, below, its own client size of 400 by 300, so neither
    // event changes anything.
    Point origin = ClientOrigin(w);
    InjectSystemEvent({SystemEvent::Kind::Moved, w, origin.x, origin.y});
    InjectSystemEvent({SystemEvent::Kind::Resized, w, 400, 300});
    EXPECT_TRUE(Only(kMsgMove).empty() && Only(kMsgSize).empty())
        << "an echo of what the window is sends nothing";

    InjectSystemEvent({SystemEvent::Kind::Moved, w, 250, 260});
    InjectSystemEvent({SystemEvent::Kind::Resized, w, 640, 480});
    InjectSystemEvent({SystemEvent::Kind::Maximized, w});
    // Already maximized, so this one adds no size message: two remain, one from the resize and one
    // from the first Maximized.
    InjectSystemEvent({SystemEvent::Kind::Maximized, w});
    InjectSystemEvent({SystemEvent::Kind::DisplayChange, WindowHandle::None, 1280, 1024, 32});
    // Without any pumping the messages are already in the log, so these events are sent and not
    // queued.
    ASSERT_EQ(Only(kMsgMove).size(), 1u);
    EXPECT_EQ(Only(kMsgMove)[0].lParam, MakeLParam(250, 260));
    EXPECT_EQ(ClientOrigin(w), (Point{250, 260}));
    std::vector<Seen> sizes = Only(kMsgSize);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].lParam, MakeLParam(640, 480));
    EXPECT_EQ(sizes[1].wParam, kSizeMaximized);
    // Maximized brings no size with it, so the client area keeps that of the last resize.
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 640, 480}));
    ASSERT_EQ(Only(kMsgDisplayChange).size(), 1u);
    // The colour depth goes into wParam, the new screen size into lParam.
    EXPECT_EQ(Only(kMsgDisplayChange)[0].wParam, 32u);
    EXPECT_EQ(Only(kMsgDisplayChange)[0].lParam, MakeLParam(1280, 1024));
}

TEST_F(MessageQueueTest, ParameterPackingKeepsSignedPositions)
{
    // In 16 bits -5 is 0xFFFB. Its sign must not spill into the upper half, where 300 is kept, and
    // LoSigned has to extend it again, or a window left of the screen would seem to be at 65531.
    LParam l = MakeLParam(-5, 300);
    EXPECT_EQ(LoSigned(l), -5);
    EXPECT_EQ(HiSigned(l), 300);
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(MakeLParam(640, 480))), 640);
    EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(MakeLParam(640, 480))), 480);
}

} // namespace
