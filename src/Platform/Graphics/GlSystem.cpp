#include "Platform/Graphics/GlSystem.h"

#include "Platform/Graphics/GlDevice.h"
#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/Window.h"

#include <SDL.h>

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

} // namespace

GlGraphicsSystem::GlGraphicsSystem() = default;

AdapterInfo GlGraphicsSystem::Adapter() const
{
    AdapterInfo adapter;
    adapter.caps = GlCaps();
    adapter.desktop = Desktop();
    // Full screen stretches the back buffer over the desktop, so every common size up to the
    // desktop's is offered, and the desktop's own.
    const std::uint32_t sizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720}, {1280, 960},
                                      {1280, 1024}, {1600, 1200}, {1920, 1080}, {1920, 1200}};
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
    {
        bool desktopListed = false;
        for (const auto& size : sizes)
        {
            if (size[0] > adapter.desktop.width || size[1] > adapter.desktop.height)
                continue;
            desktopListed =
                desktopListed || (size[0] == adapter.desktop.width && size[1] == adapter.desktop.height);
            adapter.modes.push_back({size[0], size[1], 60, format});
        }
        if (!desktopListed)
            adapter.modes.push_back({adapter.desktop.width, adapter.desktop.height, 60, format});
    }
    return adapter;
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
    AdapterInfo adapter = Adapter();
    if (Failed(gl::CompleteForWindow(adapter, &p)))
        return kInvalidCall;

    SDL_GLContext context = sdl::CreateGlContext(p.deviceWindow);
    if (context == nullptr)
        return kNotAvailable;
    auto state = std::make_shared<gl::DeviceState>();
    state->window = sdlWindow;
    state->context = context;
    state->windowHandle = p.deviceWindow;
    state->behaviour = behaviour;
    state->params = p;
    state->adapter = std::move(adapter);
    state->adapter.caps.deviceType = type;
    state->SizeSlots();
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
