// The SDL back end: the main window is an SDL window the size of its client area (SDL draws no menu
// bar; the frame is ours by metrics), and SDL's events become our system events.
#include "Platform/System/SdlCalls.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Platform/Window/SdlKeyTable.h"
#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/WindowState.h"

namespace plat
{

namespace
{

// SdlCreateWindow stores the window handle under this name and WindowFromSdlId reads it back, so
// both must use the same key.
constexpr const char* kHandleKey = "plat.window";

// The function and its user pointer together identify a registration, so one function may be
// registered several times with different users.
struct Listener
{
    sdl::EventListener listener;
    void* user;
    bool operator==(const Listener&) const = default;
};

struct SdlState
{
    std::vector<Listener> listeners;
    sdl::SurfaceConfigurator configurator = nullptr;
    bool pumping = false;
};

SdlState& Sdl()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static SdlState* state = new SdlState;
    return *state;
}

// Outer size minus client size: the frame insets plus any scroll bars. SdlSyncLimits subtracts it
// because SDL sizes cover the client area only.
Point FrameSizeOf(const detail::WindowRecord& record)
{
    Rect in = detail::FrameInsets(record.style, record.exStyle, record.menu.has_value());
    Point size{in.left + in.right, in.top + in.bottom};
    if (record.style & kWsVScroll)
        size.x += GetSystemMetric(SystemMetric::VScrollBarWidth);
    if (record.style & kWsHScroll)
        size.y += GetSystemMetric(SystemMetric::HScrollBarHeight);
    return size;
}

void SetDefaultGlAttributes()
{
    // The reset drops whatever a configurator set for an earlier window, so each window starts
    // from the same defaults.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

Uint32 FlagsForStyle(std::uint32_t style)
{
    Uint32 flags = 0;
    if (style & kWsThickFrame)
        flags |= SDL_WINDOW_RESIZABLE;
    // All of kWsCaption's bits must be present; a style with only some of them is borderless.
    if ((style & kWsCaption) != kWsCaption)
        flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

// Fills one system event and injects it. Each early return means no window message is caused, but
// Handle still passes the SDL event to the listeners.
void Translate(const SDL_Event& e)
{
    SystemEvent event;
    switch (e.type)
    {
    case SDL_WINDOWEVENT:
        event.window = sdl::WindowFromSdlId(e.window.windowID);
        if (event.window == WindowHandle::None)
            return;
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_MOVED:
            event.kind = SystemEvent::Kind::Moved;
            break;
        case SDL_WINDOWEVENT_RESIZED:
        // SDL can report one resize through both events. The second then finds the size already
        // recorded, and OnResized sends nothing for it.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.kind = SystemEvent::Kind::Resized;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.kind = SystemEvent::Kind::Minimized;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            event.kind = SystemEvent::Kind::Maximized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            event.kind = SystemEvent::Kind::Restored;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.kind = SystemEvent::Kind::FocusGained;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = SystemEvent::Kind::FocusLost;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = SystemEvent::Kind::CloseRequest;
            break;
        default:
            return;
        }
        event.a = e.window.data1;
        event.b = e.window.data2;
        break;
    case SDL_QUIT:
        event.kind = SystemEvent::Kind::QuitRequest;
        break;
    case SDL_KEYDOWN:
    {
        sdl::KeyCodes codes = sdl::LookupKey(e.key.keysym.scancode);
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        bool f10 = e.key.keysym.scancode == SDL_SCANCODE_F10;
        // Ctrl with Alt is left out because AltGr can arrive as that pair when typing characters.
        // Alt+Enter passes, Ctrl+Alt+Q does not, and F10 passes with or without modifiers. Keys
        // with no virtual key are dropped.
        if (codes.virtualKey == 0 || !((alt && !ctrl) || f10))
            return;
        event.kind = SystemEvent::Kind::SysKeyDown;
        event.window = sdl::WindowFromSdlId(e.key.windowID);
        event.a = codes.virtualKey;
        event.b = codes.scanCode;
        event.altDown = alt;
        event.repeat = e.key.repeat != 0;
        break;
    }
    case SDL_DISPLAYEVENT:
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return;
        event.kind = SystemEvent::Kind::DisplayChange;
        event.a = mode.w;
        event.b = mode.h;
        event.c = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        break;
    }
    default:
        return;
    }
    InjectSystemEvent(event);
}

void Handle(const SDL_Event& e)
{
    Translate(e);
    // Iterates over a copy, since a listener may add or remove entries while it runs. One removed
    // during this event may still be called for it, and one added waits for the next.
    std::vector<Listener> listeners = Sdl().listeners;
    for (const Listener& l : listeners)
        l.listener(e, l.user);
}

} // namespace

namespace detail
{

bool SdlStart(VideoBackend backend)
{
    // SDL reads the driver hint during initialisation, so it has to be set first. The reset keeps
    // an earlier offscreen start from deciding the driver of this one.
    if (backend == VideoBackend::Offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Closing the main window must arrive as one close, not a close and a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    // The caller falls back to headless; say why, or a missing window is a mystery.
    std::fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
    return false;
}

void SdlStop()
{
    // SDL counts subsystem starts, so this must name the same flags as SdlStart and balance one
    // successful call to it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlCreateWindow(WindowRecord& record)
{
    if (!IsSdlBackend() || record.sdl)
        return;
    Point origin = ClientOrigin(record.handle);
    int w = std::max(record.clientWidth, 1);
    int h = std::max(record.clientHeight, 1);
    // Created hidden, so nothing appears on the desktop until SdlSyncShow shows it.
    Uint32 flags = SDL_WINDOW_HIDDEN | FlagsForStyle(record.style);
    SetDefaultGlAttributes();
    // Must stay between the defaults and SDL_CreateWindow: the configurator overrides the
    // defaults, and SDL uses the attributes when it creates an OpenGL window.
    if (Sdl().configurator)
        Sdl().configurator();
    SDL_Window* window =
        SDL_CreateWindow(record.title.c_str(), origin.x, origin.y, w, h, flags | SDL_WINDOW_OPENGL);
    // Without a usable OpenGL format the window is still made, just without that flag;
    // CreateGlContext checks the flag and returns nullptr for such a window.
    if (!window)
        window = SDL_CreateWindow(record.title.c_str(), origin.x, origin.y, w, h, flags);
    if (!window)
        return;
    // The handle's number itself is stored in the pointer; it addresses no memory and must not be
    // dereferenced or freed.
    SDL_SetWindowData(window, kHandleKey,
                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(record.handle)));
    record.sdl = window;
    // Comes after record.sdl is set, because SdlSyncLimits returns at once without it.
    SdlSyncLimits(record);
}

void SdlDestroyWindow(WindowRecord& record)
{
    if (!record.sdl)
        return;
    SDL_DestroyWindow(record.sdl);
    // With the pointer cleared, later sync calls do nothing and SdlCreateWindow can make a new
    // window for this record.
    record.sdl = nullptr;
}

void SdlSyncGeometry(WindowRecord& record)
{
    if (!record.sdl)
        return;
    Point origin = ClientOrigin(record.handle);
    SDL_SetWindowPosition(record.sdl, origin.x, origin.y);
    // The size is pushed only in the normal state, so a minimised or maximised window keeps the
    // size the desktop gave it.
    if (record.show == ShowState::Normal)
        SDL_SetWindowSize(record.sdl, std::max(record.clientWidth, 1), std::max(record.clientHeight, 1));
}

void SdlSyncShow(WindowRecord& record, int showCommand)
{
    if (!record.sdl)
        return;
    // Read before the calls below can change them, so the default case tests the state the window
    // was in beforehand.
    Uint32 flags = SDL_GetWindowFlags(record.sdl);
    switch (showCommand)
    {
    case kSwHide:
        SDL_HideWindow(record.sdl);
        return;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive:
        SDL_ShowWindow(record.sdl);
        SDL_MinimizeWindow(record.sdl);
        return;
    case kSwMaximize:
        SDL_ShowWindow(record.sdl);
        SDL_MaximizeWindow(record.sdl);
        return;
    default:
        SDL_ShowWindow(record.sdl);
        // Restores only when our record says normal but SDL had the window minimised or maximised;
        // otherwise showing it is enough.
        if (record.show == ShowState::Normal && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
            SDL_RestoreWindow(record.sdl);
        return;
    }
}

void SdlSyncTitle(WindowRecord& record)
{
    if (record.sdl)
        SDL_SetWindowTitle(record.sdl, record.title.c_str());
}

void SdlSyncStyle(WindowRecord& record)
{
    if (!record.sdl)
        return;
    Uint32 flags = FlagsForStyle(record.style);
    SDL_SetWindowBordered(record.sdl, (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(record.sdl, (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
}

// Turns outer size limits into SDL's client limits. With a 16 by 59 frame, a 640 by 480 minimum
// becomes 624 by 421. Every result is at least 1, and the maximum is never below the minimum, even
// when maxTrackSize is 0.
void SdlSyncLimits(WindowRecord& record)
{
    if (!record.sdl)
        return;
    Point frame = FrameSizeOf(record);
    int minW = std::max(record.limits.minTrackSize.x - frame.x, 1);
    int minH = std::max(record.limits.minTrackSize.y - frame.y, 1);
    int maxW = std::max(record.limits.maxTrackSize.x - frame.x, minW);
    int maxH = std::max(record.limits.maxTrackSize.y - frame.y, minH);
    SDL_SetWindowMinimumSize(record.sdl, minW, minH);
    SDL_SetWindowMaximumSize(record.sdl, maxW, maxH);
}

void SdlPumpEvents()
{
    SdlState& state = Sdl();
    // A handler that peeks the queue itself must not start a second reader of SDL's queue.
    if (!IsSdlBackend() || state.pumping)
        return;
    // Shared with SdlWaitEvent: Handle can run window procedures and listeners that peek again,
    // and those nested calls must return without reading.
    state.pumping = true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e);
    state.pumping = false;
}

// True means the caller should look again, not that an event came. The 100 ms timeout also returns
// true, so GetMessage goes round regularly and PeekMessage can post due timers even when the
// desktop is quiet. False makes GetMessage return -1.
bool SdlWaitEvent()
{
    SdlState& state = Sdl();
    if (!IsSdlBackend() || state.pumping)
        return false;
    state.pumping = true;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100))
        Handle(e);
    state.pumping = false;
    return true;
}

Point SdlScreenSize()
{
    SDL_Rect bounds;
    // A fixed size stands in when SDL cannot report the first display, so callers always get a
    // non-zero size.
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return {1920, 1080};
    return {bounds.w, bounds.h};
}

} // namespace detail

namespace sdl
{

SDL_Window* GetSdlWindow(WindowHandle window)
{
    detail::WindowRecord* record = detail::Find(window);
    return record ? record->sdl : nullptr;
}

WindowHandle WindowFromSdlId(std::uint32_t sdlWindowId)
{
    SDL_Window* window = sdlWindowId ? SDL_GetWindowFromID(sdlWindowId) : nullptr;
    if (!window)
        return WindowHandle::None;
    auto handle =
        static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(SDL_GetWindowData(window, kHandleKey)));
    // Handles are never reused, so an SDL window whose record is gone yields None rather than some
    // other window.
    return detail::Find(handle) ? handle : WindowHandle::None;
}

// Only stored here; it takes effect at the next SdlCreateWindow and leaves an existing window as
// it is.
void SetSurfaceConfigurator(SurfaceConfigurator configurator)
{
    Sdl().configurator = configurator;
}

SDL_GLContext CreateGlContext(WindowHandle window)
{
    SDL_Window* sdlWindow = GetSdlWindow(window);
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL))
        return nullptr;
    return SDL_GL_CreateContext(sdlWindow);
}

void AddEventListener(EventListener listener, void* user)
{
    if (!listener)
        return;
    auto& listeners = Sdl().listeners;
    Listener entry{listener, user};
    // Adding the same pair twice keeps one entry, so it is called once per event and one removal
    // is enough.
    if (std::find(listeners.begin(), listeners.end(), entry) == listeners.end())
        listeners.push_back(entry);
}

void RemoveEventListener(EventListener listener, void* user)
{
    // Removing a pair that was never added does nothing.
    std::erase(Sdl().listeners, Listener{listener, user});
}

void PumpEvents()
{
    detail::SdlPumpEvents();
}

} // namespace sdl

} // namespace plat
