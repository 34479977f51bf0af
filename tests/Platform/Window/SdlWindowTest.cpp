// The SDL back end under SDL's offscreen driver (EGL, no X server).
#include <gtest/gtest.h>

#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/Window.h"
#include "Support/WindowFixture.h"

using namespace plat;
using namespace test;

namespace
{

constexpr std::uint32_t kMainStyle = kWsCaption | kWsSysMenu | kWsMinimizeBox | kWsMaximizeBox;

// Each test starts with one shown main window, its SDL window and an empty message log. Pushed
// events only wait in SDL's queue; they turn into window messages when a test calls Pump or
// PeekMessage, so a check made before that sees nothing.
class SdlWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(InitWindowSystem(VideoBackend::Offscreen)) << SDL_GetError();
        ASSERT_NO_FATAL_FAILURE(AddClass("Glimra"));
        main_ = MakeWindow("Glimra", kMainStyle | kWsVisible, {0, 0, 640, 480});
        ASSERT_NE(main_, WindowHandle::None);
        // Borrowed from the window layer: the fixture reads through this pointer and does not
        // destroy it.
        sdl_ = sdl::GetSdlWindow(main_);
        ASSERT_NE(sdl_, nullptr);
        // Creating and showing the window already causes messages. They are dispatched and then
        // forgotten here, so that exact counts in the tests, such as one size message after one
        // resize, start from zero.
        Pump();
        Log().clear();
    }
    void PushWindowEvent(SDL_WindowEventID id, int a = 0, int b = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // The event names its window by SDL's numeric id, not by pointer; the layer maps that id
        // back to a handle.
        e.window.windowID = SDL_GetWindowID(sdl_);
        e.window.event = static_cast<Uint8>(id);
        e.window.data1 = a;
        e.window.data2 = b;
        // SDL_PushEvent gives 1 when the event is queued, 0 when a filter dropped it and a
        // negative value on error, so only 1 will do. A failure here leaves this helper, not the
        // calling test.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // The event names no window: its windowID stays 0. The key symbol is looked up from the
    // scancode, so the two agree under the current layout.
    void PushKey(SDL_Scancode code, Uint16 mod, bool repeat)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    WindowHandle main_ = WindowHandle::None;
    SDL_Window* sdl_ = nullptr;
};

TEST_F(SdlWindowTest, ClientSizeOf400By300IsExactlyTheSdlWindowSize)
{
    EXPECT_EQ(GetMainWindow(), main_);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    // SetWindowPos takes the outer size and SDL the client size. The rectangle is grown by the
    // frame first, so that 400 by 300 is what remains inside; likewise (100, 100) is the outer
    // corner, while SDL reports the client origin.
    Rect r{0, 0, 400, 300};
    AdjustWindowRect(r, kMainStyle, false, 0);
    ASSERT_TRUE(SetWindowPos(main_, 100, 100, r.Width(), r.Height(), kSwpNoZOrder));
    EXPECT_TRUE(Pump());
    SDL_GetWindowSize(sdl_, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(GetClientRect(main_), (Rect{0, 0, 400, 300}));
    EXPECT_EQ(GetWindowRect(main_).left, 100);
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl_, &x, &y);
    EXPECT_EQ((Point{x, y}), ClientOrigin(main_));
    // SDL's echo of our own resize does not come back as a second size message.
    EXPECT_EQ(Only(kMsgSize).size(), 1u);
}

TEST_F(SdlWindowTest, MainWindowCarriesAGlSurface)
{
    SDL_GLContext context = sdl::CreateGlContext(main_);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_DeleteContext(context);
}

TEST_F(SdlWindowTest, SdlWindowEventsBecomeMessages)
{
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(Pump());
    ASSERT_EQ(Only(kMsgMove).size(), 1u);
    EXPECT_EQ(Only(kMsgMove)[0].lParam, MakeLParam(30, 40));
    std::vector<Seen> sizes = Only(kMsgSize);
    // The size change, the minimise and the restore each give one size message, in the order
    // pushed.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].lParam, MakeLParam(800, 600));
    EXPECT_EQ(sizes[1].wParam, kSizeMinimized);
    EXPECT_EQ(sizes[2].wParam, kSizeRestored);
    ASSERT_EQ(Only(kMsgActivate).size(), 1u);
    EXPECT_EQ(LoWord(Only(kMsgActivate)[0].wParam), kActivateInactive);
    EXPECT_FALSE(IsWindowActive(main_));

    // The close is peeked at and left in the queue, so it is not dispatched and the window stays
    // alive.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Message m;
    ASSERT_TRUE(PeekMessage(m, PeekMode::NoRemove));
    EXPECT_EQ(m.window, main_);
    EXPECT_EQ(m.message, kMsgClose);
}

TEST_F(SdlWindowTest, SdlQuitClosesTheMainWindowSoShutdownRunsItsCourse)
{
    // The procedure posts the quit message when the window is finally destroyed. Pump returns
    // false only if the whole chain ran: SDL quit, close, destruction, quit message.
    Behave().quitOnNcDestroy = true;
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(Only(kMsgClose).size(), 1u);
    EXPECT_EQ(Only(kMsgNcDestroy).size(), 1u);
}

TEST_F(SdlWindowTest, AltKeysBecomeOneSystemKeyDownPerPress)
{
    // One press and four repeats make five SDL events but must give one message. F10 counts as a
    // system key without Alt, so two messages are expected in all, the second with the Alt bit
    // clear.
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT, false);
    for (int i = 0; i < 4; ++i)
        PushKey(SDL_SCANCODE_RETURN, KMOD_LALT, true);
    PushKey(SDL_SCANCODE_A, KMOD_NONE, false); // no Alt: not a system key
    PushKey(SDL_SCANCODE_F10, KMOD_NONE, false);
    EXPECT_TRUE(Pump());
    std::vector<Seen> keys = Only(kMsgSysKeyDown);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, kVkReturn);
    EXPECT_TRUE(keys[0].lParam & kKeyAltDownBit);
    EXPECT_EQ(keys[1].wParam, kVkF10);
    EXPECT_FALSE(keys[1].lParam & kKeyAltDownBit);
}

TEST_F(SdlWindowTest, SizeLimitsHoldTheSdlWindow)
{
    Rect fixed{0, 0, 640, 480};
    AdjustWindowRect(fixed, kMainStyle, false, 0);
    Behave().limitsOn = true;
    // Limits are outer sizes, and equal ones pin the window. SDL's 1000 by 700 is pulled back to
    // 640 by 480, so the client size ends where it began and no size message is due. SDL's own
    // maximum is in client pixels, hence 640 by 480 below.
    Behave().minTrack = Behave().maxTrack = {fixed.Width(), fixed.Height()};
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 700);
    EXPECT_TRUE(Pump());
    EXPECT_TRUE(Only(kMsgSize).empty());
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    int maxW = 0, maxH = 0;
    SDL_GetWindowMaximumSize(sdl_, &maxW, &maxH);
    EXPECT_EQ(maxW, 640);
    EXPECT_EQ(maxH, 480);
}

TEST_F(SdlWindowTest, OnlyTheMainWindowIsAnSdlWindow)
{
    // A second top-level window is valid to the window layer yet has no SDL window behind it.
    WindowHandle debug = MakeWindow("Glimra", kWsOverlappedWindow, {0, 0, 300, 200});
    ASSERT_NE(debug, WindowHandle::None);
    EXPECT_EQ(sdl::GetSdlWindow(debug), nullptr);
    EXPECT_EQ(sdl::WindowFromSdlId(SDL_GetWindowID(sdl_)), main_);
}

} // namespace
