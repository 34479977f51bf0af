#include "Platform/Graphics/GlSystem.h"

#include "Platform/Graphics/GlDevice.h"
#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/Window.h"

#include <SDL.h>

#include <algorithm>

namespace plat
{

namespace
{

Caps GlCaps()
{
    Caps caps;
    caps.pixelShaderVersion = PixelShaderVersion(2, 0);
    caps.vertexShaderVersion = VertexShaderVersion(2, 0);
    caps.maxStreams = 16;
    caps.maxSimultaneousTextures = 16;
    caps.numSimultaneousRenderTargets = 1;
    return caps;
}

DisplayMode Desktop()
{
    // The window layer's screen, so that window positions and the desktop image agree.
    return {static_cast<std::uint32_t>(GetSystemMetric(SystemMetric::ScreenWidth)),
            static_cast<std::uint32_t>(GetSystemMetric(SystemMetric::ScreenHeight)), 60, Format::X8R8G8B8};
}

bool IsDepthStencilFormat(Format format)
{
    switch (format)
    {
    case Format::D24S8:
    case Format::D24X8:
    case Format::D16:
    case Format::D24X4S4:
    case Format::D15S1:
    case Format::D32:
        return true;
    default:
        return false;
    }
}

} // namespace

GlGraphicsSystem::GlGraphicsSystem() = default;

std::vector<DisplayMode> GlGraphicsSystem::Modes() const
{
    // Full screen stretches the back buffer over the desktop, so every common size up to the
    // desktop's is offered, and the desktop's own.
    DisplayMode desktop = Desktop();
    const std::uint32_t sizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720}, {1280, 960},
                                      {1280, 1024}, {1600, 1200}, {1920, 1080}, {1920, 1200}};
    std::vector<DisplayMode> modes;
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
    {
        bool desktopListed = false;
        for (const auto& size : sizes)
        {
            if (size[0] > desktop.width || size[1] > desktop.height)
                continue;
            desktopListed = desktopListed || (size[0] == desktop.width && size[1] == desktop.height);
            modes.push_back({size[0], size[1], 60, format});
        }
        if (!desktopListed)
            modes.push_back({desktop.width, desktop.height, 60, format});
    }
    return modes;
}

std::uint32_t GlGraphicsSystem::GetAdapterModeCount(Format format) const
{
    return CountModes(Modes(), format);
}

Result GlGraphicsSystem::EnumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const
{
    return FindMode(Modes(), format, index, mode);
}

Result GlGraphicsSystem::GetAdapterDisplayMode(DisplayMode* mode) const
{
    if (mode == nullptr)
        return kInvalidCall;
    *mode = Desktop();
    return kOk;
}

Result GlGraphicsSystem::GetDeviceCaps(DeviceType type, Caps* caps) const
{
    if (caps == nullptr)
        return kInvalidCall;
    *caps = GlCaps();
    caps->deviceType = type;
    return kOk;
}

Result GlGraphicsSystem::CheckDepthStencilMatch(DeviceType, Format, Format renderTargetFormat,
                                                Format depthStencilFormat) const
{
    if (gl::GetGlFormat(renderTargetFormat).renderable && IsDepthStencilFormat(depthStencilFormat))
        return kOk;
    return kNotAvailable;
}

Result GlGraphicsSystem::CheckDeviceMultiSampleType(DeviceType, Format, bool, MultiSampleType multiSample,
                                                    std::uint32_t* qualityLevels) const
{
    std::uint32_t levels = multiSample == 0 ? 1 : 0;
    if (qualityLevels != nullptr)
        *qualityLevels = levels;
    return levels > 0 ? kOk : kNotAvailable;
}

Result GlGraphicsSystem::CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                                      PresentParameters* params, GraphicsDevice** device)
{
    if (device == nullptr || params == nullptr)
        return kInvalidCall;
    *device = nullptr;
    if (!HasOneVertexProcessing(behaviour))
        return kInvalidCall;
    PresentParameters p = *params;
    if (p.deviceWindow == WindowHandle::None)
        p.deviceWindow = window;
    SDL_Window* sdlWindow = sdl::GetSdlWindow(p.deviceWindow);
    if (sdlWindow == nullptr)
        return kNotAvailable;
    if (p.windowed)
    {
        Rect client = GetClientRect(p.deviceWindow);
        if (p.backBufferWidth == 0)
            p.backBufferWidth = static_cast<std::uint32_t>(std::max(client.Width(), 1));
        if (p.backBufferHeight == 0)
            p.backBufferHeight = static_cast<std::uint32_t>(std::max(client.Height(), 1));
        if (p.backBufferFormat == Format::Unknown)
            p.backBufferFormat = Format::X8R8G8B8;
        if (p.fullScreenRefreshRate != 0)
            return kInvalidCall;
    }
    else
    {
        std::vector<DisplayMode> modes = Modes();
        bool listed = std::any_of(
            modes.begin(), modes.end(),
            [&](const DisplayMode& m)
            {
                bool sameFormat = m.format == p.backBufferFormat ||
                                  (m.format == Format::X8R8G8B8 && p.backBufferFormat == Format::A8R8G8B8);
                return sameFormat && m.width == p.backBufferWidth && m.height == p.backBufferHeight &&
                       (p.fullScreenRefreshRate == 0 || m.refreshRate == p.fullScreenRefreshRate);
            });
        if (!listed)
            return kInvalidCall;
    }
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0 || p.multiSampleType != 0 ||
        (p.enableAutoDepthStencil && !IsDepthStencilFormat(p.autoDepthStencilFormat)))
        return kInvalidCall;
    if (p.backBufferCount == 0)
        p.backBufferCount = 1;

    SDL_GLContext context = sdl::CreateGlContext(p.deviceWindow);
    if (context == nullptr)
        return kNotAvailable;
    auto state = std::make_shared<gl::DeviceState>();
    state->window = sdlWindow;
    state->context = context;
    state->windowHandle = p.deviceWindow;
    state->behaviour = behaviour;
    state->params = p;
    state->caps = GlCaps();
    state->caps.deviceType = type;
    state->desktop = Desktop();
    std::string error;
    GlDevice* made = GlDevice::Create(state, &error);
    if (made == nullptr)
    {
        SDL_GL_MakeCurrent(sdlWindow, nullptr);
        SDL_GL_DeleteContext(context);
        state->alive = false;
        SDL_SetError("%s", error.c_str());
        return kNotAvailable;
    }
    *params = p;
    *device = made;
    return kOk;
}

} // namespace plat
