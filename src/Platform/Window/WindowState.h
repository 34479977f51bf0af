#pragma once
// Private to src/Platform/Window: the window registry and queue shared by its source files.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Window/Window.h"

struct SDL_Window;

namespace plat::detail
{

struct CaseLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct ClassRecord
{
    WindowClass windowClass;
    int windows = 0; // live windows of the class
};

struct WindowRecord
{
    WindowHandle handle = WindowHandle::None;
    std::string className;
    WindowProc proc = nullptr;
    std::string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    WindowHandle parent = WindowHandle::None;
    std::vector<WindowHandle> children;
    std::intptr_t childId = 0;
    void* userData = nullptr;
    Rect rect;        // outer; screen coordinates, or the parent's client coordinates for a child
    Rect restoreRect; // the normal placement while minimised or maximised
    int clientWidth = 0;
    int clientHeight = 0;
    ShowState show = ShowState::Normal;
    bool visible = false;
    bool destroying = false;
    std::optional<Menu> menu;
    MinMaxInfo limits;
    std::uint32_t deactivations = 0;
    SDL_Window* sdl = nullptr;
};

struct TimerRecord
{
    WindowHandle window = WindowHandle::None;
    std::uintptr_t id = 0;
    std::uint32_t periodMs = 0;
    std::uint32_t lastMs = 0;
};

struct WindowState
{
    std::map<std::string, ClassRecord, CaseLess> classes;
    std::unordered_map<std::uint32_t, std::unique_ptr<WindowRecord>> windows;
    std::vector<WindowHandle> topLevel; // in order of creation
    std::uint32_t nextHandle = 1;
    std::deque<Message> queue;
    bool quitPending = false;
    int quitCode = 0;
    WindowHandle active = WindowHandle::None;
    WindowHandle focus = WindowHandle::None;
    WindowHandle main = WindowHandle::None;
    MenuPopupHandler menuPopup = nullptr;
    WindowObserver* observer = nullptr;
    EventPump pump = nullptr;
    bool pumping = false;
    std::vector<TimerRecord> timers;
    WindowHandle capture = WindowHandle::None;
    VideoBackend backend = VideoBackend::Headless;
};

// Built on first use and never destroyed: windows may outlive any static destruction order.
WindowState& State();
WindowRecord* Find(WindowHandle window);
bool IsSdlBackend();

// Frame thickness of each side for the styles.
Rect FrameInsets(std::uint32_t style, std::uint32_t exStyle, bool hasMenu);
void ComputeClient(WindowRecord& record);
// Sends kMsgGetMinMaxInfo carrying the window's limits and keeps the answer.
MinMaxInfo QueryMinMax(WindowHandle window);
void Activate(WindowHandle window);
void Deactivate(WindowHandle window);
// The client size kept within the window's limits.
Point ClampClientSize(const WindowRecord& record, Point client);

// Tells the observer, for windows without an SDL window.
void ObserveChange(const WindowRecord& record);
// Posts the timers that are due.
void PostDueTimers();

// SDL back end hooks (no-ops for windows without an SDL window).
bool SdlStart(VideoBackend backend);
void SdlStop();
void SdlCreateWindow(WindowRecord& record);
void SdlDestroyWindow(WindowRecord& record);
void SdlSyncGeometry(WindowRecord& record);
void SdlSyncShow(WindowRecord& record, int showCommand);
void SdlSyncTitle(WindowRecord& record);
void SdlSyncStyle(WindowRecord& record);
void SdlSyncLimits(WindowRecord& record);
void SdlPumpEvents();
Point SdlScreenSize();
bool SdlWaitEvent();

} // namespace plat::detail
