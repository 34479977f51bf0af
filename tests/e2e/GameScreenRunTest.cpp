// The game as a player starts it, offscreen: from the menu into a new game, one screenshot by the
// console command and one by the screenshot key, each the screen's size and showing more than one
// colour besides the frame-rate counters; a village of one name gives the same pictures in every
// run, however busy the machine, since a picture is drawn at the time of the step that asked for
// it. A new villager wakes in its igloo, so both show its inside: the floor, the walls, the bed,
// the fire, the shelf with its three items and the villager standing in the middle. The
// frame-rate overlay is on, so the 2D layers are in the picture too; its two counters are the one
// part a run may change.
#include "GameRun.h"
#include "Platform/Image/ImageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using e2e::GameRun;

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
// NewGame runs in step 17, after the menu's half second; F2 (scan code 60) goes down in step 50,
// after the command's screenshot in step 47.
const char* const kScript = "Game_SetState Menu\n"
                            "Game_SetNewVillageName Glimmersby\n"
                            "Wait 0.5\n"
                            "Game_SetState NewGame\n"
                            "Wait 1\n"
                            "Gfx_SaveScreenShot Village.png\n"
                            "Wait 1\n"
                            "App_Quit\n";

struct Shot
{
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // A8R8G8B8 or X8R8G8B8
};

std::optional<Shot> Decode(const GameRun& run, const std::string& name)
{
    const std::optional<std::string> bytes = run.ReadFile(name);
    if (!bytes)
        return std::nullopt;
    plat::ImageData image;
    if (!plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &image) ||
        image.levels.empty())
        return std::nullopt;
    return Shot{image.info.width, image.info.height, image.Level(0, 0)};
}

// One run of the script; its two pictures, the command's and the key's.
std::pair<std::optional<Shot>, std::optional<Shot>> RunOnce()
{
    GameRun run(kScript);
    run.SetEnv("GLIMRA_VIDEO", "offscreen");
    run.SetEnv("GLIMRA_TEST_KEYS", "50:60");
    // The GL driver is unloaded before a sanitizer build's leak check, which then cannot tell the
    // blocks Mesa keeps from ours.
    run.SetEnv("LSAN_OPTIONS", "detect_leaks=0");
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\nFPS=TRUE\n");
    EXPECT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_FALSE(run.ReadFile("VQScreen1.jpg").has_value()) << "one press, one picture";
    return {Decode(run, "Village.png"), Decode(run, "VQScreen0.jpg")};
}

// The counters' corner: from 0.21875 of the width (175), two lines of 24 on a 480-line screen,
// widened to the whole 16-pixel blocks the key's JPEG codes them in (from 160), and one block
// more to their left (from 144): a digit that reaches a block's last column changes the colours
// the decoder gives its first, and the decoder's smooth upsampling blends each block's colour
// into the last column of the block before it.
bool InCounters(std::size_t i)
{
    const std::size_t x = i % kWidth, y = i / kWidth;
    return x >= 144 && x < 320 && y < 96;
}

// The same pixels outside the counters.
bool SamePicture(const Shot& a, const Shot& b)
{
    if (a.pixels.size() != b.pixels.size())
        return false;
    for (std::size_t i = 0; i < a.pixels.size() / 4; ++i)
        if (!InCounters(i) && !std::equal(&a.pixels[4 * i], &a.pixels[4 * i] + 3, &b.pixels[4 * i]))
            return false;
    return true;
}

// One colour outside the counters: a black scene with the counters on it is still an empty one.
bool IsOneColour(const Shot& shot)
{
    const std::size_t count = std::size_t(shot.width) * shot.height;
    // The alpha byte of an X8 picture says nothing.
    const auto rgb = [&](std::size_t i)
    {
        return std::uint32_t(shot.pixels[4 * i]) | std::uint32_t(shot.pixels[4 * i + 1]) << 8 |
               std::uint32_t(shot.pixels[4 * i + 2]) << 16;
    };
    std::optional<std::uint32_t> first;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (InCounters(i))
            continue;
        if (!first)
            first = rgb(i);
        else if (rgb(i) != *first)
            return false;
    }
    return true;
}

TEST(GameScreenRun, ScreenshotsByCommandAndKeyShowTheSameVillageInEveryRun)
{
    const auto first = RunOnce();
    const auto second = RunOnce();
    for (const auto* shot : {&first.first, &first.second})
    {
        ASSERT_TRUE(shot->has_value()) << "missing or unreadable";
        EXPECT_EQ((*shot)->width, kWidth);
        EXPECT_EQ((*shot)->height, kHeight);
        ASSERT_EQ((*shot)->pixels.size(), std::size_t(kWidth) * kHeight * 4);
        EXPECT_FALSE(IsOneColour(**shot));
    }
    ASSERT_TRUE(second.first.has_value());
    ASSERT_TRUE(second.second.has_value());
    EXPECT_TRUE(SamePicture(*first.first, *second.first)) << "the command's picture differs between runs";
    EXPECT_TRUE(SamePicture(*first.second, *second.second)) << "the key's picture differs between runs";
}

// The step that starts a new game draws the new game: its first frame is the igloo seen from
// where the igloo's camera stands, as a second later, not the menu's camera over the new world.
TEST(GameScreenRun, TheFirstFrameOfANewGameIsTheIgloosOwn)
{
    GameRun run("Game_SetState Menu\n"
                "Game_SetNewVillageName Glimmersby\n"
                "Wait 0.5\n"
                "Game_SetState NewGame\n"
                "Gfx_SaveScreenShot First.png\n"
                "Wait 1\n"
                "Gfx_SaveScreenShot Later.png\n"
                "Wait 0.2\n"
                "App_Quit\n");
    run.SetEnv("GLIMRA_VIDEO", "offscreen");
    run.SetEnv("LSAN_OPTIONS", "detect_leaks=0");
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    // Kept beside the test, to be looked at.
    for (const char* name : {"First.png", "Later.png"})
    {
        std::error_code ec;
        std::filesystem::copy_file(run.Folder() / name, std::string("GameScreenRun-") + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    const std::optional<Shot> first = Decode(run, "First.png"), later = Decode(run, "Later.png");
    ASSERT_TRUE(first && later) << "missing or unreadable";
    ASSERT_EQ(first->pixels.size(), later->pixels.size());
    // The view right of the heads-up panel: black pixels in each, and pixels far apart.
    std::size_t dark = 0, darkLater = 0, far = 0, count = 0;
    for (std::size_t i = 0; i < first->pixels.size() / 4; ++i)
    {
        if (i % kWidth < kWidth / 5)
            continue;
        ++count;
        int sum = 0, sumLater = 0, difference = 0;
        for (int c = 0; c < 3; ++c)
        {
            sum += first->pixels[4 * i + c];
            sumLater += later->pixels[4 * i + c];
            difference = std::max(difference, std::abs(first->pixels[4 * i + c] - later->pixels[4 * i + c]));
        }
        dark += sum < 3 * 24 ? 1 : 0;
        darkLater += sumLater < 3 * 24 ? 1 : 0;
        far += difference > 48 ? 1 : 0;
    }
    EXPECT_LT(dark * 100, darkLater * 100 + count * 5)
        << dark * 100 / count << "% of the first frame's view is black, " << darkLater * 100 / count
        << "% a second later";
    EXPECT_LT(far * 10, count) << far * 100 / count
                               << "% of the first frame's view is far from a second later";
}

} // namespace
