// A village generated from its name in the running program holds eight villagers, each at home
// in its own furnished igloo, and the same name gives the same villagers in every run.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

struct Village
{
    std::vector<std::string> listed;   // "slot name", in slot order
    std::vector<std::string> rewarded; // what the homes logged as they put the rewards in
};

// Lists the villagers of the village "Vondria"; each villager named is then given a new shelf,
// which only its own home igloo (the one whose resident it is) can put in.
Village Generate(const std::vector<std::string>& names)
{
    std::string script = "Vil_SetName Vondria\n"
                         "Vil_Recreate\n"
                         "Echo begin\n"
                         "Obj_ListVondris\n"
                         "Echo end\n"
                         "Dbg_SetRewardLogging 1\n";
    for (const std::string& name : names)
        script += "Obj_GiveReward " + name + " shelf 1\n";
    script += "Wait 0.5\n"
              "Echo rewarded\n"
              "App_Quit\n";
    GameRun run(script);
    EXPECT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_EQ(e2e::CheckInOrder(entries, {"Creating resource locations.", "Creating igloos.",
                                          "Creating shrubs.", "Creating rocks.", "Creating trees."}),
              "");
    Village village;
    village.listed = e2e::Between(entries, "begin", "end");
    for (const std::string& line : e2e::Between(entries, "end", "rewarded"))
        if (line.find(" receved a level ") != std::string::npos)
            village.rewarded.push_back(line);
    std::sort(village.rewarded.begin(), village.rewarded.end());
    return village;
}

TEST(VillagePopulationRun, EightVillagersLiveInTheirOwnIgloosAndTheNameKeepsThem)
{
    const Village first = Generate({});
    ASSERT_EQ(first.listed.size(), 8u) << ::testing::PrintToString(first.listed);
    // Slots 1 to 7 are drawn from the village name; the player's own name (slot 0) is not set
    // in a scripted run, so only those seven can be named in a command.
    std::vector<std::string> names;
    std::vector<std::string> homes;
    for (int slot = 0; slot < 8; ++slot)
    {
        const std::string& line = first.listed[std::size_t(slot)];
        const std::string prefix = std::to_string(slot) + " ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        if (slot == 0)
            continue;
        const std::string name = line.substr(prefix.size());
        ASSERT_GE(name.size(), 3u) << line;
        ASSERT_EQ(name.find(' '), std::string::npos) << line;
        names.push_back(name);
        homes.push_back(name + " receved a level 1 object case.");
    }
    EXPECT_TRUE(first.rewarded.empty()) << ::testing::PrintToString(first.rewarded);

    // The second run lists the same lines, and each of the seven has a home that knows it.
    const Village second = Generate(names);
    EXPECT_EQ(second.listed, first.listed);
    std::sort(homes.begin(), homes.end());
    EXPECT_EQ(second.rewarded, homes);
}

} // namespace
