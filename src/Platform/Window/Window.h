#pragma once
// Windows, window classes and the message queue of the program's one thread.
//
// A window class names a window procedure; every window of the class sends its messages there.
// Windows carry a title, styles, an outer rectangle (screen coordinates, or the parent's client
// coordinates for a child), a client size, a parent, one pointer of user data, size limits and
// optionally a menu. Frame sizes follow fixed metrics in every back end, so a client size asked for
// through AdjustWindowRect is the client size one gets.
//
// Back ends: headless (the queue alone, with InjectSystemEvent for tests) and SDL, where the main
// window (the first top-level window created) is a real SDL window whose events become messages.
// Windows other than the main window are data only; the tool-window toolkit shows them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/System/Environment.h"
#include "Platform/Window/Menu.h"
#include "Platform/Window/Messages.h"

namespace plat
{

// Window styles.
inline constexpr std::uint32_t kWsOverlapped = 0x00000000;
inline constexpr std::uint32_t kWsMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kWsThickFrame = 0x00040000; // sizing border: the user may resize it
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsHScroll = 0x00100000;
inline constexpr std::uint32_t kWsVScroll = 0x00200000;
inline constexpr std::uint32_t kWsDlgFrame = 0x00400000;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000; // border and dialog frame
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsOverlappedWindow =
    kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
// Extended styles.
inline constexpr std::uint32_t kWsExTopmost = 0x00000008; // above every window that is not
inline constexpr std::uint32_t kWsExClientEdge = 0x00000200;

// Show commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwMaximize = 3;
inline constexpr int kSwShowNoActivate = 4;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwShowMinNoActive = 7;
inline constexpr int kSwShowNa = 8;
inline constexpr int kSwRestore = 9;
inline constexpr int kSwShowDefault = 10;

// SetWindowPos flags.
inline constexpr std::uint32_t kSwpNoSize = 0x0001;
inline constexpr std::uint32_t kSwpNoMove = 0x0002;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004;
inline constexpr std::uint32_t kSwpNoRedraw = 0x0008;
inline constexpr std::uint32_t kSwpNoActivate = 0x0010;
inline constexpr std::uint32_t kSwpFrameChanged = 0x0020;
inline constexpr std::uint32_t kSwpShowWindow = 0x0040;
inline constexpr std::uint32_t kSwpHideWindow = 0x0080;

enum class ShowState
{
    Normal = 0,
    Minimized = 1,
    Maximized = 2,
};

enum class SystemMetric
{
    CaptionHeight,
    MenuBarHeight,
    FixedFrameWidth,  // frame of a captioned window without a sizing border, per side
    SizingFrameWidth, // frame of a window with a sizing border, per side
    BorderWidth,      // thin border, per side
    ClientEdgeWidth,  // added per side by kWsExClientEdge
    VScrollBarWidth,
    HScrollBarHeight,
    ScreenWidth,
    ScreenHeight,
};
int GetSystemMetric(SystemMetric metric);

using WindowProc = LResult (*)(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

struct WindowClass
{
    std::string name; // compared without regard to case
    std::uint32_t style = 0;
    WindowProc proc = nullptr;
    Menu menu; // given to each top-level window of the class; empty for none
};

// Fails when the name is empty, the procedure missing, or the name already registered.
bool RegisterWindowClass(const WindowClass& windowClass);
// Fails when the name is not registered or a window of the class still exists.
bool UnregisterWindowClass(std::string_view name);
bool IsWindowClassRegistered(std::string_view name);

struct CreateParams
{
    std::string className;
    std::string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0; // outer position
    int y = 0;
    int width = 0; // outer size
    int height = 0;
    WindowHandle parent = WindowHandle::None;
    std::intptr_t childId = 0;
    void* createParam = nullptr; // reaches kMsgNcCreate and kMsgCreate in CreateStruct::createParam
};

// Sends, in order: kMsgGetMinMaxInfo (top-level windows), kMsgNcCreate (a result of 0 fails the
// creation), kMsgCreate (-1 fails it), kMsgSize and kMsgMove; then shows the window when the style
// has kWsVisible. Returns WindowHandle::None on failure.
WindowHandle CreateWindow(const CreateParams& params);
// Sends kMsgDestroy to the window and then its descendants, and kMsgNcDestroy to the descendants
// first and the window last. Posted messages still queued for them are dropped.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// Returns whether the window was visible before.
bool ShowWindow(WindowHandle window, int showCommand);
bool IsWindowVisible(WindowHandle window);
ShowState GetShowState(WindowHandle window);

bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags);
bool MoveWindow(WindowHandle window, int x, int y, int width, int height);
Rect GetWindowRect(WindowHandle window); // outer rectangle in screen coordinates
Rect GetClientRect(WindowHandle window); // 0, 0, client width, client height
Point ClientOrigin(WindowHandle window); // top-left of the client area in screen coordinates

// Widens a client rectangle to the outer rectangle for these styles (scroll bars not counted).
void AdjustWindowRect(Rect& rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle);

bool SetWindowTitle(WindowHandle window, std::string_view title);
std::string GetWindowTitle(WindowHandle window);
std::string GetWindowClassName(WindowHandle window);
// Style changes take effect on the frame at the next SetWindowPos, as kSwpFrameChanged asks.
bool SetWindowStyle(WindowHandle window, std::uint32_t style);
std::uint32_t GetWindowStyle(WindowHandle window);
bool SetWindowExStyle(WindowHandle window, std::uint32_t exStyle);
std::uint32_t GetWindowExStyle(WindowHandle window);

WindowHandle GetParent(WindowHandle window);
std::vector<WindowHandle> GetChildren(WindowHandle window);
std::intptr_t GetChildId(WindowHandle window);
std::vector<WindowHandle> GetTopLevelWindows(); // in order of creation

bool SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);

// Size limits: the outer sizes between which the window may be resized, kept by the window. Every
// kMsgGetMinMaxInfo carries them in and whatever the procedure answers becomes the new limits.
// Unless the procedure says otherwise, no window grows beyond this on either side.
inline constexpr int kLargestTrackSize = 32767;
bool SetWindowSizeLimits(WindowHandle window, Point minTrackSize, Point maxTrackSize);
MinMaxInfo GetWindowSizeLimits(WindowHandle window);

// The menu is frame: setting or removing it keeps the outer size and changes the client area.
bool SetMenu(WindowHandle window, std::optional<Menu> menu);
const Menu* GetMenu(WindowHandle window); // nullptr without a menu
bool HasMenu(WindowHandle window);
// Posts kMsgCommand (low word the id, high word 0, lParam 0) when the window's menu has the item.
bool PostMenuCommand(WindowHandle window, std::uint32_t id);
// Called by the default procedure on F10, so a toolkit can pop the menu up at the window.
using MenuPopupHandler = void (*)(WindowHandle window);
void SetMenuPopupHandler(MenuPopupHandler handler);
// While one of our menus is up it owns the pointer: whoever grabs the pointer (the input layer)
// hears when the menu comes and goes and lets the grab go meanwhile, or the menu could not take it.
void SetMenuLoop(bool active);
bool InMenuLoop();
using MenuLoopListener = void (*)();
void SetMenuLoopListener(MenuLoopListener listener);

// Someone who shows the windows natively (the tool-window toolkit) hears of every change to a
// window that has no SDL window of its own, after the record has changed.
class WindowObserver
{
public:
    virtual ~WindowObserver() = default;
    virtual void WindowCreated(WindowHandle window) = 0;   // after kMsgCreate, before it is shown
    virtual void WindowDestroyed(WindowHandle window) = 0; // before kMsgNcDestroy; children first
    virtual void WindowChanged(WindowHandle window) = 0;   // placement, visibility, title or menu
};
void SetWindowObserver(WindowObserver* observer); // nullptr: none
// Runs at every peek of the queue, so native events of another system become messages there.
using EventPump = void (*)();
void SetEventPump(EventPump pump);

// Window timers: kMsgTimer (wParam the id) is posted at a peek once the period has passed, at most
// once per period however late the peek comes. Setting an id again restarts it.
bool SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs);
bool KillTimer(WindowHandle window, std::uintptr_t id);

// Mouse capture: the window gets the mouse until released; the window losing it gets
// kMsgCaptureChanged (lParam the new capture window).
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// Activation: one top-level window is active at a time (the foreground window of this program).
WindowHandle GetActiveWindow();
WindowHandle GetForegroundWindow();
// Makes the window's top-level window active (sending kMsgActivate to both) and gives it the focus.
bool SetFocus(WindowHandle window);
WindowHandle GetFocus();
bool IsWindowActive(WindowHandle window); // the window's top-level window is the active one

// The main window: the first top-level window created while there was none. SDL's quit request is
// a close to it, and in the SDL back end it is the window with the graphics surface.
WindowHandle GetMainWindow();

// The message queue.
bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// The quit message comes after every message posted before it was asked for.
void PostQuitMessage(int exitCode);
enum class PeekMode
{
    NoRemove,
    Remove,
};
bool PeekMessage(Message& message, PeekMode mode);
// 1 for a message, 0 for the quit message (wParam the exit code), -1 when nothing can ever arrive
// (headless with an empty queue: waiting would hang).
int GetMessage(Message& message);
LResult DispatchMessage(const Message& message);
LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Drops every queued message and a pending quit (tests start clean with it).
void ClearMessageQueue();

// Back ends. Without InitWindowSystem the headless back end runs. Sdl and Offscreen start SDL video
// (Offscreen with SDL's offscreen driver: GL through EGL, no X server); false when SDL cannot start,
// and the headless back end stays. Switching destroys every window first.
bool InitWindowSystem(VideoBackend backend);
void ShutdownWindowSystem(); // destroys every window and goes back to headless
VideoBackend CurrentWindowBackend();

} // namespace plat
