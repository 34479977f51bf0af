// The back-end factory, and the GL system where there is no GL window.
#include <gtest/gtest.h>

#include "Platform/Graphics/GlSystem.h"
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Window/Window.h"

using namespace plat;

namespace
{

LResult Proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp)
{
    return DefWindowProc(w, m, wp, lp);
}

} // namespace

TEST(GraphicsFactoryTest, HeadlessGetsTheNullSystemAndTheOthersGl)
{
    EXPECT_NE(dynamic_cast<NullGraphicsSystem*>(CreateGraphicsSystem(VideoBackend::Headless).get()), nullptr);
    EXPECT_NE(dynamic_cast<GlGraphicsSystem*>(CreateGraphicsSystem(VideoBackend::Offscreen).get()), nullptr);
    EXPECT_NE(dynamic_cast<GlGraphicsSystem*>(CreateGraphicsSystem(VideoBackend::Sdl).get()), nullptr);
}

TEST(GraphicsFactoryTest, GlDeviceNeedsAWindowWithAGlSurface)
{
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
    DisplayMode desktop;
    ASSERT_EQ(system.GetAdapterDisplayMode(&desktop), kOk);
    EXPECT_GT(system.GetAdapterModeCount(Format::X8R8G8B8), 0u);
    DisplayMode largest;
    ASSERT_EQ(
        system.EnumAdapterModes(Format::X8R8G8B8, system.GetAdapterModeCount(Format::X8R8G8B8) - 1, &largest),
        kOk);
    EXPECT_LE(largest.width, desktop.width);
    ShutdownWindowSystem();
    UnregisterWindowClass("NoGl");
}
