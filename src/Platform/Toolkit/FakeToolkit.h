#pragma once
// The null toolkit with a scripted user, for tests: it closes, moves, clicks, types and chooses as
// a person would, through the same events the native toolkit sends, and answers the dialogs from
// a script.
#include <deque>

#include "Platform/Toolkit/NullToolkit.h"

namespace plat
{

class FakeToolkit : public NullToolkit
{
public:
    void WindowCreated(WindowHandle window) override;
    void WindowDestroyed(WindowHandle window) override;
    void InvalidateAll() override { ++invalidations; }

    void PopupMenu(WindowHandle owner, const MenuItem& popup, Point screen) override;
    std::optional<std::string> FileDialog(WindowHandle owner, FileDialogKind kind,
                                          const std::vector<FileFilter>& filters) override;
    void ShowFindDialog(FindReplace* record, bool replace) override;
    void CloseFindDialog(FindReplace* record) override;

    // The user.
    void Close(WindowHandle window);
    void Place(WindowHandle window, int left, int top, int clientWidth, int clientHeight);
    void Click(WindowHandle button); // an auto check box toggles first
    void DoubleClick(WindowHandle list, int index);
    void Type(WindowHandle control, std::string_view text); // one character at a time
    bool Key(WindowHandle control, WParam virtualKey);      // true when the key reached the control
    // Chooses the item of the last popup with this id; false when it has none.
    bool ChooseMenuItem(std::uint32_t id);
    // Presses a button of the open find dialog.
    bool PressFind(std::uint32_t flags, std::string_view find, std::string_view replace = {});

    struct Popup
    {
        WindowHandle owner = WindowHandle::None;
        MenuItem menu;
        Point at;
    };
    std::vector<Popup> popups;
    std::vector<WindowHandle> opened;                   // tool windows in the order they were created
    std::deque<std::optional<std::string>> fileAnswers; // nullopt cancels; empty: cancel
    std::vector<FileDialogKind> fileDialogs;
    FindReplace* findDialog = nullptr;
    bool findDialogReplaces = false;
    int invalidations = 0;
};

} // namespace plat
