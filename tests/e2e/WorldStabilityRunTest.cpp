// The world in the running program under what a console can do to it: noise parameters that
// would leave the ground no number are refused before a new game and the game goes on, and a
// village run at 960 times real time lives its day as one run at the play speed does.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace
{

using e2e::CheckInOrder;
using e2e::GameRun;

TEST(WorldStabilityRun, NoiseParametersThatWouldOverflowTheGroundAreRefusedBeforeANewGame)
{
    GameRun run("Echo begin\n"
                "Vil_SetH -1000\n"
                "Vil_SetLacunarity 1e-30\n"
                "Vil_SetOffset 1e31\n"
                "Game_SetNewVillageName Glimmersby\n"
                "Game_SetState NewGame\n"
                "Wait 1\n"
                "Echo villagers\n"
                "Obj_ListVondris\n"
                "Echo end\n"
                "App_Quit\n");
    run.UseHeadlessBackEnds();
    ASSERT_TRUE(run.Run()) << run.StandardError();
    EXPECT_EQ(run.ExitCode(), 0) << run.StandardError();

    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_EQ(
        CheckInOrder(entries, {"begin", "SetH: float H", "SetLacunarity: float lacunarity",
                               "SetOffset: float offset", "Create village objects.", "villagers", "end"}),
        "");
    // The village was made with the parameters it had: everything found its place.
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.find("Cannot place"), std::string::npos) << entry;
    EXPECT_EQ(e2e::Between(entries, "villagers", "end").size(), 8u);
}

// A game day of a new village at 960 times real time, the tutorial done and every action logged:
// the script waits out 90 seconds of logic steps, 86400 game seconds, then quits. At 30 steps a
// second a step is 32 game seconds; at 150 it is the 6.4 of the play speed's steps.
std::string DayScript(int stepsPerSecond)
{
    return "Game_SetNewVillageName Glimmersby\n"
           "Game_SetState NewGame\n"
           "Wait 1\n"
           "Game_FinishTutorial\n"
           "Dbg_SetActionLogging 1\n"
           "App_SetLogicFPS " +
           std::to_string(stepsPerSecond) +
           "\n"
           "Obj_SetTimeScale 960\n"
           "Echo started\n"
           "Wait 90\n"
           "Echo stopped\n"
           "App_Quit\n";
}

// How often the villagers started each action during the day.
std::map<std::string, int> ActionsOfTheDay(const GameRun& run)
{
    std::map<std::string, int> counts;
    const std::vector<std::string> day = e2e::Between(run.LogEntries(), "started", "stopped");
    EXPECT_NE(day, std::vector<std::string>{"markers missing"});
    for (const std::string& entry : day)
    {
        const auto at = entry.find("\" initiated \"");
        if (at == std::string::npos)
            continue;
        const auto from = at + 13;
        counts[entry.substr(from, entry.find('"', from) - from)]++;
    }
    return counts;
}

TEST(WorldStabilityRun, AVillageAt960TimesEatsDrinksAndBurnsWoodAsAtPlaySpeed)
{
    // The play speed's steps, five times as many of them a second, against steps five times as
    // long; both days pass in the same ninety seconds.
    GameRun play(DayScript(150));
    GameRun fast(DayScript(30));
    play.UseHeadlessBackEnds();
    fast.UseHeadlessBackEnds();
    ASSERT_TRUE(play.Start());
    ASSERT_TRUE(fast.Start());
    // Ninety seconds of steps each; a sanitizer build on a busy machine is given ten times that.
    const bool playEnded = play.Wait(std::chrono::minutes(15));
    const bool fastEnded = fast.Wait(std::chrono::minutes(15));
    ASSERT_TRUE(playEnded && fastEnded) << play.StandardError() << fast.StandardError();
    EXPECT_EQ(play.ExitCode(), 0);
    EXPECT_EQ(fast.ExitCode(), 0);

    const std::map<std::string, int> atPlay = ActionsOfTheDay(play);
    const std::map<std::string, int> atFast = ActionsOfTheDay(fast);
    for (const char* action : {"Eat", "Drink", "Burn Wood"})
    {
        SCOPED_TRACE(action);
        const int expected = atPlay.count(action) ? atPlay.at(action) : 0;
        const int got = atFast.count(action) ? atFast.at(action) : 0;
        // Eight villagers keep fed, watered and warm through a day at the play speed.
        EXPECT_GE(expected, 5);
        // Not step for step the same village, but the same life: within a factor of two.
        EXPECT_GE(got * 2, expected);
        EXPECT_LE(got, expected * 2);
    }
}

} // namespace
