// A game in play pushed the way an impatient player pushes it: keys pressed over menus that are
// already open, menus left behind, and a scripted player that cannot play at all told so at once.
#include "GameRun.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using e2e::Answer;
using e2e::GameRun;
using e2e::Player;

constexpr int kEscape = 0x01;
constexpr int kGrave = 0x29;

const char* const kNewGame = "Game_SetNewVillageName Glimmersby\n"
                             "Game_SetNewVillagerName Aska\n"
                             "Game_SetState NewGame\n"
                             "Game_FinishTutorial\n";

// Offscreen, where the player's keys and clicks reach the game: the new game once it is on.
bool StartNewGame(GameRun& run, Player& player, const std::string& label)
{
    run.UseOffscreenBackEnds();
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    player.SetLabel("PlayAttackRun-" + label);
    if (!run.Start())
        return player.Fail("the game did not start: " + run.LastSeen());
    return player.WaitForState("the new game", [](const Answer& s) { return s.at("game") == "1"; });
}

// The headless device takes no input: a player's click there fails with that reason, not after
// a wait for a menu the click would have brought.
TEST(PlayAttackRun, AHeadlessPlayerIsToldAtOnceThatItCannotClick)
{
    GameRun run("Game_SetState Menu\n");
    run.UseHeadlessBackEnds();
    Player player(run);
    player.SetLabel("PlayAttackRun-headless");
    ASSERT_TRUE(run.Start());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(player.ClickWidget("Slot0"));
    EXPECT_NE(player.Why().find("headless"), std::string::npos) << player.Why();
    // Well inside the patience a wait would have spent.
    EXPECT_LT(std::chrono::steady_clock::now() - started, e2e::kPatience / 2);
    player.Send("console App_Quit");
    ASSERT_TRUE(run.Wait()) << run.LastSeen();
}

// Escape over the open interact menu brings the pause menu; Resume gives the game back with
// the clock running once the interact menu is closed, and the villager still goes where sent.
TEST(PlayAttackRun, EscapeOverTheInteractMenuLeavesAGameThatStillPlays)
{
    GameRun run(kNewGame);
    Player player(run);
    ASSERT_TRUE(StartNewGame(run, player, "escape")) << player.Why();
    ASSERT_TRUE(player.OpenMenuOf("exit")) << player.Why();
    player.Press(kEscape);
    ASSERT_TRUE(player.ClickWidget("ResumeButton")) << player.Why();
    ASSERT_TRUE(player.WaitUntilGone("ResumeButton")) << player.Why();
    Answer state;
    ASSERT_TRUE(player.WaitSteps(10)) << player.Why();
    ASSERT_TRUE(player.Ask("Test_State", &state)) << player.Why();
    if (state["menu"] == "1")
    {
        ASSERT_TRUE(player.CloseMenu()) << player.Why();
    }
    ASSERT_TRUE(
        player.WaitForState("the clock to run again", [](const Answer& s) { return s.at("pauses") == "0"; }))
        << player.Why();
    ASSERT_TRUE(player.Choose("exit", "Exit")) << player.Why();
    ASSERT_TRUE(player.WaitForState("the villager outdoors",
                                    [](const Answer& s) { return s.at("place") == "outdoors"; }))
        << player.Why();
    player.Send("console App_Quit");
    ASSERT_TRUE(run.Wait()) << run.LastSeen();
    EXPECT_EQ(run.ExitCode(), 0);
}

// The console opened over the pause menu and closed again with Escape: that Escape is the
// console's, and the game stays paused under its menu rather than resuming behind the player.
TEST(PlayAttackRun, TheEscapeThatClosesTheConsoleLeavesThePauseMenuAlone)
{
    GameRun run(kNewGame);
    Player player(run);
    ASSERT_TRUE(StartNewGame(run, player, "console")) << player.Why();
    player.Press(kEscape);
    ASSERT_TRUE(player.WaitForState("the pause", [](const Answer& s) { return s.at("pauses") == "1"; }))
        << player.Why();
    ASSERT_TRUE(player.WaitSteps(10)) << player.Why();
    // Held as a hand holds keys, for several steps.
    player.Press(kGrave, 6);
    ASSERT_TRUE(player.WaitSteps(20)) << player.Why();
    player.Press(kEscape, 6);
    ASSERT_TRUE(player.WaitSteps(30)) << player.Why();
    Answer state, resume;
    ASSERT_TRUE(player.Ask("Test_State", &state)) << player.Why();
    EXPECT_EQ(state["pauses"], "1");
    ASSERT_TRUE(player.Ask("Test_WidgetPos ResumeButton", &resume)) << player.Why();
    EXPECT_EQ(resume["found"], "1");
    // The pause menu still answers its own key.
    player.Press(kEscape);
    EXPECT_TRUE(
        player.WaitForState("the game resumed", [](const Answer& s) { return s.at("pauses") == "0"; }))
        << player.Why();
    player.Send("console App_Quit");
    ASSERT_TRUE(run.Wait()) << run.LastSeen();
}

// Saved on the way through the door: the pause menu's Main Menu pressed while the villager
// leaves the igloo, and Play pressed at once on the slots' page. The game loads with no menu or pause left
// over and the villager goes on playing: it can be walked out through the door.
TEST(PlayAttackRun, AGameSavedInTheDoorwayLoadsAndPlays)
{
    GameRun run(kNewGame);
    Player player(run);
    ASSERT_TRUE(StartNewGame(run, player, "doorway")) << player.Why();
    ASSERT_TRUE(player.Choose("exit", "Exit")) << player.Why();
    ASSERT_TRUE(player.WaitForState("the way through the door",
                                    [](const Answer& s) { return s.at("perform") == "3"; }))
        << player.Why();
    player.Press(kEscape);
    ASSERT_TRUE(player.ClickWidget("MainMenuButton")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("PlayButton")) << player.Why();
    ASSERT_TRUE(player.WaitForState("the game loaded", [](const Answer& s) { return s.at("game") == "1"; }))
        << player.Why();
    Answer state;
    ASSERT_TRUE(player.WaitSteps(20)) << player.Why();
    ASSERT_TRUE(player.Ask("Test_State", &state)) << player.Why();
    EXPECT_EQ(state["menu"], "0");
    EXPECT_EQ(state["pauses"], "0");
    if (state["place"] != "outdoors")
    {
        ASSERT_TRUE(player.Choose("exit", "Exit")) << player.Why();
    }
    ASSERT_TRUE(player.WaitForState("the villager outdoors and free", [](const Answer& s)
                                    { return s.at("place") == "outdoors" && s.at("perform") != "3"; }))
        << player.Why();
    ASSERT_TRUE(player.WalkToward("home")) << player.Why();
    player.Send("console App_Quit");
    ASSERT_TRUE(run.Wait()) << run.LastSeen();
    EXPECT_EQ(run.ExitCode(), 0);
}

} // namespace
