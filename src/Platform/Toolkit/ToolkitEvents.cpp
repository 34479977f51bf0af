/*
 * Passes user actions on by three routes. Closing and placing a window are injected as system
 * events, a menu choice is posted, and clicks, text changes, filtered keys, mouse and find actions
 * are sent, so they are handled before the call returns. KindOf and IsToolWindow sort windows by
 * style and class name.
 */
#include "Platform/Toolkit/ToolkitEvents.h"

#include <algorithm>
#include <cctype>

#include "Platform/Window/SystemEvents.h"

namespace plat::toolkit
{

namespace
{

bool SameName(std::string_view a, std::string_view b)
{
    // Passing both ends makes names of different length unequal. The casts are needed because
    // tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

void CommandToParent(WindowHandle control, int code)
{
    const WindowHandle parent = GetParent(control);
    if (parent == WindowHandle::None)
        return;
    // The low word carries the child id, the high word the notification code, and lParam the
    // control's handle.
    SendMessage(parent, kMsgCommand, MakeWParam(static_cast<int>(GetChildId(control)), code),
                static_cast<LParam>(control));
}

} // namespace

ControlKind KindOf(WindowHandle window)
{
    if (!IsWindow(window) || !(GetWindowStyle(window) & kWsChild))
        return ControlKind::None;
    const std::string cls = GetWindowClassName(window);
    if (SameName(cls, kListBoxClass))
        return ControlKind::List;
    if (SameName(cls, kButtonClass))
        return (GetWindowStyle(window) & 0xF) == kBsAutoCheckBox ? ControlKind::CheckBox
                                                                 : ControlKind::Button;
    if (SameName(cls, kEditClass))
        return ControlKind::Entry;
    if (SameName(cls, kRichEditClass))
        return ControlKind::TextView;
    return ControlKind::None;
}

bool IsToolWindow(WindowHandle window)
{
    return IsWindow(window) && !(GetWindowStyle(window) & kWsChild) && window != GetMainWindow();
}

void UserClosed(WindowHandle window)
{
    if (IsWindow(window))
        InjectSystemEvent({SystemEvent::Kind::CloseRequest, window});
}

void UserPlaced(WindowHandle window, int left, int top, int clientWidth, int clientHeight)
{
    if (!IsWindow(window))
        return;
    // The window layer keeps the frame by its metrics: the client origin follows from the outer one.
    const Point origin = ClientOrigin(window);
    const Rect outer = GetWindowRect(window);
    // The frame's offset is added to the new outer corner: with the origin at (104, 130), the
    // outer corner at (100, 100) and a move to (200, 50), the event carries (204, 80).
    InjectSystemEvent(
        {SystemEvent::Kind::Moved, window, origin.x - outer.left + left, origin.y - outer.top + top});
    InjectSystemEvent({SystemEvent::Kind::Resized, window, clientWidth, clientHeight});
}

void UserClicked(WindowHandle button)
{
    if (IsWindow(button))
        SendMessage(button, kMsgButtonClick, 0, 0);
}

void UserDoubleClicked(WindowHandle list)
{
    if (IsWindow(list) && (GetWindowStyle(list) & kLbsNotify))
        CommandToParent(list, kLbnDblClk);
}

void TextChanged(WindowHandle control)
{
    CommandToParent(control, kEnChange);
}

bool KeyInText(WindowHandle control, WParam virtualKey)
{
    const WindowHandle parent = GetParent(control);
    if (parent == WindowHandle::None)
        return true;
    // Lives on the stack, so the parent may use the pointer in lParam only while it handles the
    // message.
    KeyFilterNotify notify;
    notify.header = {control, GetChildId(control), kEnMsgFilter};
    notify.message = kMsgKeyDown;
    notify.wParam = virtualKey;
    return SendMessage(parent, kMsgNotify, static_cast<WParam>(notify.header.id),
                       reinterpret_cast<LParam>(&notify)) == 0;
}

void MenuChosen(WindowHandle owner, std::uint32_t id)
{
    PostMessage(owner, kMsgCommand, MakeWParam(static_cast<int>(id), 0), 0);
}

void Mouse(WindowHandle window, std::uint32_t message, int x, int y)
{
    WindowHandle target = GetCapture();
    if (target == WindowHandle::None)
        target = window;
    else if (target != window)
    {
        // Goes through screen coordinates: (10, 10) in a window at (100, 50) becomes (-190, -20)
        // for a capture window at (300, 80). Negative results are normal outside the target.
        const Point from = ClientOrigin(window);
        const Point to = ClientOrigin(target);
        x += from.x - to.x;
        y += from.y - to.y;
    }
    SendMessage(target, message, 0, MakeLParam(x, y));
}

void FindAction(FindReplace& record, std::uint32_t flags)
{
    // Replaces the flags of the previous action, and must precede the message because the owner
    // reads them from the record.
    record.flags = flags;
    SendMessage(record.owner, kFindReplaceMessage, 0, reinterpret_cast<LParam>(&record));
}

} // namespace plat::toolkit
