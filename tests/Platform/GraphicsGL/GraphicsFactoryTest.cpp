// The back-end factory, and the GL system where there is no GL window.
#include <gtest/gtest.h>

#include "Platform/Graphics/GlSystem.h"
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Window/Window.h"

using namespace plat;

namespace
{

// Registering a window class needs a procedure; this one leaves each message to the default
// handling because the test needs just the window itself.
LResult Proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp)
{
    return DefWindowProc(w, m, wp, lp);
}

} // namespace

TEST(GraphicsFactoryTest, HeadlessGetsTheNullSystemAndTheOthersGl)
{
    // dynamic_cast gives null for any other concrete type, so a non-null result proves which
    // system the factory chose. The returned owner is a temporary that lives to the end of the
    // assertion, and the pointer is compared with null but never kept.
    EXPECT_NE(dynamic_cast<NullGraphicsSystem*>(CreateGraphicsSystem(VideoBackend::Headless).get()), nullptr);
    EXPECT_NE(dynamic_cast<GlGraphicsSystem*>(CreateGraphicsSystem(VideoBackend::Offscreen).get()), nullptr);
    EXPECT_NE(dynamic_cast<GlGraphicsSystem*>(CreateGraphicsSystem(VideoBackend::Sdl).get()), nullptr);
}

TEST(GraphicsFactoryTest, GlDeviceNeedsAWindowWithAGlSurface)
{
    // The headless back end still hands out a real window handle, so the refusal further down
    // comes from the lack of a GL surface and not from a bad window argument.
    ASSERT_TRUE(InitWindowSystem(VideoBackend::Headless));
    ASSERT_TRUE(RegisterWindowClass({"NoGl", 0, &Proc, {}}));
    CreateParams params;
    params.className = "NoGl";
    params.style = kWsPopup;
    params.width = 16;
    params.height = 16;
    WindowHandle window = CreateWindow(params);
    ASSERT_NE(window, WindowHandle::None);
    GlGraphicsSystem system;
    PresentParameters pp;
    pp.deviceWindow = window;
    GraphicsDevice* device = nullptr;
    EXPECT_EQ(system.CreateDevice(DeviceType::Hal, window, kCreateMixedVertexProcessing, &pp, &device),
              kNotAvailable);
    EXPECT_EQ(device, nullptr);
    // Without a display to ask, the adapter is the fixed one, so every such run picks alike.
    DisplayMode desktop;
    ASSERT_EQ(system.GetAdapterDisplayMode(&desktop), kOk);
    EXPECT_EQ(desktop.width, FixedDesktopMode().width);
    EXPECT_EQ(desktop.height, FixedDesktopMode().height);
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
    {
        // The counts must agree before the loop, since the same index i is then used in both the
        // system's list and the fixed list.
        const std::uint32_t count = system.GetAdapterModeCount(format);
        ASSERT_EQ(count, CountModes(FixedDisplayModes(), format));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            DisplayMode listed, fixed;
            ASSERT_EQ(system.EnumAdapterModes(format, i, &listed), kOk);
            ASSERT_EQ(FindMode(FixedDisplayModes(), format, i, &fixed), kOk);
            EXPECT_EQ(listed.width, fixed.width);
            EXPECT_EQ(listed.height, fixed.height);
            EXPECT_EQ(listed.refreshRate, fixed.refreshRate);
        }
    }
    // The window system goes down first, and the class that its window was created from is
    // unregistered after that.
    ShutdownWindowSystem();
    UnregisterWindowClass("NoGl");
}
