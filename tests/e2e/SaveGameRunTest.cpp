// Saves in the running program: a new game is saved to its slot when the program ends, and the
// next start lists the slot and loads the same village with the same villagers from it, through
// the load-game state and through the console.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

using e2e::Between;
using e2e::CheckInOrder;
using e2e::GameRun;

// Headless and silent, with time for a village to be generated.
bool RunQuietly(GameRun& run)
{
    run.UseHeadlessBackEnds();
    return run.Run();
}

TEST(SaveGameRun, AGameSavedOnQuittingIsLoadedAfterTheNextStart)
{
    GameRun first("Game_SetNewVillageName Glimmersby\n"
                  "Game_SetState NewGame\n"
                  "Wait 1\n"
                  "Echo villagers\n"
                  "Obj_ListVondris\n"
                  "Echo listed\n"
                  "App_Quit\n");
    ASSERT_TRUE(RunQuietly(first));
    EXPECT_EQ(first.ExitCode(), 0);
    EXPECT_EQ(CheckInOrder(first.LogEntries(), {"Village saved."}), "");
    const std::vector<std::string> villagers = Between(first.LogEntries(), "villagers", "listed");
    ASSERT_EQ(villagers.size(), 8u);
    const std::optional<std::string> save = first.ReadFile("Saves/VQSave00.sav");
    ASSERT_TRUE(save.has_value());
    ASSERT_EQ(save->substr(0, 4), std::string("VQS\x0b", 4));

    GameRun second("Game_SetState Menu\n"
                   "Game_SetState LoadGame\n"
                   "Wait 1\n"
                   "Echo villagers\n"
                   "Obj_ListVondris\n"
                   "Echo listed\n"
                   "Obj_LoadVillage VQSave00.sav\n"
                   "Wait 1\n"
                   "App_Quit\n");
    second.WriteFile("Saves/VQSave00.sav", *save);
    ASSERT_TRUE(RunQuietly(second));
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(CheckInOrder(second.LogEntries(), {"VQSave00.sav successfully loaded.",
                                                 "VQSave00.sav successfully loaded.", "Village saved."}),
              "");
    EXPECT_EQ(Between(second.LogEntries(), "villagers", "listed"), villagers);
    const std::optional<std::string> again = second.ReadFile("Saves/VQSave00.sav");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->substr(0, 40), save->substr(0, 40)) << "the same village and player in the header";
}

} // namespace
