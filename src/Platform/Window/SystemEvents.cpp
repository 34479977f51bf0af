// Desktop events become messages here, whichever back end saw them. Events that change nothing the
// window already knows (SDL echoing our own resize, a second maximise) send nothing.
#include "Platform/Window/SystemEvents.h"

#include "Platform/Window/WindowState.h"

namespace plat
{

using namespace detail;

namespace
{

// An event that names no window goes to the main window.
WindowHandle Target(const SystemEvent& event)
{
    return event.window == WindowHandle::None ? State().main : event.window;
}

// A minimised window reports size 0. The cast needs ShowState's values to match the kMsgSize
// wParam constants.
void SendSizeOf(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return;
    LParam size =
        record->show == ShowState::Minimized ? 0 : MakeLParam(record->clientWidth, record->clientHeight);
    SendMessage(window, kMsgSize, static_cast<WParam>(record->show), size);
}

void OnResized(WindowHandle window, Point client)
{
    if (!Find(window))
        return;
    QueryMinMax(window);
    // Fetched after QueryMinMax, not before, because asking for the limits can run the window's
    // own procedure, which may destroy the window.
    WindowRecord* record = Find(window);
    if (!record)
        return;
    Point clamped = ClampClientSize(*record, client);
    // True when the limits changed the requested size, in which case the desktop's window has to
    // be corrected as well.
    bool refused = clamped != client;
    if (clamped.x == record->clientWidth && clamped.y == record->clientHeight)
    {
        if (refused)
            SdlSyncGeometry(*record); // put the desktop's window back to the size we keep
        return;
    }
    Rect in = FrameInsets(record->style, record->exStyle, record->menu.has_value());
    int extraW = (record->style & kWsVScroll) ? GetSystemMetric(SystemMetric::VScrollBarWidth) : 0;
    int extraH = (record->style & kWsHScroll) ? GetSystemMetric(SystemMetric::HScrollBarHeight) : 0;
    // Rebuilds the outer rectangle around the new client size with the top left corner fixed. With
    // left 100, width 800, side insets of 8 each and no scroll bar, right becomes 916.
    record->rect.right = record->rect.left + clamped.x + in.left + in.right + extraW;
    record->rect.bottom = record->rect.top + clamped.y + in.top + in.bottom + extraH;
    if (record->show == ShowState::Normal)
        record->restoreRect = record->rect;
    // Needs the new rect, and must precede SdlSyncGeometry and SendSizeOf, which both read the
    // client size.
    ComputeClient(*record);
    if (refused)
        SdlSyncGeometry(*record);
    SendSizeOf(window);
}

void OnMoved(WindowHandle window, Point clientOrigin)
{
    WindowRecord* record = Find(window);
    if (!record)
        return;
    Rect in = FrameInsets(record->style, record->exStyle, record->menu.has_value());
    // SDL reports the client corner while rect holds the outer one. With insets of 8 and 51, a
    // client at 108, 101 puts the window at 100, 50.
    int left = clientOrigin.x - in.left;
    int top = clientOrigin.y - in.top;
    if (left == record->rect.left && top == record->rect.top)
        return;
    // The right side is evaluated before the assignment, so Width and Height still come from the
    // old rectangle.
    record->rect = {left, top, left + record->rect.Width(), top + record->rect.Height()};
    if (record->show == ShowState::Normal)
        record->restoreRect = record->rect;
    SendMessage(window, kMsgMove, 0, MakeLParam(clientOrigin.x, clientOrigin.y));
}

void OnShowState(WindowHandle window, ShowState show)
{
    WindowRecord* record = Find(window);
    if (!record || record->show == show)
        return;
    // Saves the rectangle only when leaving the normal state; going from minimised to maximised
    // keeps the one saved earlier.
    if (record->show == ShowState::Normal)
        record->restoreRect = record->rect;
    record->show = show;
    SendSizeOf(window);
}

// Packs the key as kMsgSysKeyDown expects. Keypad Enter (0x9C) with Alt gives 0x211C0001: count 1,
// code 0x1C in bits 16-23, then the extended and Alt bits. The was-down bit stays clear because
// repeats are not posted.
LParam SysKeyLParam(const SystemEvent& event)
{
    LParam l = 1; // repeat count
    l |= static_cast<LParam>(event.b & 0x7F) << 16;
    if (event.b & 0x80)
        l |= kKeyExtendedBit;
    if (event.altDown)
        l |= kKeyAltDownBit;
    return l;
}

} // namespace

// Size, move and display changes are sent and handled before this returns; close requests and
// system keys are posted and wait in the queue.
void InjectSystemEvent(const SystemEvent& event)
{
    WindowHandle window = Target(event);
    switch (event.kind)
    {
    case SystemEvent::Kind::Moved:
        OnMoved(window, {event.a, event.b});
        break;
    case SystemEvent::Kind::Resized:
        OnResized(window, {event.a, event.b});
        break;
    case SystemEvent::Kind::Minimized:
        OnShowState(window, ShowState::Minimized);
        break;
    case SystemEvent::Kind::Maximized:
        OnShowState(window, ShowState::Maximized);
        break;
    case SystemEvent::Kind::Restored:
        OnShowState(window, ShowState::Normal);
        break;
    case SystemEvent::Kind::FocusGained:
        // The window may be gone by the time its focus event is read.
        if (Find(window))
            Activate(window);
        break;
    case SystemEvent::Kind::FocusLost:
        if (Find(window))
            Deactivate(window);
        break;
    case SystemEvent::Kind::CloseRequest:
        PostMessage(window, kMsgClose, 0, 0);
        break;
    case SystemEvent::Kind::QuitRequest:
        // A close, not a bare quit: the main window's own close path saves what has to be saved.
        if (Find(State().main))
            PostMessage(State().main, kMsgClose, 0, 0);
        else
            PostQuitMessage(0);
        break;
    case SystemEvent::Kind::SysKeyDown:
        // One system key down per press: a held Alt+Enter must not toggle the display on every repeat.
        if (!event.repeat && Find(window))
            PostMessage(window, kMsgSysKeyDown, static_cast<WParam>(event.a), SysKeyLParam(event));
        break;
    case SystemEvent::Kind::DisplayChange:
        // A handler may destroy a later window in the list; SendMessage then finds no record and
        // returns 0.
        for (WindowHandle top : GetTopLevelWindows())
            SendMessage(top, kMsgDisplayChange, static_cast<WParam>(event.c), MakeLParam(event.a, event.b));
        break;
    }
}

} // namespace plat
