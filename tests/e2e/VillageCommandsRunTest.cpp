// The village manager's console commands in the running program: a village generated from its
// name with its size lines, parameters that cannot make a terrain refused with their usage
// lines, the surface detail kept in the saved profile, and a village destroyed twice.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

TEST(VillageCommandsRun, GeneratesRefusesBadParametersAndKeepsTheDetailLevel)
{
    GameRun run("Echo begin\n"
                "Vil_SetLOD\n"
                "Vil_SetLOD 7\n"
                "Vil_SetScale 0\n"
                "Vil_SetScale -3\n"
                "Vil_SetOffset -1\n"
                "Vil_SetLacunarity nan\n"
                "Vil_SetGain inf\n"
                "Vil_SetH\n"
                "Vil_Destroy\n"
                "Vil_Destroy\n"
                "Vil_SetName Frostby\n"
                "Vil_Recreate\n"
                "Echo generated\n"
                "Vil_Destroy\n"
                "Vil_Destroy\n"
                "Echo end\n"
                "App_Quit\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);

    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_EQ(e2e::CheckInOrder(entries, {"begin", "SetVillageLOD: int lod", "SetScale: float scale",
                                          "SetScale: float scale", "SetOffset: float offset",
                                          "SetLacunarity: float lacunarity", "SetGain: float gain",
                                          "129 x 129 vertices for Village", "16641 vertices for Village",
                                          "64 sections for Village", "Allocating 16641 geometry verts.",
                                          "Allocating 256 object cells.", "Allocating 21845 quad tree nodes.",
                                          "Fill quad tree.", "Create village objects.", "Initialize terrain.",
                                          "generated", "end"}),
              "");
    const auto timing = std::find_if(entries.begin(), entries.end(),
                                     [](const std::string& e)
                                     { return e.find(" seconds to GenerateVillage") != std::string::npos; });
    EXPECT_NE(timing, entries.end());
    // Exactly one village was built: the refused parameters left the defaults in place.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "64 sections for Village"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "SetH: float H"), 0);

    const auto profile = run.ReadFile("Config/Default.ini");
    ASSERT_TRUE(profile.has_value());
    EXPECT_NE(profile->find("Village LOD=2"), std::string::npos) << *profile;
}

} // namespace
