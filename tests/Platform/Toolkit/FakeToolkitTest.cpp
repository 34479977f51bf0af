// The controls' contents and the user's doings, as every toolkit back end reports them.
#include <gtest/gtest.h>

#include "Platform/Toolkit/ToolkitEvents.h"
#include "Platform/Toolkit/ToolkitTestSupport.h"
#include "Platform/Window/SystemEvents.h"

using namespace plat;
using tktest::Log;

namespace
{

// Looks for one message that matches in all four values. It says nothing about order or number, so
// a test that needs those walks the log itself.
bool Heard(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    for (const tktest::Heard& h : Log())
        if (h.window == window && h.message == message && h.wParam == wParam && h.lParam == lParam)
            return true;
    return false;
}

} // namespace

// Follows the selection by item and not by index, and checks that indexes outside the list do no
// harm.
TEST(ToolkitControls, ListsKeepTheirItemsAndSelectionThroughDeletes)
{
    tktest::Fixture f;
    WindowHandle list = f.Child(f.Window(), kListBoxClass, kLbsNotify, 101);
    Toolkit& tk = GetToolkit();
    for (const char* line : {"a", "b", "c"})
        tk.ListAdd(list, line);
    tk.ListSetSelection(list, 2);
    // Removes "a", so the selected "c" goes from index 2 to 1.
    tk.ListDelete(list, 0);
    EXPECT_EQ(tk.ListCount(list), 2);
    EXPECT_EQ(tk.ListItem(list, 0), "b");
    EXPECT_EQ(tk.ListSelection(list), 1); // the selected item moved up with the delete
    // Deletes the selected item itself, which leaves no selection (-1) instead of passing it to a
    // neighbour.
    tk.ListDelete(list, 1);
    EXPECT_EQ(tk.ListSelection(list), -1);
    EXPECT_EQ(tk.ListItem(list, 5), "");
    tk.ListDelete(list, 7); // outside: nothing
    EXPECT_EQ(tk.ListCount(list), 1);
}

// Each typed character is one step of the history, and the first also takes in the selection it
// replaces.
TEST(ToolkitControls, TypingIsUndoneStepByStepButColoursNeverEnterTheHistory)
{
    tktest::Fixture f;
    WindowHandle edit = f.Child(f.Window(), kRichEditClass, 0, 7);
    Toolkit& tk = GetToolkit();
    tk.SetText(edit, "float x;");
    EXPECT_FALSE(tk.Undo(edit)); // loading starts the history anew
    // The end is exclusive: 6 to 7 is just the "x" after the six characters of "float ".
    tk.SetSelection(edit, 6, 7);
    f.toolkit->Type(edit, "yz");
    EXPECT_EQ(tk.GetText(edit), "float yz;");
    // Coloured after the typing, so if colours entered the history the next Undo would take this
    // back and not the "z". The range covers 0 to 4; character 5 keeps colour 0.
    tk.SetTextColour(edit, 0, 5, 0x0000FF);
    EXPECT_EQ(tk.GetTextColour(edit, 4), 0x0000FFu);
    EXPECT_EQ(tk.GetTextColour(edit, 5), 0u);
    EXPECT_TRUE(tk.Undo(edit));
    EXPECT_EQ(tk.GetText(edit), "float y;");
    EXPECT_TRUE(tk.Undo(edit));
    EXPECT_EQ(tk.GetText(edit), "float x;"); // the selection typed over comes back
    EXPECT_FALSE(tk.Undo(edit));
    // The colour also outlasts both undos.
    EXPECT_EQ(tk.GetTextColour(edit, 0), 0x0000FFu);
}

TEST(ToolkitControls, CutAndPasteMoveTextAndEachChangeIsNoticed)
{
    tktest::Fixture f;
    WindowHandle window = f.Window();
    WindowHandle edit = f.Child(window, kRichEditClass, 0, 7);
    Toolkit& tk = GetToolkit();
    tk.SetText(edit, "one two");
    // Drops what SetText and the creation of the windows logged, so that only the cut and the
    // paste are counted.
    Log().clear();
    // Takes "one " with its blank and leaves "two". The paste at 3, the end, gives "twoone " and
    // puts the caret at 3 + 4 = 7.
    tk.SetSelection(edit, 0, 4);
    tk.Cut(edit);
    tk.SetSelection(edit, 3, 3);
    tk.Paste(edit);
    EXPECT_EQ(tk.GetText(edit), "twoone ");
    EXPECT_EQ(tk.GetSelection(edit), (TextRange{7, 7}));
    int changes = 0;
    // The parent hears of a change as a command with the control's id, 7, in the low word and the
    // notification in the high word.
    for (const tktest::Heard& h : Log())
        if (h.window == window && h.message == kMsgCommand && h.wParam == MakeWParam(7, kEnChange))
            ++changes;
    EXPECT_EQ(changes, 2);
    tk.SetSelection(edit, -1, 0); // removes the selection, keeps the caret at its start
    EXPECT_EQ(tk.GetSelection(edit), (TextRange{7, 7}));
}

TEST(ToolkitUser, ClosingPostsACloseAndPlacingMovesTheWindow)
{
    tktest::Fixture f;
    WindowHandle window = f.Window(100, 100, 300, 200);
    // The fixture has also opened its main window, which must not appear here.
    ASSERT_EQ(f.toolkit->opened, std::vector<WindowHandle>{window});
    const Rect before = GetWindowRect(window);
    const Rect client = GetClientRect(window);
    // The position is that of the whole window but the size is that of the client area, so the
    // frame must be added: 10 more client pixels make the window 10 wider, and an unchanged client
    // height leaves its height alone.
    f.toolkit->Place(window, 40, 60, client.Width() + 10, client.Height());
    const Rect after = GetWindowRect(window);
    EXPECT_EQ(after.left, 40);
    EXPECT_EQ(after.top, 60);
    EXPECT_EQ(after.Width(), before.Width() + 10);
    EXPECT_EQ(after.Height(), before.Height());

    // Only posts the message; the window lives on until it is dispatched.
    f.toolkit->Close(window);
    Message m;
    ASSERT_TRUE(PeekMessage(m, PeekMode::Remove));
    EXPECT_EQ(m.window, window);
    EXPECT_EQ(m.message, kMsgClose);
    DispatchMessage(m); // the default procedure destroys it, and the toolkit hears it
    EXPECT_TRUE(f.toolkit->opened.empty());
}

TEST(ToolkitUser, ControlsTellTheirParentWhatWasDone)
{
    tktest::Fixture f;
    WindowHandle window = f.Window();
    WindowHandle box = f.Child(window, kButtonClass, kBsAutoCheckBox, 3, "On / Off");
    // The same class as the next list but without kLbsNotify, so its parent must hear nothing of a
    // double click.
    WindowHandle quiet = f.Child(window, kListBoxClass, 0, 4);
    WindowHandle list = f.Child(window, kListBoxClass, kLbsNotify, 5);
    WindowHandle edit = f.Child(window, kRichEditClass, 0, 6);
    Log().clear();

    f.toolkit->Click(box);
    EXPECT_TRUE(GetToolkit().IsChecked(box));
    EXPECT_TRUE(Heard(window, kMsgCommand, MakeWParam(3, kBnClicked), static_cast<LParam>(box)));

    GetToolkit().ListAdd(list, "(3): error");
    f.toolkit->DoubleClick(quiet, 0);
    f.toolkit->DoubleClick(list, 0);
    EXPECT_FALSE(Heard(window, kMsgCommand, MakeWParam(4, kLbnDblClk), static_cast<LParam>(quiet)));
    EXPECT_TRUE(Heard(window, kMsgCommand, MakeWParam(5, kLbnDblClk), static_cast<LParam>(list)));
    // The double click selects the row as well.
    EXPECT_EQ(GetToolkit().ListSelection(list), 0);

    // The parent's answer to kMsgNotify decides: Proc returns NotifyAnswer(), 0 from the fixture,
    // and the key goes through. The 1 set next holds it back and stays until another Fixture
    // resets it.
    EXPECT_TRUE(f.toolkit->Key(edit, kVkF7));
    tktest::NotifyAnswer() = 1;
    EXPECT_FALSE(f.toolkit->Key(edit, kVkF7)); // the filter kept the key
}

TEST(ToolkitUser, F10PopsTheMenuBarUpAtTheWindowAndAChoicePostsItsCommand)
{
    tktest::Fixture f;
    WindowHandle window = f.Window(200, 150);
    Menu menu;
    menu.popups.push_back({0, "File", {{40001, "Exit", {}}}});
    menu.popups.push_back({0, "&Window", {{40002, "&Open Window Mgr", {}}}});
    ASSERT_TRUE(SetMenu(window, menu));
    Log().clear();

    // Proc hands the key on to the default procedure, and that is what brings up the menu.
    SendMessage(window, kMsgSysKeyDown, kVkF10, 0);
    ASSERT_EQ(f.toolkit->popups.size(), 1u);
    EXPECT_EQ(f.toolkit->popups[0].at, ClientOrigin(window));
    // Each popup of the menu bar becomes one item of the menu shown.
    ASSERT_EQ(f.toolkit->popups[0].menu.items.size(), 2u);
    EXPECT_EQ(f.toolkit->popups[0].menu.items[1].text, "&Window");

    // An id that is not in the menu is refused and posts nothing: the first message read below is
    // already the one for 40002.
    EXPECT_FALSE(f.toolkit->ChooseMenuItem(40099));
    EXPECT_TRUE(f.toolkit->ChooseMenuItem(40002));
    Message m;
    ASSERT_TRUE(PeekMessage(m, PeekMode::Remove));
    EXPECT_EQ(m.message, kMsgCommand);
    EXPECT_EQ(LoWord(m.wParam), 40002);

    // Without a menu, F10 pops nothing up.
    SendMessage(f.Window(), kMsgSysKeyDown, kVkF10, 0);
    EXPECT_EQ(f.toolkit->popups.size(), 1u);
}

TEST(ToolkitUser, TheNullToolkitShowsNothingAndAnswersEveryDialogAsCancelled)
{
    // Uses no Fixture, so it clears away any earlier windows itself and has to stop the toolkit at
    // the end.
    plat::ShutdownWindowSystem();
    EXPECT_EQ(StartToolkit(ToolkitBackend::Null), ToolkitBackend::Null);
    Toolkit& tk = GetToolkit();
    EXPECT_EQ(tk.FileDialog(WindowHandle::None, FileDialogKind::Save, {}), std::nullopt);
    // "On / Off" has 8 characters, each counted with the same width.
    EXPECT_EQ(tk.MeasureText(WindowHandle::None, "On / Off"), 8 * NullToolkit::kCharWidth);
    StopToolkit();
}
