// The debug windows as a developer sees them: GTK windows on a virtual X server. F10 pops the main
// window's menu up, "Open Window Mgr" shows the manager, its box opens a log window at the saved
// place with the channel's lines, the desktop's moves reach the settings, and "Exit" ends it all.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "Application/LogWindowMgr.h"
#include "Foundation/Log.h"
#include "Foundation/LogMgr.h"
#include "Foundation/Win32_Window.h"
#include "Platform/System/Profile.h"
#include "Platform/Toolkit/GtkToolkit.h"
#include "Tools/DebugWindowManager.h"
#include "Tools/DebugWindowView.h"

namespace
{

constexpr std::uint32_t kExit = 40001;
constexpr std::uint32_t kOpenWindowMgr = 40002;

// Waits with the message pump running, as the game's loop would.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    for (int waited = 0; waited < milliseconds; waited += 10)
    {
        if (!QF::Win32_Window::PumpMessages())
            return done();
        if (done())
            return true;
        usleep(10 * 1000);
    }
    return false;
}

plat::LResult MainProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::kMsgCommand && plat::LoWord(wp) == kExit)
        plat::SendMessage(w, plat::kMsgClose, 0, 0);
    else if (m == plat::kMsgCommand && plat::LoWord(wp) == kOpenWindowMgr)
        DebugWindowManager::Instance()->CreateAt(100, 100, 400, 600);
    else if (m == plat::kMsgDestroy)
        plat::PostQuitMessage(0);
    return plat::DefWindowProc(w, m, wp, lp);
}

class GtkToolWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The server was started for us; its first answer may still be on the way.
        for (int tries = 0; tries < 100; ++tries)
        {
            if (plat::StartToolkit(plat::ToolkitBackend::Gtk) == plat::ToolkitBackend::Gtk)
                return;
            usleep(100 * 1000);
        }
    }
    static void TearDownTestSuite() { plat::StopToolkit(); }

    void SetUp() override { ASSERT_EQ(plat::GetToolkit().Backend(), plat::ToolkitBackend::Gtk); }
};

} // namespace

TEST_F(GtkToolWindows, NumbersStayInTheCLocale)
{
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
}

TEST_F(GtkToolWindows, TheMenuOpensTheManagerWhoseBoxOpensALogWindowAndExitEndsIt)
{
    std::filesystem::remove(DebugWindowManager::kSettingsFile);
    plat::ShutdownWindowSystem();
    plat::RegisterWindowClass({"Glimra", 3, &MainProc, {}});
    plat::CreateParams params;
    params.className = params.title = "Glimra";
    params.style = plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible;
    params.width = 640;
    params.height = 480;
    const plat::WindowHandle main = plat::CreateWindow(params);
    plat::Menu menu;
    menu.popups.push_back({0, "File", {{kExit, "Exit", {}}}});
    menu.popups.push_back({0, "&Window", {{kOpenWindowMgr, "&Open Window Mgr", {}}}});
    plat::SetMenu(main, menu);

    LogMgr::AddRef(nullptr, LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u);
    DebugWindowManager* manager = DebugWindowManager::AddRef();
    manager->SetTitle(nullptr, "Debug Window Mgr");
    InstallDebugWindowView(*manager);
    zr::LogWindowMgr::Create(nullptr);
    LogWindow& app = zr::LogWindowMgr::Instance()->GetWindow(0);
    const std::string section = DebugWindowManager::SectionOf(app);
    for (auto [key, value] :
         {std::pair{"POS_X", "520"}, {"POS_Y", "120"}, {"WIDTH", "420"}, {"HEIGHT", "300"}})
        plat::WriteProfileString(section, key, value, DebugWindowManager::kSettingsFile);

    plat::SendMessage(main, plat::kMsgSysKeyDown, plat::kVkF10, 0);
    ASSERT_TRUE(PumpUntil([] { return plat::gtk::PopupMenuOpen(); }));
    ASSERT_TRUE(plat::gtk::ChoosePopupMenuItem(kOpenWindowMgr));
    ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(manager->GetHandle()); }));
    EXPECT_FALSE(plat::gtk::PopupMenuOpen());

    ASSERT_TRUE(plat::gtk::ClickNatively(manager->GetCheckBoxes()[0]));
    ASSERT_NE(app.GetHwnd(), plat::WindowHandle::None);
    ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(app.GetListBox()); }));
    EXPECT_EQ(app.GetX(), 520);
    EXPECT_EQ(app.GetY(), 120);
    for (const char* line : {"Initialized CommandMgr", "Initialized InputMgr", "Initialized DisplayMgr"})
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << line;
    EXPECT_EQ(plat::GetToolkit().ListCount(app.GetListBox()), 3);
    EXPECT_EQ(plat::GetToolkit().ListItem(app.GetListBox(), 2), "Initialized DisplayMgr");

    // The desktop moves it; the window layer, and with it the settings, follow.
    ASSERT_TRUE(plat::gtk::MoveNatively(app.GetHwnd(), 540, 140));
    ASSERT_TRUE(PumpUntil([&] { return app.GetX() == 540 && app.GetY() == 140; }));
    PumpUntil([] { return false; }, 300); // let both windows draw
    EXPECT_TRUE(plat::gtk::SaveScreenshot("debug-windows.png"));

    manager->SaveAllWindowSettings();
    EXPECT_EQ(plat::GetProfileInt(section, "POS_X", -1, DebugWindowManager::kSettingsFile), 540);

    plat::SendMessage(main, plat::kMsgSysKeyDown, plat::kVkF10, 0);
    ASSERT_TRUE(PumpUntil([] { return plat::gtk::PopupMenuOpen(); }));
    ASSERT_TRUE(plat::gtk::ChoosePopupMenuItem(kExit));
    bool running = true;
    for (int i = 0; i < 500 && running; ++i)
        running = QF::Win32_Window::PumpMessages();
    EXPECT_FALSE(running) << "Exit ends the loop";

    zr::LogWindowMgr::Release();
    DebugWindowManager::Release();
    LogMgr::Release();
    plat::ShutdownWindowSystem();
}
