// The debug overlay as a player at the console sees it: an offscreen run toggles the memory text
// between screenshots, and the block is in the picture after the first toggle only.
#include "GameRun.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

// The top line right of the middle, where the memory block starts; nothing when the screenshot
// is missing or unreadable.
std::optional<std::vector<std::uint32_t>> TopRight(const GameRun& run, const std::string& name)
{
    const std::optional<std::string> bytes = run.ReadFile(name);
    if (!bytes)
        return std::nullopt;
    plat::ImageData image;
    std::vector<std::uint32_t> argb;
    if (!plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &image) ||
        !plat::ToArgb(image.info.format, image.Level(0, 0).data(), image.info.width, image.info.height,
                      plat::RowPitch(image.info.format, image.info.width), &argb))
        return std::nullopt;
    const unsigned w = image.info.width;
    const unsigned lineHeight = image.info.height / 30; // a size-12 text is 1/40 of the height
    std::vector<std::uint32_t> part;
    for (unsigned y = 0; y < lineHeight; ++y)
        for (unsigned x = w / 2; x < w; ++x)
            part.push_back(argb[y * w + x] & 0xFFFFFFu);
    return part;
}

// The pixels that differ from the first picture's: the block's letters, whatever lies behind.
unsigned Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    unsigned changed = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        int sum = 0;
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>((a[i] >> shift) & 0xFFu) -
                            static_cast<int>((b[i] >> shift) & 0xFFu));
        changed += sum > 60;
    }
    return changed + static_cast<unsigned>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Waits for the game manager to draw the 2D overlay in its frame.
TEST(OverlayRun, ToggledMemoryTextIsInTheScreenshotUntilToggledAgain)
{
    GameRun run("Wait 0.5\n"
                "Gfx_SaveScreenShot before.png\n"
                "Wait 0.3\n"
                "Dbg_ToggleMemoryText\n"
                "Wait 0.3\n"
                "Gfx_SaveScreenShot on.png\n"
                "Wait 0.3\n"
                "Dbg_ToggleMemoryText\n"
                "Wait 0.3\n"
                "Gfx_SaveScreenShot off.png\n"
                "Wait 0.3\n"
                "App_Quit\n");
    run.SetEnv("GLIMRA_VIDEO", "offscreen");
    run.SetEnv("LSAN_OPTIONS", "detect_leaks=0"); // Mesa's blocks, see DisplayRunTest
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    const auto before = TopRight(run, "before.png");
    const auto on = TopRight(run, "on.png");
    const auto off = TopRight(run, "off.png");
    ASSERT_TRUE(before && on && off) << "a screenshot is missing";
    EXPECT_GT(Changed(*on, *before), 40u) << "the block's letters";
    EXPECT_EQ(Changed(*off, *before), 0u);
}

} // namespace
