#pragma once
// What the desktop does to our windows, as one record. The SDL back end turns SDL's events into these;
// tests inject them directly. Either way they become the same messages.
#include "Platform/Window/Messages.h"

namespace plat
{

struct SystemEvent
{
    enum class Kind
    {
        Moved,   // a, b: new client origin in screen coordinates
        Resized, // a, b: new client size (kept within the size limits)
        Minimized,
        Maximized,
        Restored,
        FocusGained,
        FocusLost,
        CloseRequest,  // the close box: kMsgClose is posted to the window
        QuitRequest,   // the desktop asks the program to end: kMsgClose is posted to the main window
        SysKeyDown,    // a: virtual key, b: scan code (0x80 set for extended keys); altDown, repeat
        DisplayChange, // a, b: desktop width and height, c: bits per pixel
    };

    Kind kind = Kind::Moved;
    WindowHandle window = WindowHandle::None; // None: the main window
    int a = 0;
    int b = 0;
    int c = 0;
    bool altDown = false;
    bool repeat = false; // an auto-repeat of a held key: never a new system key down
};

// Handles the event at once (messages it causes are sent or posted before this returns).
void InjectSystemEvent(const SystemEvent& event);

} // namespace plat
