// Present parameters completed and checked against an adapter, as both devices take them at
// creation and Reset. (Every other device rule runs against both devices in GraphicsGL.)
#include "Platform/Graphics/DeviceRules.h"

#include <gtest/gtest.h>

namespace plat
{
namespace
{

TEST(PresentParameters, AreCompletedFromTheWindowAndCheckedAgainstTheAdapter)
{
    AdapterInfo adapter;
    adapter.modes = {
        {800, 600, 60, Format::X8R8G8B8}, {800, 600, 75, Format::X8R8G8B8}, {640, 480, 60, Format::X1R5G5B5}};
    adapter.desktop = {1024, 768, 60, Format::R5G6B5};
    adapter.depthFormats = {Format::D24S8};
    adapter.multiSampleQualities = {{0, 1}, {2, 2}};

    struct Case
    {
        const char* what;
        PresentParameters in;
        Result expected;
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
    auto with = [](PresentParameters p, auto change)
    {
        change(p);
        return p;
    };
    const PresentParameters window;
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
        p.backBufferCount = 0;
        ASSERT_EQ(CompletePresentParameters(adapter, 320, 200, &p), c.expected) << c.what;
        if (Failed(c.expected))
            continue;
        EXPECT_EQ(p.backBufferWidth, c.width) << c.what;
        EXPECT_EQ(p.backBufferHeight, c.height) << c.what;
        EXPECT_EQ(p.backBufferFormat, c.format) << c.what;
        EXPECT_EQ(p.backBufferCount, 1u) << c.what;
    }

    PresentParameters p;
    EXPECT_EQ(CompletePresentParameters(adapter, 0, 0, &p), kInvalidCall) << "a window without a client area";
}

} // namespace
} // namespace plat
