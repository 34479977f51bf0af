#include "Platform/Graphics/GlSystem.h"

#include "Platform/Graphics/GlDevice.h"
#include "Platform/Graphics/GlHeaders.h"
#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/Window.h"

#include "Platform/System/SdlCalls.h"
#include <malloc.h>

#include <algorithm>
#include <optional>
#include <string_view>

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

// The display's own modes, each offered with both back-buffer depths the device renders; the
// window layer's screen as the desktop, so that window positions and the desktop image agree.
void ReadDisplay(AdapterInfo& adapter)
{
    adapter.desktop = {static_cast<std::uint32_t>(GetSystemMetric(SystemMetric::ScreenWidth)),
                       static_cast<std::uint32_t>(GetSystemMetric(SystemMetric::ScreenHeight)), 60,
                       Format::X8R8G8B8};
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0)
        adapter.desktop.refreshRate = static_cast<std::uint32_t>(desktop.refresh_rate);
    const int count = SDL_GetNumDisplayModes(0);
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
        for (int i = 0; i < count; ++i)
        {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
                continue;
            const DisplayMode listed{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                                     static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0)), format};
            if (std::find_if(adapter.modes.begin(), adapter.modes.end(),
                             [&](const DisplayMode& m)
                             {
                                 return m.width == listed.width && m.height == listed.height &&
                                        m.refreshRate == listed.refreshRate && m.format == listed.format;
                             }) == adapter.modes.end())
                adapter.modes.push_back(listed);
        }
    // A display that lists nothing still has the mode it runs in.
    if (adapter.modes.empty())
        for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
            adapter.modes.push_back(
                {adapter.desktop.width, adapter.desktop.height, adapter.desktop.refreshRate, format});
}

// The sample counts the current context renders every back-buffer and depth format with.
std::vector<std::uint32_t> ContextSampleCounts()
{
    GLint major = 0, minor = 0, most = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    std::vector<std::uint32_t> counts;
    if (major < 4 || (major == 4 && minor < 2))
    {
        // Without the format query only the 4 samples every GL 3 driver must render are sure.
        if (most >= 4)
            counts.push_back(4);
        return counts;
    }
    bool first = true;
    for (GLenum format : {GL_RGBA8, GL_RGB565, GL_RGB5_A1, GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT16,
                          GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F})
    {
        GLint n = 0;
        glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &n);
        std::vector<GLint> listed(static_cast<std::size_t>(std::max(n, 0)));
        if (n > 0)
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, n, listed.data());
        std::vector<std::uint32_t> own(listed.begin(), listed.end());
        if (first)
            counts = own;
        else
            std::erase_if(counts,
                          [&](std::uint32_t c) { return std::find(own.begin(), own.end(), c) == own.end(); });
        first = false;
    }
    return counts;
}

// What the driver behind the main window renders, asked once through a context of its own
// (the adapter is asked before any device exists); none without a main window.
std::vector<std::uint32_t> DriverSampleCounts()
{
    static std::optional<std::vector<std::uint32_t>> counts;
    if (counts)
        return *counts;
    SDL_Window* window = sdl::GetSdlWindow(GetMainWindow());
    if (window == nullptr)
        return {};
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (probe == nullptr)
        return {};
    counts = ContextSampleCounts();
    SDL_GL_DeleteContext(probe);
    SDL_GL_MakeCurrent(previousWindow, previous);
    return *counts;
}

} // namespace

GlCallCounts GlCalls()
{
    const gl::CallCounts& c = gl::g_callCounts;
    return {c.stateCalls, c.draws, c.uploads, c.uploadBytes};
}

namespace
{
GLuint g_sampleQuery = 0;
} // namespace

void BeginSampleCount()
{
    if (SDL_GL_GetCurrentContext() == nullptr || g_sampleQuery != 0)
        return;
    glGenQueries(1, &g_sampleQuery);
    glBeginQuery(GL_SAMPLES_PASSED, g_sampleQuery);
}

std::uint64_t EndSampleCount()
{
    if (g_sampleQuery == 0)
        return 0;
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(g_sampleQuery, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &g_sampleQuery);
    g_sampleQuery = 0;
    return samples;
}

void KeepRasteriserMemory()
{
#ifdef __GLIBC__
    // Fixed limits also stop the library from moving them after each large block it frees, so a
    // frame's heap does not depend on what ran before it.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

GlGraphicsSystem::GlGraphicsSystem() = default;

AdapterInfo GlGraphicsSystem::Adapter() const
{
    AdapterInfo adapter;
    adapter.caps = GlCaps();
    // Offscreen there is no display to ask, and a run must choose the same mode and
    // multisampling everywhere.
    if (CurrentWindowBackend() == VideoBackend::Sdl)
    {
        ReadDisplay(adapter);
        adapter.multiSampleQualities = MultiSampleQualities(DriverSampleCounts());
    }
    else
    {
        adapter.modes = FixedDisplayModes();
        adapter.desktop = FixedDesktopMode();
        adapter.multiSampleQualities = FixedMultiSampleQualities();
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
    KeepRasteriserMemory();
    auto state = std::make_shared<gl::DeviceState>();
    state->window = sdlWindow;
    // SDL's offscreen driver gives its windows a surface nobody sees: the picture is not copied
    // there (the first such copy, flipped, had llvmpipe compile a blit that cost a start up to
    // 75 ms). Read-backs take the presented image from the front buffer either way.
    const char* driver = SDL_GetCurrentVideoDriver();
    state->windowSeen =
        sdlWindow != nullptr && !(driver != nullptr && std::string_view(driver) == "offscreen");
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
