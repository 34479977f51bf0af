#pragma once
// What the user does in a native tool window, turned into the messages a window of the game sees.
// Every toolkit back end (and the fake one's script) goes through these, so they all speak alike.
#include <cstdint>

#include "Platform/Toolkit/Toolkit.h"

namespace plat::toolkit
{

// The close box: kMsgClose is posted to the window.
void UserClosed(WindowHandle window);
// The desktop moved or sized the window: outer left and top, client width and height.
void UserPlaced(WindowHandle window, int left, int top, int clientWidth, int clientHeight);
// A button pressed: kMsgButtonClick to the button, whose procedure tells its parent.
void UserClicked(WindowHandle button);
// A double click on a list item (lists with kLbsNotify): kMsgCommand kLbnDblClk to the parent.
void UserDoubleClicked(WindowHandle list);
// The text of a text control changed: kMsgCommand kEnChange to the parent.
void TextChanged(WindowHandle control);
// A key in a text view goes to the parent's filter first (kMsgNotify kEnMsgFilter); true when the
// filter lets it through to the control (an answer of 0).
bool KeyInText(WindowHandle control, WParam virtualKey);
// A menu item chosen: kMsgCommand with its id is posted to the owner.
void MenuChosen(WindowHandle owner, std::uint32_t id);
// Mouse messages go to the window that holds the capture, else to the window under the mouse;
// x, y are client coordinates of the window given.
void Mouse(WindowHandle window, std::uint32_t message, int x, int y);
// A button of the find dialog: the flags (kFrFindNext, kFrReplace, kFrReplaceAll or
// kFrDialogTerm, with kFrDown, kFrMatchCase, kFrWholeWord) go into the record, then the owner
// hears kFindReplaceMessage.
void FindAction(FindReplace& record, std::uint32_t flags);

// Control kinds by class name and style.
enum class ControlKind
{
    None,
    List,
    Button,
    CheckBox,
    Entry,
    TextView,
};
ControlKind KindOf(WindowHandle window);
// The top-level windows the toolkit shows: no SDL window (not the main window) and not a child.
bool IsToolWindow(WindowHandle window);

} // namespace plat::toolkit
