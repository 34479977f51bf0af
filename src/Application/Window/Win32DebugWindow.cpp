/*
 * Joins the debug window interface to the native window base. SetTitle stores the class name and
 * title, which Create copies into a description for the base to open. The close box runs
 * BeforeClose and then Destroy, which calls the shared save hook before the native window goes.
 * Placement is answered from the base's last recorded rectangle, so it can still be read after
 * closing.
 */
#include "Application/Window/Win32DebugWindow.h"

namespace
{
Win32DebugWindow::SaveSettingsHook g_saveSettings = nullptr;
}

Win32DebugWindow::Win32DebugWindow()
{
    SetMessageHandler(plat::kMsgClose, &Win32DebugWindow::OnClose);
}

// The window base closes the native window; at shutdown that records nothing.
Win32DebugWindow::~Win32DebugWindow() = default;

void Win32DebugWindow::SetSaveSettingsHook(SaveSettingsHook hook)
{
    g_saveSettings = hook;
}

Win32DebugWindow::SaveSettingsHook Win32DebugWindow::GetSaveSettingsHook()
{
    return g_saveSettings;
}

void Win32DebugWindow::FillWindowDesc(QF::Win32_Window::WindowDesc& desc, int clientWidth, int clientHeight,
                                      int x, int y) const
{
    desc = {};
    desc.x = x;
    desc.y = y;
    desc.clientWidth = clientWidth;
    desc.clientHeight = clientHeight;
    // With limits off the four values below are not enforced; ApplySizeLimits would switch them
    // on, capping the client area at its opening size.
    desc.sizeLimitsOn = false;
    desc.minClientWidth = 0;
    desc.minClientHeight = 0;
    desc.maxClientWidth = clientWidth;
    desc.maxClientHeight = clientHeight;
    desc.quitOnDestroy = false;
    desc.instance = instance_;
    desc.className = className_;
    desc.classStyle = 3; // redraw on horizontal and vertical resizes
    desc.icon = QF::kAppIconResource;
    desc.cursor = QF::kArrowCursor;
    desc.background = QF::kWhiteBrush;
    desc.smallIcon = QF::kAppIconResource;
    desc.title = title_;
    desc.style = plat::kWsOverlappedWindow;
    desc.exStyle = 0;
    desc.showCommand = plat::kSwShow;
}

// A window already open is replaced by the base without the save hook running.
bool Win32DebugWindow::Create(int clientWidth, int clientHeight, int x, int y)
{
    QF::Win32_Window::WindowDesc desc;
    FillWindowDesc(desc, clientWidth, clientHeight, x, y);
    QF::Win32_Window::Create(desc, nullptr);
    return true;
}

// Takes effect at the next Create; a window already open keeps the class and title it was made
// with.
void Win32DebugWindow::SetTitle(QF::InstanceHandle instance, const char* title)
{
    instance_ = instance;
    className_ = "MyClassName";
    title_ = title ? title : "";
}

void Win32DebugWindow::Destroy()
{
    // Runs first, so the hook still finds the native window in place.
    if (g_saveSettings)
        g_saveSettings(this, true, true);
    QF::Win32_Window::Destroy();
}

int Win32DebugWindow::GetWindowWidth() const
{
    return GetWindowRect().Width();
}

int Win32DebugWindow::GetWindowHeight() const
{
    return GetWindowRect().Height();
}

int Win32DebugWindow::GetClientWidth() const
{
    // The qualified name is needed: an unqualified call would find this override and recurse
    // without end.
    return QF::Win32_Window::GetClientWidth();
}

int Win32DebugWindow::GetClientHeight() const
{
    return QF::Win32_Window::GetClientHeight();
}

int Win32DebugWindow::GetX() const
{
    return GetWindowRect().left;
}

int Win32DebugWindow::GetY() const
{
    return GetWindowRect().top;
}

std::string Win32DebugWindow::GetClassName() const
{
    return className_;
}

std::string Win32DebugWindow::GetTitle() const
{
    return title_;
}

plat::WindowHandle Win32DebugWindow::GetHwnd() const
{
    return GetHandle();
}

// Stays true after the window closes, since the base never clears its record.
bool Win32DebugWindow::WasOpened() const
{
    return HasRecordedRect();
}

// Cannot keep the window open: OnClose goes on to Destroy whatever happens here. A direct call to
// Destroy skips it.
void Win32DebugWindow::BeforeClose() {}

plat::LResult Win32DebugWindow::OnClose(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    auto* self = static_cast<Win32DebugWindow*>(window);
    self->BeforeClose();
    self->Destroy();
    return 0; // handled: the default procedure would destroy the window without recording it
}
