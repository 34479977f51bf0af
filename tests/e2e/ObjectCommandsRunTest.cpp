// The object manager's console commands in the running program: used with the wrong number of
// arguments from the start-up script, each writes its usage lines and changes nothing; a console
// load, whether it reads its file or not, leaves the game with the menu it had.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

using e2e::Between;

TEST(ObjectCommandsRun, WrongArgumentCountsLogUsageAndChangeNothing)
{
    // The order of these commands is the order of the expected lines below. Obj_SetTimeScale
    // answers a wrong count with the current scale instead of a usage text, which lets its last
    // call, without arguments, show that "1 2" set nothing.
    GameRun run("Echo begin\n"
                "Obj_SetTimeScale 1 2\n"
                "Obj_BumpObjects\n"
                "Obj_CycleViewVondri 3\n"
                "Obj_SetViewVondri\n"
                "Obj_SetViewVondri Alpha Beta\n"
                "Obj_SetHumanVondri\n"
                "Obj_SetHumanVondri Alpha Beta\n"
                "Obj_ClearHumanVondri now\n"
                "Obj_ListVondris all\n"
                "Obj_GetAttraction Alpha\n"
                "Obj_SetAttraction Alpha Beta 1\n"
                "Obj_GiveReward Alpha bed\n"
                "Obj_SaveVillage\n"
                "Obj_SaveVillage one.sav two.sav\n"
                "Obj_LoadVillage\n"
                "Obj_LoadVillage one.sav two.sav\n"
                "Obj_SetTimeScale\n"
                "Echo end\n"
                "App_Quit\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);

    const std::vector<std::string> name = {"format: \"[param1]\"",
                                           "  where [param1] is the name of the Vondri"};
    // The first line answers "Obj_SetTimeScale 1 2", the other five Obj_BumpObjects.
    // Obj_CycleViewVondri and Obj_ListVondris have no entry in the list, as they are expected to
    // log nothing here.
    std::vector<std::string> expected = {
        "VillageTimeScale is 0x",
        "format: \"[params]\"",
        "  where [params] is either:",
        "    1) \"[val]\" where [val] is the magnitude of a verticle bump",
        "    2) \"([x],[y],[z])\" where [x], [y], and [z] are the components of the bump velocity",
    };
    // Two calls of Obj_SetViewVondri and two of Obj_SetHumanVondri, each pair with no name and
    // with two, share the same usage text: four times two lines.
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), name.begin(), name.end());
    const std::vector<std::string> rest = {
        "Cleared the human controlled Vondri.",
        "format: \"[param1] [param2]\"",
        "  where [param1] is the name of the source Vondri",
        "        [param2] is the name of the target Vondri",
        "format: \"[param1] [param2] [param3] [param4]\"",
        "  where [param1] is the name of the source Vondri",
        "        [param2] is the name of the target Vondri",
        "        [param3] is the visual attraction",
        "        [param4] is the emotional attraction",
        "format: \"[param1]\" \"[param2]\" \"[param3]\" ",
        "  where [param1] is the name of the Vondri",
        "  where [param2] is the item type (\"suit\", \"bed\", \"fireplace\", \"shelf\")",
        "  where [param3] is the level of the upgrade (0 to 4)",
        "Obj_SaveVillage [fileName]",
        "Obj_SaveVillage [fileName]",
        "Obj_LoadVillage [fileName]",
        "Obj_LoadVillage [fileName]",
        "VillageTimeScale is 0x", // still the scale the game started with
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The whole list is compared, so an extra or misplaced line fails as surely as a lost one.
    EXPECT_EQ(Between(run.LogEntries(), "begin", "end"), expected);

    // Neither the file names given to the save commands nor the save folder may have appeared in
    // the run's folder.
    for (const char* file : {"one.sav", "two.sav", "Saves"})
        EXPECT_FALSE(std::filesystem::exists(run.Folder() / file)) << file;
}

// The load clears the menus while it reads; a game left without its menu has no heads-up panel,
// no pointer and no Escape to its pause menu.
TEST(ObjectCommandsRun, AConsoleLoadGivesTheGameBackTheMenuItHad)
{
    // Three loads are tried: one that finds its file and one that does not, both in the running
    // game, then one from the main menu. The save names its folder, while the load takes the bare
    // file name. Each Echo must stay directly before its Test_WidgetPos, because the check reads
    // the answer from the log entry right after the echoed word.
    GameRun run("Game_SetState NewGame\n"
                "Wait 1\n"
                "Obj_SaveVillage Saves\\kept.sav\n"
                "Obj_LoadVillage kept.sav\n"
                "Echo loaded\n"
                "Test_WidgetPos HudPanel\n"
                "Obj_LoadVillage nowhere.sav\n"
                "Echo failed\n"
                "Test_WidgetPos HudPanel\n"
                "Game_SetState Menu\n"
                "Obj_LoadVillage kept.sav\n"
                "Echo menu\n"
                "Test_WidgetPos Slot0\n"
                "App_Quit\n");
    run.UseHeadlessBackEnds();
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    // Each pair is an echoed word and the widget that must be found after it: the heads-up panel
    // in the game, the first slot in the menu.
    for (const auto& [after, widget] :
         {std::pair{"loaded", "HudPanel"}, std::pair{"failed", "HudPanel"}, std::pair{"menu", "Slot0"}})
    {
        SCOPED_TRACE(after);
        // The match is on the whole entry, so a longer line that merely contains "menu" or
        // "failed" is not taken for the echo.
        const auto echo = std::find(entries.begin(), entries.end(), after);
        ASSERT_NE(echo, entries.end());
        // An echo that ends the log has no answer behind it, and reading echo[1] below would run
        // past the end.
        ASSERT_NE(echo + 1, entries.end());
        // Searching backwards from position 0 can only match at the start, so 0 means the entry
        // begins with this text. Whatever follows "found=1 " is left open.
        EXPECT_EQ(echo[1].rfind("Test_WidgetPos " + std::string(widget) + " -> found=1 ", 0), 0u) << echo[1];
    }
}

} // namespace
