// The real program on an X server with its GTK tool windows, driven by real key presses and clicks:
// F10 pops the main window's menu up, "Open Window Mgr" shows the window manager once the debug
// lock is off, its box opens a log window at its saved place, and "Exit" ends the run as closing
// the window would. The screen is kept as a picture beside the test.
#include "GameRun.h"
#include "XDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using namespace std::chrono_literals;

// The debug windows' titles and the section of the application log's placement.
constexpr const char* kGameTitle = "Glimra";
constexpr const char* kManagerTitle = "Debug Window Mgr";
constexpr const char* kAppLogTitle = "Application Log";
constexpr const char* kAppLogSection = "[Application Log Log Window0]";
// The console's command that lifts the debug lock.
constexpr const char* kUnlock = "Tsk_Oprafe\nEcho unlocked\n";

void KeepPicture(const test::Picture& picture, const std::string& name)
{
    EXPECT_TRUE(test::WritePng(name, picture)) << name;
}

class DesktopRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop_.IsOpen())
            GTEST_SKIP() << "no X server with XTest";
    }

    // Starts the game and waits until its window is up and its first logic step (which runs the
    // start-up script) is behind it.
    void StartGame(e2e::GameRun& run, const char* toolkit)
    {
        run.SetEnv("GLIMRA_TOOLKIT", toolkit);
        run.SetEnv("GLIMRA_AUDIO", "null");
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(e2e::PollUntil([&] { return (game_ = desktop_.FindWindow(kGameTitle)).has_value(); }))
            << run.StandardError();
        ASSERT_TRUE(run.WaitForLogText("unlocked", 30s));
    }

    // F10 at the game's window: the menu's bar comes up as a pop-up menu. Pressed once: a second
    // F10 would reach the menu, not the game.
    std::optional<e2e::XWindow> PopUpMainMenu()
    {
        desktop_.Focus(*game_);
        desktop_.PressKey("F10");
        if (!e2e::PollUntil([&] { return !desktop_.PopupMenus().empty(); }))
            return std::nullopt;
        return desktop_.PopupMenus().back();
    }

    // Opens the bar's entry (0 "File", 1 "&Window") and clicks the single item of its submenu.
    bool ChooseFromMainMenu(e2e::XWindow bar, int entry)
    {
        const auto rect = desktop_.Geometry(bar);
        if (!rect)
            return false;
        // Two entries of one height fill the bar.
        desktop_.Click(rect->x + rect->width / 2, rect->y + rect->height * (1 + 2 * entry) / 4);
        std::optional<e2e::ScreenRect> submenu;
        if (!e2e::PollUntil(
                [&]
                {
                    const auto menus = desktop_.PopupMenus();
                    if (menus.size() < 2)
                        return false;
                    submenu = desktop_.Geometry(menus.back() == bar ? menus.front() : menus.back());
                    return submenu.has_value();
                }))
            return false;
        desktop_.Click(submenu->x + submenu->width / 2, submenu->y + submenu->height / 2);
        return true;
    }

    e2e::XDesktop desktop_;
    std::optional<e2e::XWindow> game_;
};

} // namespace

TEST_F(DesktopRun, TheMenuShowsTheWindowManagerWhoseBoxOpensALogWindowAndExitEndsTheGame)
{
    // A log window shows what is logged while it is open: the game logs its pauses twice a second.
    e2e::GameRun run(std::string(kUnlock) + "Exec heartbeat.txt\n");
    run.WriteFile("heartbeat.txt", "Wait 0.5\nGame_Pause\nGame_Unpause\nExec heartbeat.txt\n");
    run.WriteFile("Debug Windows Settings.txt",
                  std::string(kAppLogSection) + "\nON=0\nPOS_X=560\nPOS_Y=140\nWIDTH=420\nHEIGHT=300\n");
    ASSERT_NO_FATAL_FAILURE(StartGame(run, "gtk"));

    const auto bar = PopUpMainMenu();
    ASSERT_TRUE(bar.has_value()) << "F10 brought no menu up" << run.StandardError();
    ASSERT_TRUE(ChooseFromMainMenu(*bar, 1));
    std::optional<e2e::XWindow> manager;
    ASSERT_TRUE(e2e::PollUntil([&] { return (manager = desktop_.FindWindow(kManagerTitle)).has_value(); }));
    EXPECT_TRUE(desktop_.PopupMenus().empty());

    // The first box is the application log's: the keyboard reaches it as the first stop.
    desktop_.Focus(*manager);
    desktop_.PressKey("Tab");
    desktop_.PressKey("space");
    std::optional<e2e::XWindow> log;
    ASSERT_TRUE(e2e::PollUntil([&] { return (log = desktop_.FindWindow(kAppLogTitle)).has_value(); }));
    std::optional<e2e::ScreenRect> placed;
    ASSERT_TRUE(e2e::PollUntil(
        [&]
        {
            placed = desktop_.Geometry(*log);
            return placed && placed->x == 560 && placed->y == 140 && placed->width == 420 &&
                   placed->height == 300;
        },
        10s))
        << (placed ? std::to_string(placed->x) + "," + std::to_string(placed->y) + " " +
                         std::to_string(placed->width) + "x" + std::to_string(placed->height)
                   : "gone");

    // The channel's lines are drawn: dark text on the list's light ground.
    test::Picture shown;
    const bool drawn = e2e::PollUntil(
        [&]
        {
            shown = desktop_.Screenshot();
            // Well inside the list, away from the window's edges.
            const test::Picture list =
                e2e::Crop(shown, {placed->x + 10, placed->y + 10, placed->width - 40, placed->height - 60});
            std::size_t light = 0, dark = 0;
            for (std::uint32_t pixel : list.argb)
            {
                light += test::ChannelDifference(pixel, 0xFFFFFFFFu) < 40 ? 1 : 0;
                dark += test::ChannelDifference(pixel, 0xFF000000u) < 80 ? 1 : 0;
            }
            return light > list.argb.size() / 2 && dark > 50;
        },
        10s);
    KeepPicture(shown, "desktop-windows.png");
    ASSERT_TRUE(drawn) << "the log window shows no lines";

    const auto again = PopUpMainMenu();
    ASSERT_TRUE(again.has_value());
    ASSERT_TRUE(ChooseFromMainMenu(*again, 0));
    ASSERT_TRUE(run.Wait(60s));
    EXPECT_EQ(run.ExitCode(), 0);
    const auto entries = run.LogEntries();
    EXPECT_EQ(e2e::CheckInOrder(entries, {"Uninitialized GameMgr", "Uninitialized Mediator"}), "");
    EXPECT_TRUE(run.ReadFile("Final_Mem_Dump.txt").has_value());
    // The log window's placement was kept with it switched on.
    const std::string settings = run.ReadFile("Debug Windows Settings.txt").value_or("");
    const auto section = settings.find(kAppLogSection);
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(settings.find("ON=1", section), std::string::npos) << settings;
}
