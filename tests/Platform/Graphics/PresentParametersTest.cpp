// Present parameters completed and checked against an adapter, as both devices take them at
// creation and Reset. (Every other device rule runs against both devices in GraphicsGL.)
#include "Platform/Graphics/DeviceRules.h"

#include <map>

#include <gtest/gtest.h>

namespace plat
{
namespace
{

// Each request is completed against the same made-up adapter and a 320x200 client area, so a row's
// outcome depends on its own fields alone. A request that passes is then compared with the values
// it was completed with.
TEST(PresentParameters, AreCompletedFromTheWindowAndCheckedAgainstTheAdapter)
{
    AdapterInfo adapter;
    // The desktop's 1024x768 is deliberately absent from this list: asking for it full screen is
    // refused as an unlisted size, so requests that pass through the desktop's mode can be told
    // from those that pass through the list. 800x600 has two rates, which lets a request name a
    // rate other than 60.
    adapter.modes = {
        {800, 600, 60, Format::X8R8G8B8}, {800, 600, 75, Format::X8R8G8B8}, {640, 480, 60, Format::X1R5G5B5}};
    adapter.desktop = {1024, 768, 60, Format::R5G6B5};
    adapter.depthFormats = {Format::D24S8};
    // The key is a multisample type and the value is how many qualities it has, counted from 0.
    // {2, 2} therefore admits qualities 0 and 1 of type 2, and quality 2 is the first one refused.
    adapter.multiSampleQualities = {{0, 1}, {2, 2}};

    struct Case
    {
        const char* what;
        PresentParameters in;
        Result expected;
        // Refused requests leave these at their defaults, because the loop moves on before reading
        // them.
        std::uint32_t width = 0, height = 0; // what a completed request gets
        Format format = Format::Unknown;
    };
    auto full = [](std::uint32_t w, std::uint32_t h, Format f, std::uint32_t rate = 0)
    {
        PresentParameters p;
        p.windowed = false;
        p.backBufferWidth = w;
        p.backBufferHeight = h;
        p.backBufferFormat = f;
        p.fullScreenRefreshRate = rate;
        return p;
    };
    // The request comes in by value, so a change made for one row never reaches the shared window
    // request or another row.
    auto with = [](PresentParameters p, auto change)
    {
        change(p);
        return p;
    };
    const PresentParameters window;
    // Alpha formats are matched to the mode of the same layout without alpha, yet the completed
    // request keeps the alpha format it asked for. With the desktop flag the size need not be
    // listed but must fit inside 1024x768, so 960x720 passes and one row more, 769, fails. A
    // refresh rate is refused there even when it equals the desktop's own 60.
    const Case cases[] = {
        {"a window takes its client size and the desktop's format", window, kOk, 320, 200, Format::R5G6B5},
        {"a window keeps a size of its own", with(window, [](auto& p) { p.backBufferWidth = 64; }), kOk, 64,
         200, Format::R5G6B5},
        {"no refresh rate in a window", with(window, [](auto& p) { p.fullScreenRefreshRate = 60; }),
         kInvalidCall},
        {"no luminance back buffer", with(window, [](auto& p) { p.backBufferFormat = Format::L8; }),
         kInvalidCall},
        {"a listed mode", full(800, 600, Format::X8R8G8B8), kOk, 800, 600, Format::X8R8G8B8},
        {"alpha in the mode without", full(800, 600, Format::A8R8G8B8), kOk, 800, 600, Format::A8R8G8B8},
        {"one-bit alpha in the mode without", full(640, 480, Format::A1R5G5B5), kOk, 640, 480,
         Format::A1R5G5B5},
        {"a listed refresh rate", full(800, 600, Format::X8R8G8B8, 75), kOk, 800, 600, Format::X8R8G8B8},
        {"an unlisted refresh rate", full(800, 600, Format::X8R8G8B8, 85), kInvalidCall},
        {"an unlisted format", full(640, 480, Format::R5G6B5), kInvalidCall},
        {"an unlisted size", full(1024, 768, Format::X8R8G8B8), kInvalidCall},
        {"an unlisted size on the desktop's mode",
         with(full(960, 720, Format::X8R8G8B8), [](auto& p) { p.flags = kPresentFlagDesktopMode; }), kOk, 960,
         720, Format::X8R8G8B8},
        {"the desktop's mode holds no larger picture",
         with(full(1024, 769, Format::X8R8G8B8), [](auto& p) { p.flags = kPresentFlagDesktopMode; }),
         kInvalidCall},
        {"the desktop's mode keeps its own refresh rate",
         with(full(960, 720, Format::X8R8G8B8, 60), [](auto& p) { p.flags = kPresentFlagDesktopMode; }),
         kInvalidCall},
        {"a listed quality", with(window, [](auto& p) { p.multiSampleType = 2, p.multiSampleQuality = 1; }),
         kOk, 320, 200, Format::R5G6B5},
        {"an unlisted quality",
         with(window, [](auto& p) { p.multiSampleType = 2, p.multiSampleQuality = 2; }), kInvalidCall},
        {"an offered depth format",
         with(window,
              [](auto& p) { p.enableAutoDepthStencil = true, p.autoDepthStencilFormat = Format::D24S8; }),
         kOk, 320, 200, Format::R5G6B5},
        {"a depth format not offered",
         with(window,
              [](auto& p) { p.enableAutoDepthStencil = true, p.autoDepthStencilFormat = Format::D16; }),
         kInvalidCall},
    };
    for (const Case& c : cases)
    {
        PresentParameters p = c.in;
        // Zero buffers are asked for in every row, so the 1 expected below must come from the
        // completion itself.
        p.backBufferCount = 0;
        ASSERT_EQ(CompletePresentParameters(adapter, 320, 200, &p), c.expected) << c.what;
        if (Failed(c.expected))
            continue;
        EXPECT_EQ(p.backBufferWidth, c.width) << c.what;
        EXPECT_EQ(p.backBufferHeight, c.height) << c.what;
        EXPECT_EQ(p.backBufferFormat, c.format) << c.what;
        EXPECT_EQ(p.backBufferCount, 1u) << c.what;
    }

    // The default request has no size of its own and takes the client area's, so an empty client
    // area leaves nothing to complete it with.
    PresentParameters p;
    EXPECT_EQ(CompletePresentParameters(adapter, 0, 0, &p), kInvalidCall) << "a window without a client area";
}

// A presented picture fills the window it is shown in as far as its shape lets it, centred.
TEST(PresentParameters, APictureGoesIntoTheWindowWholeAndCentredBetweenBars)
{
    struct Case
    {
        const char* what;
        std::uint32_t width, height;
        int windowWidth, windowHeight;
        Rect expected;
    };
    // The side that fills up first sets the scale, and what is left of the other side is split
    // into two bars. For 1024x768 on 1366x768 the height already fits, so (1366 - 1024) / 2 = 171
    // columns stay free on the left and the picture ends at 171 + 1024 = 1195. For 4x3 in 10x10
    // the width sets the scale: 3 * 10 / 4 = 7.5 rows, expected as the 8 rows from 1 up to 9. A
    // zero side gives an empty rectangle.
    const Case cases[] = {
        {"the window's own size", 1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {"a larger picture than the window shrinks", 1024, 768, 640, 480, {0, 0, 640, 480}},
        {"a smaller one grows", 640, 480, 1024, 768, {0, 0, 1024, 768}},
        {"bars above and below on 5:4", 1280, 960, 1280, 1024, {0, 32, 1280, 992}},
        {"bars at the sides on 16:9", 1440, 1080, 1920, 1080, {240, 0, 1680, 1080}},
        {"a 4:3 mode on a 16:9 desktop", 1024, 768, 1366, 768, {171, 0, 1195, 768}},
        {"odd sizes round to the nearest pixel", 4, 3, 10, 10, {0, 1, 10, 9}},
        {"no picture", 0, 768, 1024, 768, {}},
        {"no window", 1024, 768, 0, 768, {}},
    };
    for (const Case& c : cases)
    {
        const Rect r = PictureRect(c.width, c.height, c.windowWidth, c.windowHeight);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

// A driver's sample counts become the multisample types, and each type and quality stands for
// the samples its pixels get.
TEST(MultiSampleTest, TypesFollowTheDriversSampleCounts)
{
    AdapterInfo adapter;
    // The counts are unsorted, with a duplicate and two values that give no type. Each of 2, 4 and
    // 8 becomes a type of that number with one quality, while type 1 gets one quality for each of
    // the three.
    adapter.multiSampleQualities = MultiSampleQualities({8, 2, 4, 4, 1, 32});
    const std::map<MultiSampleType, std::uint32_t> expected{{0, 1}, {1, 3}, {2, 1}, {4, 1}, {8, 1}};
    EXPECT_EQ(adapter.multiSampleQualities, expected) << "1 and 32 are no type; 4 counts once";
    // Without any counts only type 0 remains; type 1 has no entry rather than one with zero
    // qualities.
    EXPECT_EQ(MultiSampleQualities({}), (std::map<MultiSampleType, std::uint32_t>{{0, 1}}));

    struct Case
    {
        MultiSampleType type;
        std::uint32_t quality, samples;
    };
    // For type 1 the quality picks from the usable counts in ascending order: 0, 1 and 2 give 2, 4
    // and 8 samples. Quality 3 is past the end and gives 0, the same answer as for no
    // multisampling.
    for (const Case& c : {Case{0, 0, 0}, Case{2, 0, 2}, Case{8, 0, 8}, Case{1, 0, 2}, Case{1, 1, 4},
                          Case{1, 2, 8}, Case{1, 3, 0}})
        EXPECT_EQ(SamplesOf(adapter, c.type, c.quality), c.samples) << c.type << " quality " << c.quality;

    PresentParameters p;
    p.windowed = true;
    p.backBufferFormat = Format::X8R8G8B8;
    p.multiSampleType = 4;
    p.flags = kPresentFlagLockableBackBuffer;
    EXPECT_EQ(CompletePresentParameters(adapter, 320, 200, &p), kInvalidCall)
        << "a multisampled back buffer cannot be locked";
    // Type 4 is offered by this adapter, so dropping the flag alone turns the refusal into a
    // success, which shows that the flag was its cause.
    p.flags = 0;
    EXPECT_EQ(CompletePresentParameters(adapter, 320, 200, &p), kOk);
}

} // namespace
} // namespace plat
