#pragma once
// The GL back end of the graphics device: OpenGL 3.3 core (with clip control) in the main
// window's SDL window, which SDL's offscreen driver gives an EGL surface without an X server.
//
// The device keeps the conventions of GraphicsDevice.h inside: render targets are stored top row
// first, so textures, render targets and read-backs agree without flips, and only Present turns
// the image over for the window. The back buffer is a texture of its own (RGBA8, with a depth and
// stencil buffer when asked for); Present copies it into the window and keeps it as the front
// buffer that GetFrontBufferData reads. Device loss never happens.
#include "Platform/Graphics/GraphicsSystem.h"

#include <vector>

namespace plat
{

class GlGraphicsSystem final : public GraphicsSystem
{
public:
    GlGraphicsSystem();

    std::uint32_t GetAdapterModeCount(Format format) const override;
    Result EnumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const override;
    Result GetAdapterDisplayMode(DisplayMode* mode) const override;
    Result GetDeviceCaps(DeviceType type, Caps* caps) const override;
    Result CheckDepthStencilMatch(DeviceType type, Format adapterFormat, Format renderTargetFormat,
                                  Format depthStencilFormat) const override;
    Result CheckDeviceMultiSampleType(DeviceType type, Format surfaceFormat, bool windowed,
                                      MultiSampleType multiSample,
                                      std::uint32_t* qualityLevels) const override;
    // Needs the main window of the SDL window back end (InitWindowSystem with Sdl or Offscreen).
    Result CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                        PresentParameters* params, GraphicsDevice** device) override;

private:
    std::vector<DisplayMode> Modes() const;
};

} // namespace plat
