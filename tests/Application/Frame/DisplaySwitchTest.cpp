// Alt+Enter on the real main window in an X window: full screen with the chosen mode and back
// (the virtual display offers its one mode, 1024 x 768),
// the window's size following the settings, and "Start Windowed" written at exit.
#include "Application/Window/ApplicationMgr.h"
#include "Application/Frame/ApplicationFrame.h"
#include "Display/DisplayMgr.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"
#include "Support/GlDriver.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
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
        Put("Config/Default.ini", "[Display]\nScreen Width=1024\nScreen Height=768\nStart Windowed=TRUE\n");
        app_ = ApplicationMgr::AddRef();
        ASSERT_TRUE(InitializeApplication(*app_, plat::kSwShowNormal, nullptr));
        window_ = app_->GetMainWindow().GetHandle();
        test::KeepGlDriverLoaded();
    }
    void TearDown() override
    {
        if (app_ == nullptr)
            return;
        ShutdownApplication();
        ApplicationMgr::Release();
        plat::ShutdownWindowSystem();
        TempDirTest::TearDown();
    }

    // Alt+Enter as the window gets it, then the desktop's answers.
    void AltEnter()
    {
        plat::PostMessage(window_, plat::kMsgSysKeyDown, plat::kVkReturn, 0);
        Pump();
    }
    static void Pump()
    {
        for (int i = 0; i < 20; ++i)
        {
            QF::Win32_Window::PumpMessages();
            plat::Sleep(10);
        }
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
    zr::DisplayMgr& display = *zr::DisplayMgr::Instance();
    ASSERT_TRUE(display.HasDevice());
    EXPECT_TRUE(display.GetPresentParameters().windowed);
    EXPECT_EQ(plat::GetClientRect(window_).Width(), 1024);
    EXPECT_EQ(plat::GetClientRect(window_).Height(), 768);
    EXPECT_TRUE(plat::HasMenu(window_));

    AltEnter();
    EXPECT_FALSE(display.GetPresentParameters().windowed);
    EXPECT_FALSE(display.GetSettings().windowed);
    EXPECT_EQ(display.GetPresentParameters().backBufferWidth, 1024u);
    EXPECT_EQ(display.GetPresentParameters().backBufferHeight, 768u);
    EXPECT_EQ(plat::GetWindowStyle(window_) & plat::kWsPopup, plat::kWsPopup);
    EXPECT_FALSE(plat::HasMenu(window_));

    AltEnter();
    EXPECT_TRUE(display.GetPresentParameters().windowed);
    EXPECT_EQ(plat::GetWindowStyle(window_) & plat::kWsCaption, plat::kWsCaption);
    EXPECT_TRUE(plat::HasMenu(window_));
    EXPECT_EQ(plat::GetClientRect(window_).Width(), 1024);
    EXPECT_EQ(plat::GetClientRect(window_).Height(), 768);

    // Full screen once more: that is what the profile must remember.
    AltEnter();
    EXPECT_FALSE(display.GetSettings().windowed);
    ShutdownApplication();
    ApplicationMgr::Release();
    app_ = nullptr;
    plat::ShutdownWindowSystem();
    EXPECT_NE(Profile().find("Start Windowed=FALSE\n"), std::string::npos) << Profile();
    TempDirTest::TearDown();
}

} // namespace
