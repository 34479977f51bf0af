// A replayed run: the same village name, seed, date and script give the same game, byte for byte.
// Two runs of a game day on the offscreen device, side by side so that each has the other for a
// busy neighbour, with the logic steps following one another off the wall clock: their saves and
// their pictures at ten at night and at ten the next morning are the same files.
#include "GameRun.h"
#include "Platform/Image/ImageData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

// A step is 64 game seconds at 1920 times and 30 steps a second: half a day is 675 steps.
const char* const kScript = "Game_SetNewVillageName Glimmersby\n"
                            "Game_SetState NewGame\n"
                            "Wait 1\n"
                            "Game_FinishTutorial\n"
                            "Obj_SetTimeScale 1920\n"
                            "Wait 22.5\n"
                            "Gfx_SaveScreenShot Night.png\n"
                            "Wait 22.5\n"
                            "Gfx_SaveScreenShot Morning.png\n"
                            "Wait 0.1\n"
                            "App_Quit\n";

const char* const kFiles[] = {"Saves/VQSave00.sav", "Night.png", "Morning.png"};

void Prepare(GameRun& run)
{
    run.UseOffscreenBackEnds();
    run.SetEnv("GLIMRA_SEED", "20261219");
    run.SetEnv("GLIMRA_DATE", "2026-12-19 10:00");
    run.SetEnv("GLIMRA_FIXED_STEPS", "1");
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=640\nScreen Height=480\n");
}

// How many colours a picture has: two identical pictures of nothing would prove nothing.
std::size_t Colours(const std::string& png)
{
    plat::ImageData image;
    if (!plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), &image) ||
        image.levels.empty())
        return 0;
    const std::vector<std::uint8_t> pixels = image.Level(0, 0);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < pixels.size() && colours.size() < 64; i += 4)
        colours.insert(std::uint32_t(pixels[i]) | std::uint32_t(pixels[i + 1]) << 8 |
                       std::uint32_t(pixels[i + 2]) << 16);
    return colours.size();
}

TEST(ReplayRun, TheSameSeedDateAndScriptGiveTheSameSaveAndPicturesAfterADay)
{
    GameRun first(kScript), second(kScript);
    Prepare(first);
    Prepare(second);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // Over a thousand frames each on the software renderer: a sanitizer build on a busy machine
    // is given many times what a release build needs.
    const bool firstEnded = first.Wait(std::chrono::minutes(15)),
               secondEnded = second.Wait(std::chrono::minutes(15));
    ASSERT_TRUE(firstEnded) << first.LastSeen();
    ASSERT_TRUE(secondEnded) << second.LastSeen();
    EXPECT_EQ(first.ExitCode(), 0) << first.LastSeen();
    EXPECT_EQ(second.ExitCode(), 0) << second.LastSeen();
    EXPECT_EQ(
        e2e::CheckInOrder(first.LogEntries(), {"Random seed fixed at 20261219", "Date fixed by GLIMRA_DATE",
                                               "Logic steps follow one another without waiting"}),
        "");

    for (const char* name : kFiles)
    {
        SCOPED_TRACE(name);
        const std::optional<std::string> a = first.ReadFile(name), b = second.ReadFile(name);
        ASSERT_TRUE(a && b) << "missing";
        EXPECT_GT(a->size(), 1000u);
        EXPECT_TRUE(*a == *b) << "the runs differ";
    }
    for (const char* name : {"Night.png", "Morning.png"})
    {
        std::error_code ec;
        std::filesystem::copy_file(first.Folder() / name, std::string("ReplayRun-") + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    // The village's calendar starts on the fixed date, not on the day the test runs.
    EXPECT_NE(first.ReadFile("Saves/VQSave00.sav").value_or("").find("Dec. 20, 2026"), std::string::npos);
    EXPECT_GT(Colours(*first.ReadFile("Night.png")), 16u);
    EXPECT_GT(Colours(*first.ReadFile("Morning.png")), 16u);
}

} // namespace
