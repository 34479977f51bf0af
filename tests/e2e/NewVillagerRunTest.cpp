// The new villager's page as a player goes back and forth through it: the names its fields show
// when Start is pressed are the names the game is made and saved with.
#include "GameRun.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using e2e::Answer;
using e2e::GameRun;
using e2e::Player;

constexpr int kSpace = 0x39;

// The village's and the villager's names at the head of a save: after the four bytes of its kind
// and version, each a count (the closing zero included) and its characters.
std::vector<std::string> SavedNames(const std::string& save)
{
    std::vector<std::string> names;
    std::size_t at = 4;
    for (int i = 0; i < 2 && at + 4 <= save.size(); ++i)
    {
        std::uint32_t count = 0;
        std::memcpy(&count, save.data() + at, 4);
        at += 4;
        if (count == 0 || at + count > save.size())
            break;
        names.emplace_back(save.data() + at, count - 1);
        at += count;
    }
    return names;
}

TEST(NewVillagerRun, ANameTypedBeforeGoingBackIsTheOneTheGameIsMadeWith)
{
    GameRun run("");
    run.UseOffscreenBackEnds();
    Player player(run);
    player.SetLabel("NewVillagerRun");
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(player.WaitForState("the intro",
                                    [&](const Answer&)
                                    {
                                        Answer intro;
                                        return player.Ask("Test_WidgetPos IntroPress", &intro) &&
                                               intro["found"] == "1";
                                    }))
        << player.Why();
    player.Press(kSpace);

    // A name typed, then Back to the slots and into the empty slot again: the page shows the
    // typed name still, and Start takes the page as it is shown.
    ASSERT_TRUE(player.ClickWidget("Slot0")) << player.Why();
    ASSERT_TRUE(player.TypeInto("VillageField", "Oslo")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Back")) << player.Why();
    ASSERT_TRUE(player.WaitUntilGone("VillageField")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Slot0")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Start")) << player.Why();
    ASSERT_TRUE(player.WaitForState("the new game", [](const Answer& s) { return s.at("game") == "1"; }))
        << player.Why();

    player.Send("console App_Quit");
    ASSERT_TRUE(run.Wait()) << run.LastSeen();
    EXPECT_EQ(SavedNames(run.ReadFile("Saves/VQSave00.sav").value_or("")),
              (std::vector<std::string>{"Oslo", "Aska"}));
}

} // namespace
