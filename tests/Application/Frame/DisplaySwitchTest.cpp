// Alt+Enter on the real main window in an X window with no window manager: full screen with the
// chosen mode and back (the virtual display offers its one mode, 1024 x 768), the window's size
// following the settings, and "Start Windowed" written at exit. Every wait on the desktop is
// bounded and says what it saw last; no message box may wait for a person.
#include "Application/Frame/ApplicationFrame.h"
#include "Application/Window/ApplicationMgr.h"
#include "Display/DisplayMgr.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Environment.h"
#include "Platform/System/MessageBox.h"
#include "Platform/Window/Window.h"
#include "Support/GlDriver.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace
{

class DisplaySwitchTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        if (plat::ChosenVideoBackend() != plat::VideoBackend::Sdl)
            GTEST_SKIP() << "needs an X server (the _xvfb run gives it one)";
        TempDirTest::SetUp();
        // The test folder has no game content: every missing file asks, and a box shown on the
        // server would wait for a click that never comes.
        plat::SetMessageBoxResponder(
            [](std::string_view, std::string_view, plat::MessageBoxButtons buttons)
            { return buttons == plat::MessageBoxButtons::Ok ? plat::kIdOk : plat::kIdYes; });
    }
    void TearDown() override
    {
        plat::SetMessageBoxResponder(nullptr);
        if (app_ == nullptr)
            return;
        ShutdownApplication();
        ApplicationMgr::Release();
        plat::ShutdownWindowSystem();
        TempDirTest::TearDown();
    }

    void Start(int width, int height)
    {
        Put("Config/Default.ini", "[Display]\nScreen Width=" + std::to_string(width) + "\nScreen Height=" +
                                      std::to_string(height) + "\nStart Windowed=TRUE\n");
        app_ = ApplicationMgr::AddRef();
        ASSERT_TRUE(InitializeApplication(*app_, plat::kSwShowNormal, nullptr));
        window_ = app_->GetMainWindow().GetHandle();
        test::KeepGlDriverLoaded();
    }

    // What the window and the device are now, for a failed wait to show.
    std::string Seen() const
    {
        const zr::DisplayMgr& display = *zr::DisplayMgr::Instance();
        const plat::Rect client = plat::GetClientRect(window_);
        std::ostringstream text;
        text << (display.GetPresentParameters().windowed ? "windowed" : "full screen") << ", back buffer "
             << display.GetPresentParameters().backBufferWidth << " x "
             << display.GetPresentParameters().backBufferHeight << ", client " << client.Width() << " x "
             << client.Height() << ", style " << std::hex << plat::GetWindowStyle(window_);
        return text.str();
    }

    // Pumps until the switch is through and the desktop's answers have come (a switch ends with
    // the window settling), or the generous bound runs out.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const std::uint32_t start = plat::Milliseconds();
        for (;;)
        {
            QF::Win32_Window::PumpMessages();
            if (done() && !app_->GetMainWindow().IsDisplaySwitching())
                return true;
            if (plat::Milliseconds() - start > 60000)
                return false;
            plat::Sleep(10);
        }
    }

    // Alt+Enter as the window gets it, then the desktop's answers until the window is as wanted.
    void AltEnter(bool windowed, int clientWidth, int clientHeight)
    {
        plat::PostMessage(window_, plat::kMsgSysKeyDown, plat::kVkReturn, 0);
        const zr::DisplayMgr& display = *zr::DisplayMgr::Instance();
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                const plat::Rect client = plat::GetClientRect(window_);
                return display.GetPresentParameters().windowed == windowed &&
                       (!windowed || (client.Width() == clientWidth && client.Height() == clientHeight));
            }))
            << "the switch to " << (windowed ? "a window" : "full screen") << " did not settle: " << Seen();
    }

    static std::string Profile()
    {
        std::ifstream in("Config/Default.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ApplicationMgr* app_ = nullptr;
    plat::WindowHandle window_ = plat::WindowHandle::None;
};

TEST_F(DisplaySwitchTest, AltEnterGoesFullScreenAndBack)
{
    Start(1024, 768);
    zr::DisplayMgr& display = *zr::DisplayMgr::Instance();
    ASSERT_TRUE(display.HasDevice());
    EXPECT_TRUE(display.GetPresentParameters().windowed);
    EXPECT_EQ(plat::GetClientRect(window_).Width(), 1024);
    EXPECT_EQ(plat::GetClientRect(window_).Height(), 768);
    EXPECT_TRUE(plat::HasMenu(window_));

    AltEnter(false, 0, 0);
    EXPECT_FALSE(display.GetPresentParameters().windowed);
    EXPECT_FALSE(display.GetSettings().windowed);
    EXPECT_EQ(display.GetPresentParameters().backBufferWidth, 1024u);
    EXPECT_EQ(display.GetPresentParameters().backBufferHeight, 768u);
    EXPECT_EQ(plat::GetWindowStyle(window_) & plat::kWsPopup, plat::kWsPopup);
    EXPECT_FALSE(plat::HasMenu(window_));

    AltEnter(true, 1024, 768);
    EXPECT_TRUE(display.GetPresentParameters().windowed);
    EXPECT_EQ(plat::GetWindowStyle(window_) & plat::kWsCaption, plat::kWsCaption);
    EXPECT_TRUE(plat::HasMenu(window_));

    // Full screen once more: that is what the profile must remember.
    AltEnter(false, 0, 0);
    EXPECT_FALSE(display.GetSettings().windowed);
    ShutdownApplication();
    ApplicationMgr::Release();
    app_ = nullptr;
    plat::ShutdownWindowSystem();
    EXPECT_NE(Profile().find("Start Windowed=FALSE\n"), std::string::npos) << Profile();
    TempDirTest::TearDown();
}

// The display lists one mode, larger than the profile's window: the window keeps the size it
// asked for, full screen takes the listed mode, and the way back gives the asked size again.
TEST_F(DisplaySwitchTest, AWindowSmallerThanTheOnlyModeKeepsItsSize)
{
    Start(640, 480);
    zr::DisplayMgr& display = *zr::DisplayMgr::Instance();
    ASSERT_TRUE(display.HasDevice());
    EXPECT_EQ(display.GetPresentParameters().backBufferWidth, 640u) << Seen();
    EXPECT_EQ(display.GetPresentParameters().backBufferHeight, 480u) << Seen();
    EXPECT_EQ(plat::GetClientRect(window_).Width(), 640) << Seen();
    EXPECT_EQ(plat::GetClientRect(window_).Height(), 480) << Seen();

    AltEnter(false, 0, 0);
    EXPECT_EQ(display.GetPresentParameters().backBufferWidth, 1024u) << Seen();
    EXPECT_EQ(display.GetPresentParameters().backBufferHeight, 768u) << Seen();

    AltEnter(true, 640, 480);
    EXPECT_EQ(display.GetPresentParameters().backBufferWidth, 640u) << Seen();
    EXPECT_EQ(display.GetPresentParameters().backBufferHeight, 480u) << Seen();
}

// A window not of the 4:3 shape keeps the size it asked for, through a switch to full screen and
// back, and its picture is the largest 4:3 one it holds (the device puts it between bars).
TEST_F(DisplaySwitchTest, AWideWindowKeepsItsSizeAndItsPictureKeeps4To3)
{
    Start(900, 600);
    zr::DisplayMgr& display = *zr::DisplayMgr::Instance();
    ASSERT_TRUE(display.HasDevice());
    for (const bool switched : {false, true})
    {
        if (switched)
        {
            AltEnter(false, 0, 0);
            AltEnter(true, 900, 600);
        }
        EXPECT_EQ(display.GetPresentParameters().backBufferWidth, 800u) << Seen();
        EXPECT_EQ(display.GetPresentParameters().backBufferHeight, 600u) << Seen();
        EXPECT_EQ(plat::GetClientRect(window_).Width(), 900) << Seen();
        EXPECT_EQ(plat::GetClientRect(window_).Height(), 600) << Seen();
    }
}

} // namespace
