// The gallery: a picture of each screen a player meets, offscreen at 800 x 600, in two runs of
// the real program, each picture compared with its copy in docs/gallery/. The runs are scripted
// to the step (the village's name, the clock from a new game's 10:00, the clicks, the keys), so
// a run draws the same pictures every time. scripts/gallery renews every picture in one command;
// look at each before committing it.
#include "GameRun.h"
#include "Support/Golden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

const std::filesystem::path kGallery = GLIMRA_GALLERY_DIR;

// Between two machines' software rasterisers a few edge pixels may round the other way.
const test::GoldenTolerance kTolerance{24, 800 * 600 / 200};

// How many pixels of two pictures of one size differ by more than the tolerance.
std::size_t PixelsApart(const test::Picture& a, const test::Picture& b)
{
    if (a.argb.size() != b.argb.size())
        return a.argb.size() + b.argb.size();
    std::size_t apart = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i)
        apart += test::ChannelDifference(a.argb[i], b.argb[i]) > kTolerance.channels ? 1 : 0;
    return apart;
}

void RunAndCompare(const std::string& script, const std::vector<std::pair<std::string, std::string>>& env,
                   const std::vector<std::string>& pictures)
{
    GameRun run(script);
    run.SetEnv("GLIMRA_VIDEO", "offscreen");
    run.SetEnv("GLIMRA_AUDIO", "null");
    run.SetEnv("GLIMRA_TOOLKIT", "null");
    // The GL driver is unloaded before a sanitizer build's leak check, which then cannot tell the
    // blocks Mesa keeps from ours.
    run.SetEnv("LSAN_OPTIONS", "detect_leaks=0");
    for (const auto& [name, value] : env)
        run.SetEnv(name, value);
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    test::Picture before;
    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        const std::string& name = pictures[i];
        const test::Picture p = test::DecodePicture((run.Folder() / (name + ".png")).string());
        EXPECT_TRUE(test::MatchesGolden(p, kGallery / (name + ".png"), kTolerance)) << name;
        // Each picture shows a screen of its own: one taken in the step of the next change shows
        // the next screen, twice.
        if (i > 0 && p.ok && before.ok)
        {
            EXPECT_GT(PixelsApart(before, p), kTolerance.strayPixels) << pictures[i - 1] << " and " << name;
        }
        before = p;
    }
}

// The intro, the main menu, the new villager's page, and the console opened over it (the grave
// key, scan code 41, in step 105). As in the day's run, each change waits a step after the
// picture before it, or the picture shows the next screen.
TEST(GalleryRun, Menus)
{
    RunAndCompare("Game_SetNewVillageName Glimmersby\n"
                  "Wait 1\n"
                  "Gfx_SaveScreenShot intro.png\n"
                  "Wait 0.1\n"
                  "Game_SetState Menu\n"
                  "Wait 1\n"
                  "Gfx_SaveScreenShot main-menu.png\n"
                  "Wait 0.1\n"
                  "UI_SetMenu NewCharacter\n"
                  "Wait 1\n"
                  "Gfx_SaveScreenShot new-character.png\n"
                  "Wait 1\n"
                  "Gfx_SaveScreenShot console.png\n"
                  "Wait 0.2\n"
                  "App_Quit\n",
                  {{"GLIMRA_TEST_KEYS", "105:41"}}, {"intro", "main-menu", "new-character", "console"});
}

// A new game: the igloo at the tutorial's first step, the wood's interact panel (a right click on
// the shelf in step 40, "Pick Up" in step 55), then, the tutorial finished, out by the exit mat
// (as in the interact-menu run) at 10:30 and through a day at an hour a second to the next 10:00,
// and last the pause menu. A command in the step of a screenshot already shows in it, so each
// change waits a step after the picture before it.
TEST(GalleryRun, ADay)
{
    RunAndCompare(
        "Game_SetNewVillageName Glimmersby\n"
        "Game_SetState NewGame\n"
        "Wait 1\n"
        "Gfx_SaveScreenShot igloo-tutorial.png\n"
        "Wait 0.5\n"
        "Gfx_SaveScreenShot interact-panel.png\n"
        "Wait 1\n"
        "Game_FinishTutorial\n"
        "Wait 8.5\n"
        "Gfx_SaveScreenShot outdoors-1030.png\n"
        "Wait 0.1\n"
        "Obj_SetTimeScale 3600\n"
        "Wait 1.5\n"
        "Gfx_SaveScreenShot outdoors-1200.png\n"
        "Wait 5\n"
        "Gfx_SaveScreenShot outdoors-1700.png\n"
        "Wait 5\n"
        "Gfx_SaveScreenShot outdoors-2200.png\n"
        "Wait 8\n"
        "Gfx_SaveScreenShot outdoors-0600.png\n"
        "Wait 4\n"
        "Gfx_SaveScreenShot outdoors-1000.png\n"
        "Wait 0.1\n"
        "Obj_SetTimeScale 192\n"
        "UI_SetMenu InGame_Options\n"
        "Wait 0.5\n"
        "Gfx_SaveScreenShot pause-menu.png\n"
        "Wait 0.2\n"
        "App_Quit\n",
        {{"GLIMRA_TEST_MOUSE", "38:move:0.556:0.213,40:right,53:move:0.67:0.337,55:left,100:move:0.6:0.915,"
                               "105:right,110:move:0.7125:0.943,115:left,310:wheel:5"}},
        {"igloo-tutorial", "interact-panel", "outdoors-1030", "outdoors-1200", "outdoors-1700",
         "outdoors-2200", "outdoors-0600", "outdoors-1000", "pause-menu"});
}

// The player's villager asleep in its igloo: the tutorial finished, a right click on the bed in
// step 63 and "Sleep On" in step 78, the pointer out of the way after.
TEST(GalleryRun, AVillagerAsleep)
{
    RunAndCompare(
        "Game_SetNewVillageName Glimmersby\n"
        "Game_SetState NewGame\n"
        "Wait 1\n"
        "Game_FinishTutorial\n"
        "Wait 6\n"
        "Gfx_SaveScreenShot villager-asleep.png\n"
        "Wait 0.2\n"
        "App_Quit\n",
        {{"GLIMRA_TEST_MOUSE", "60:move:0.342:0.4706,63:right,75:move:0.5335:0.57,78:left,84:move:0.9:0.1"}},
        {"villager-asleep"});
}

// Late in the afternoon of a quick day (600 times the village's pace), the village's gossips meet
// outdoors: Patrik, viewed, tells Karin his news, and the bubble over him shows its pictures in
// turn (here the first, how old the news is), another's beside it.
TEST(GalleryRun, AGossipBubble)
{
    RunAndCompare("Game_SetNewVillageName Glimmersby\n"
                  "Game_SetState NewGame\n"
                  "Wait 1\n"
                  "Game_FinishTutorial\n"
                  "Obj_SetTimeScale 600\n"
                  "Wait 40\n"
                  "Obj_SetViewVondri Patrik\n"
                  "Wait 5.5\n"
                  "Gfx_SaveScreenShot gossip-bubble.png\n"
                  "Wait 0.2\n"
                  "App_Quit\n",
                  {}, {"gossip-bubble"});
}

} // namespace
