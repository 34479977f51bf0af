#pragma once
// The program's spine: start-up in a fixed order, the fixed-step main loop, shutdown in the
// reverse order and the final memory report. main() strings these together.
#include "Application/Window/ApplicationMgr.h"

#include <string>

// The loop's contact with the outside: messages, the window's activity, the game's step and
// frame. The default routes to the main window and VQ::GameMgr; tests drive the loop through
// their own.
class MainLoopHost
{
public:
    virtual ~MainLoopHost() = default;
    // False once the quit message has come.
    virtual bool PumpMessages() = 0;
    virtual bool IsWindowActive() = 0;
    virtual void Update(float step) = 0;
    virtual void Render(float interpolation) = 0;
    // A pass with nothing to do: the next step is this many seconds away.
    virtual void WaitForStep(float /*seconds*/) {}
    // True: the first step runs on the first pass instead of a step's time after the start, so
    // an unattended run starts its script without waiting.
    virtual bool StartsWithAStep() { return false; }
};

void SetWorkingDirectoryToExecutable();
// False when the graphics device could not be created; the managers made up to then stay for
// ShutdownApplication to release.
bool InitializeApplication(ApplicationMgr& app, int showCommand, void* instance);
bool CreateMainWindow(int showCommand, void* instance, QF::Win32_Window& window);
// Returns when the quit message arrives. Without a host the main window and VQ::GameMgr run.
void RunMainLoop(ApplicationMgr& app, MainLoopHost* host = nullptr);
void ShutdownApplication();
void WriteFinalMemoryDump();

// The standard library's text of a local time: "Wed Jan  2 02:03:55 1980\n".
std::string FormatLocalTime();

// The menu of the main window.
inline constexpr unsigned kMainMenuResource = 101;
inline constexpr unsigned kCmdFileExit = 40001;
inline constexpr unsigned kCmdOpenWindowMgr = 40002;
plat::Menu MakeMainMenu();

// The main window's handlers (entered by CreateMainWindow).
plat::LResult OnMainWindowSysKeyDown(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
plat::LResult OnMainWindowDisplayChange(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
plat::LResult OnMainWindowCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
plat::LResult OnMainWindowSize(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
