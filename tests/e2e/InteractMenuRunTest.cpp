// Out of the igloo with the mouse, as a player leaves it, offscreen: a new game (tutorial skipped),
// a right click on the exit mat opens its interact menu, a left click on its "Exit" button sends
// the villager out, and a picture is taken outdoors. The clicks are scripted, so two runs give
// the same picture; the run's own copy is kept beside the test as InteractMenuRun-outdoors.png.
#include "GameRun.h"
#include "Support/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
// The new game starts in the first step; the mat lies at the bottom of the igloo's view, under
// the pointer from step 30. Its panel opens at the right click of step 35 and, pushed up to stay
// on the screen, has its one button at (0.7125, 0.943), clicked in step 45. The exit takes the
// villager out through the door's four-second transition; outside, five notches of the wheel
// bring the camera down to the low view.
const char* const kScript = "Game_SetNewVillageName Glimmersby\n"
                            "Game_SetState NewGame\n"
                            "Game_FinishTutorial\n"
                            "Dbg_SetActionLogging 1\n"
                            "Wait 2\n"
                            "Gfx_SaveScreenShot Menu.png\n"
                            "Wait 8\n"
                            "Gfx_SaveScreenShot Outdoors.png\n"
                            "Wait 0.2\n"
                            "App_Quit\n";
const char* const kMouse = "30:move:0.6:0.915,35:right,40:move:0.7125:0.943,45:left,240:wheel:5";

struct Outcome
{
    test::Picture menu;
    test::Picture outdoors;
    std::vector<std::string> log;
};

Outcome RunOnce()
{
    GameRun run(kScript);
    run.SetEnv("GLIMRA_VIDEO", "offscreen");
    run.SetEnv("GLIMRA_AUDIO", "null");
    run.SetEnv("GLIMRA_TEST_MOUSE", kMouse);
    // The GL driver is unloaded before a sanitizer build's leak check, which then cannot tell the
    // blocks Mesa keeps from ours.
    run.SetEnv("LSAN_OPTIONS", "detect_leaks=0");
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    EXPECT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    return {test::DecodePicture((run.Folder() / "Menu.png").string()),
            test::DecodePicture((run.Folder() / "Outdoors.png").string()), run.LogEntries()};
}

bool Contains(const std::vector<std::string>& log, const std::string& text)
{
    for (const std::string& entry : log)
        if (entry.find(text) != std::string::npos)
            return true;
    return false;
}

// The share of pixels that differ between the two pictures.
double Changed(const test::Picture& a, const test::Picture& b)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i)
        changed += test::ChannelDifference(a.argb[i], b.argb[i]) > 16 ? 1 : 0;
    return static_cast<double>(changed) / static_cast<double>(a.argb.size());
}

TEST(InteractMenuRun, ClickingTheExitMatsExitTakesTheVillagerOutTheSameWayEveryRun)
{
    const Outcome first = RunOnce();
    const Outcome second = RunOnce();
    for (const test::Picture* shot : {&first.menu, &first.outdoors, &second.outdoors})
    {
        ASSERT_TRUE(shot->ok) << "missing or unreadable";
        ASSERT_EQ(shot->width, kWidth);
        ASSERT_EQ(shot->height, kHeight);
    }
    test::WritePng("InteractMenuRun-outdoors.png", first.outdoors);

    // The menu paused the game while it was open and the click let it go again.
    EXPECT_TRUE(Contains(first.log, "Pausing game. m_pauseCount = 0"));
    EXPECT_TRUE(Contains(first.log, "Unpausing game. m_pauseCount = 1"));
    EXPECT_TRUE(Contains(first.log, "\" initiated \"Exit\" through \"Exit\""));
    // Outside, nothing of the igloo's inside is left on the screen but the heads-up panel.
    EXPECT_GT(Changed(first.menu, first.outdoors), 0.5);
    EXPECT_TRUE(first.outdoors.argb == second.outdoors.argb) << "the outdoor picture differs between runs";
}

} // namespace
