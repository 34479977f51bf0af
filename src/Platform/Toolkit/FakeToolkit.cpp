/*
 * Records what the program asks of the toolkit and turns scripted user actions into toolkit
 * events. The two halves share state: a menu choice searches the last recorded popup, and a find
 * press writes into the record of the dialog now open, so the program must have shown them first.
 * File dialogs take their answers from a queue filled beforehand.
 */
#include "Platform/Toolkit/FakeToolkit.h"

#include "Platform/Toolkit/ToolkitEvents.h"

namespace plat
{

namespace
{

// Searches depth first and returns the first match. Only an item without children can match; one
// that opens a submenu is passed over but its children are searched.
const MenuItem* FindIn(const MenuItem& menu, std::uint32_t id)
{
    for (const MenuItem& item : menu.items)
    {
        if (item.id == id && item.items.empty())
            return &item;
        if (const MenuItem* found = FindIn(item, id))
            return found;
    }
    return nullptr;
}

} // namespace

void FakeToolkit::WindowCreated(WindowHandle window)
{
    if (toolkit::IsToolWindow(window))
        opened.push_back(window);
}

void FakeToolkit::WindowDestroyed(WindowHandle window)
{
    std::erase(opened, window);
    NullToolkit::WindowDestroyed(window);
}

void FakeToolkit::PopupMenu(WindowHandle owner, const MenuItem& popup, Point screen)
{
    popups.push_back({owner, popup, screen});
    NullToolkit::PopupMenu(owner, popup, screen);
}

std::optional<std::string> FakeToolkit::FileDialog(WindowHandle, FileDialogKind kind,
                                                   const std::vector<FileFilter>&)
{
    fileDialogs.push_back(kind);
    // The request is recorded even when the script has run out, which counts as a cancel.
    if (fileAnswers.empty())
        return std::nullopt;
    std::optional<std::string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

void FakeToolkit::ShowFindDialog(FindReplace* record, bool replace)
{
    findDialog = record;
    findDialogReplaces = replace;
}

void FakeToolkit::CloseFindDialog(FindReplace* record)
{
    // Closing a record that is not the current one leaves the open dialog alone.
    if (findDialog == record)
        findDialog = nullptr;
}

void FakeToolkit::Close(WindowHandle window)
{
    toolkit::UserClosed(window);
}

void FakeToolkit::Place(WindowHandle window, int left, int top, int clientWidth, int clientHeight)
{
    toolkit::UserPlaced(window, left, top, clientWidth, clientHeight);
}

void FakeToolkit::Click(WindowHandle button)
{
    // Toggled before the event, so that a handler reading the box finds its new state.
    if (toolkit::KindOf(button) == toolkit::ControlKind::CheckBox)
        SetChecked(button, !IsChecked(button));
    toolkit::UserClicked(button);
}

void FakeToolkit::DoubleClick(WindowHandle list, int index)
{
    // The selection moves first, so the double click is handled with this index already selected.
    ListSetSelection(list, index);
    toolkit::UserDoubleClicked(list);
}

void FakeToolkit::Type(WindowHandle control, std::string_view text)
{
    for (char c : text)
        ReplaceSelection(control, std::string_view(&c, 1));
}

bool FakeToolkit::Key(WindowHandle control, WParam virtualKey)
{
    return toolkit::KeyInText(control, virtualKey);
}

bool FakeToolkit::ChooseMenuItem(std::uint32_t id)
{
    // Popups stay recorded after a choice, so the last one can be chosen from again. An unknown id
    // sends no event.
    if (popups.empty() || !FindIn(popups.back().menu, id))
        return false;
    toolkit::MenuChosen(popups.back().owner, id);
    return true;
}

bool FakeToolkit::PressFind(std::uint32_t flags, std::string_view find, std::string_view replace)
{
    if (!findDialog)
        return false;
    findDialog->findText = find;
    findDialog->replaceText = replace;
    // The pointer is kept because a terminating press clears findDialog before the event goes out;
    // a dialog opened while the event is handled therefore stays open.
    FindReplace* record = findDialog;
    if (flags & kFrDialogTerm)
        findDialog = nullptr;
    toolkit::FindAction(*record, flags);
    return true;
}

} // namespace plat
