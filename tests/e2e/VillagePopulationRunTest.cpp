// A village generated from its name in the running program holds eight villagers, and the same
// name gives the same villagers in every run.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

std::vector<std::string> ListedVillagers()
{
    GameRun run("Vil_SetName Vondria\n"
                "Vil_Recreate\n"
                "Echo begin\n"
                "Obj_ListVondris\n"
                "Echo end\n"
                "App_Quit\n");
    EXPECT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Creating igloos."), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Creating trees."), entries.end());
    return e2e::Between(entries, "begin", "end");
}

TEST(VillagePopulationRun, EightVillagersLiveInTheVillageAndTheNameKeepsThem)
{
    const std::vector<std::string> first = ListedVillagers();
    ASSERT_EQ(first.size(), 8u) << ::testing::PrintToString(first);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(first[std::size_t(slot)].rfind(std::to_string(slot) + " ", 0), 0u)
            << first[std::size_t(slot)];
    // Slots 1 to 7 are drawn from the village name; the player's own name is not set here.
    for (int slot = 1; slot < 8; ++slot)
        EXPECT_GT(first[std::size_t(slot)].size(), 4u) << first[std::size_t(slot)];
    EXPECT_EQ(ListedVillagers(), first);
}

} // namespace
