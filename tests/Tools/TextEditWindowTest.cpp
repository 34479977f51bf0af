// The text editor window through the fake toolkit: colouring as one types and on the timer, the
// message list and its jumps, find and replace, and the file commands with what they ask.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Application/Window/Win32_Window.h"
#include "Platform/System/File.h"
#include "Platform/System/MessageBox.h"
#include "Platform/Toolkit/FakeToolkit.h"
#include "Tools/FakeDesktop.h"
#include "Tools/SplitterWindow.h"
#include "Tools/TextEditWindow.h"

namespace
{

namespace fs = std::filesystem;

// An editor with a few words of its own, as a language's editor fills them.
class WordEditor : public TextEditWindow
{
public:
    // Appends to the list rather than replacing it, so words already there stay.
    void FillKeywords() override { keywords_.insert(keywords_.end(), {"float", "return", "#define"}); }
    void FillIntrinsics() override { intrinsics_.insert(intrinsics_.end(), {"tex2D", "mul"}); }
    // Notes the key, then lets the base class decide, so the editor behaves as it would without
    // the recording.
    plat::LResult FilterKey(const plat::KeyFilterNotify& key) override
    {
        filtered.push_back(key.wParam);
        return TextEditWindow::FilterKey(key);
    }
    void Build() override { ++builds; }
    using TextEditWindow::SetMessageLines;

    std::vector<plat::WParam> filtered;
    int builds = 0;
};

// Runs a WordEditor on a fake desktop. Tests act through the toolkit (typing, selecting, pressing
// dialog buttons) or by messages to the window, then read the text, colours and selection back
// from the toolkit. Message boxes are recorded in boxes_ and answered from answers_; file dialogs
// are answered from the toolkit's own fileAnswers.
class TextEditWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The desktop comes first: the toolkit pointer and the folder are taken from it, and the
        // editor window needs both it and the responder in place.
        desktop_.Start();
        toolkit_ = &desktop_.Toolkit();
        dir_ = desktop_.Dir();
        plat::SetMessageBoxResponder(
            [this](std::string_view title, std::string_view text, plat::MessageBoxButtons)
            {
                boxes_.push_back(std::string(title) + "|" + std::string(text));
                // With no answer queued the reply is No, so a test that does not care about a
                // question goes on, and modified text is dropped.
                if (answers_.empty())
                    return static_cast<int>(plat::kIdNo);
                const int answer = answers_.front();
                answers_.pop_front();
                return answer;
            });
        editor_.SetTitle(nullptr, "FXEditWindow");
        editor_.Create(600, 500, 20, 20);
        ASSERT_TRUE(editor_.HasNativeWindow());
    }

    void TearDown() override
    {
        // The qualified name calls the base class version directly, whatever the editor overrides.
        // The window has to go before the desktop it lives on stops.
        editor_.QF::Win32_Window::Destroy();
        desktop_.Stop();
        // The responder holds a pointer to this fixture, so it must not stay installed after the
        // test.
        plat::SetMessageBoxResponder({});
    }

    plat::WindowHandle Editor() const { return editor_.GetEditor(); }
    std::string Text() { return toolkit_->GetText(Editor()); }
    void Load(const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before LoadFile opens it. If the editor holds modified text, LoadFile asks first
        // and the default No lets the load go on.
        std::ofstream("in.fx") << text;
        ASSERT_TRUE(editor_.LoadFile("in.fx"));
    }
    // The colour of every character of [start, end), or 0xFFFFFFFF where they differ.
    std::uint32_t ColourOf(int start, int end)
    {
        const std::uint32_t first = toolkit_->GetTextColour(Editor(), start);
        // Colours are compared one by one, so a word that is only partly coloured gives 0xFFFFFFFF
        // and matches no expected colour.
        for (int i = start; i < end; ++i)
            if (toolkit_->GetTextColour(Editor(), i) != first)
                return 0xFFFFFFFF;
        return first;
    }
    void Command(std::uint32_t id)
    {
        plat::SendMessage(editor_.GetHandle(), plat::kMsgCommand, plat::MakeWParam(static_cast<int>(id), 0),
                          0);
    }
    // Sends the timer message itself, so a test decides when recolouring happens and waits for no
    // clock.
    void Tick()
    {
        plat::SendMessage(editor_.GetHandle(), plat::kMsgTimer, TextEditWindow::kRecolourTimer, 0);
    }
    // Presses a button in the find dialog, always searching downwards. If none is open it first
    // opens one by command: the Find dialog for Find Next, the Replace dialog for other actions. A
    // dialog already open is used whatever its kind.
    void Find(std::uint32_t action, const char* find, const char* replace = "")
    {
        if (!toolkit_->findDialog)
            Command(action == plat::kFrFindNext ? TextEditWindow::kCmdFind : TextEditWindow::kCmdReplace);
        ASSERT_TRUE(toolkit_->PressFind(action | plat::kFrDown, find, replace));
    }

    FakeDesktop desktop_;
    fs::path dir_;
    plat::FakeToolkit* toolkit_ = nullptr;
    WordEditor editor_;
    std::vector<std::string> boxes_;
    // Answers to coming message boxes, used from the front, one for each box.
    std::deque<int> answers_;
};

TEST_F(TextEditWindowTest, TypingColoursTheWordAtTheCaretAndComments)
{
    constexpr std::uint32_t kBlue = TextEditWindow::kKeywordColour;
    constexpr std::uint32_t kPurple = TextEditWindow::kIntrinsicColour;
    constexpr std::uint32_t kGreen = TextEditWindow::kCommentColour;
    struct Case
    {
        const char* typed;
        int start, end;
        std::uint32_t colour;
    };
    // Offsets are [start, end) in the typed text. In a=mul(b the word mul covers 2 to 5, and
    // typing on past it must not undo its colour. In the last row the slashes stand inside quotes,
    // so they open no comment and float at 5 to 10 is still a keyword.
    const Case cases[] = {
        {"float", 0, 5, kBlue},                            // blue with its last letter
        {"floatx", 0, 6, 0},                               // one letter more: black again
        {"tex2D", 0, 5, kPurple},      {"Tex2D", 0, 5, 0}, // the lists are case-sensitive
        {"a=mul(b", 2, 5, kPurple},                        // stays coloured once the word is left
        {"x // float", 2, 10, kGreen}, {"\"//\" float", 5, 10, kBlue},
    };
    for (const Case& c : cases)
    {
        // Empties the editor so that each row is typed from offset 0.
        toolkit_->SetText(Editor(), "");
        toolkit_->Type(Editor(), c.typed);
        EXPECT_EQ(ColourOf(c.start, c.end), c.colour) << c.typed;
        EXPECT_TRUE(editor_.IsModified());
    }
}

TEST_F(TextEditWindowTest, TheTimerRecoloursEverythingOnceAfterAChange)
{
    Load("// float\nreturn mul(x); /*/ tex2D");
    EXPECT_FALSE(editor_.IsModified());
    EXPECT_EQ(ColourOf(0, 8), TextEditWindow::kCommentColour);
    EXPECT_EQ(ColourOf(9, 15), TextEditWindow::kKeywordColour);
    EXPECT_EQ(ColourOf(16, 19), TextEditWindow::kIntrinsicColour);
    EXPECT_EQ(ColourOf(24, 27), TextEditWindow::kCommentColour);
    EXPECT_EQ(ColourOf(28, 33), TextEditWindow::kIntrinsicColour);

    // Deleting the slashes leaves the old comment colour until the next tick.
    toolkit_->SetSelection(Editor(), 0, 2);
    // The text now starts with a space, so float sits at 1 to 6.
    toolkit_->ReplaceSelection(Editor(), "");
    EXPECT_TRUE(editor_.IsRecolourPending());
    EXPECT_EQ(ColourOf(1, 6), TextEditWindow::kCommentColour);
    Tick();
    EXPECT_FALSE(editor_.IsRecolourPending());
    EXPECT_EQ(ColourOf(1, 6), TextEditWindow::kKeywordColour);
    // The space was green as part of the comment; the tick must also put back to black what
    // belongs to no word.
    EXPECT_EQ(ColourOf(0, 1), 0u);
    // Colouring is no edit: one undo takes back the deletion, not a colour.
    EXPECT_TRUE(toolkit_->Undo(Editor()));
    EXPECT_EQ(Text().substr(0, 8), "// float");
}

TEST_F(TextEditWindowTest, TheWindowHoldsEditorListMenuAndSplitter)
{
    const plat::Menu* menu = plat::GetMenu(editor_.GetHandle());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->popups.size(), 3u);
    EXPECT_EQ(menu->popups[0].text, "&File");
    EXPECT_EQ(menu->popups[2].items[0].text, "&Build \tF7");
    EXPECT_EQ(plat::GetWindowClassName(editor_.GetHandle()), "Text Edit Window");
    EXPECT_EQ(toolkit_->ListItem(editor_.GetMessageList(), 0), "No Errors.");
    // A new window shows exactly one line in its message list, the one that reports no errors.
    EXPECT_EQ(toolkit_->ListCount(editor_.GetMessageList()), 1);

    // The bar sits at four fifths of the height, rounded down: 500 gives 400, and 301 gives 240.8,
    // so 240. The odd height is there to check the rounding.
    for (const auto& [height, bar] : {std::pair{500, 400}, {301, 240}})
    {
        toolkit_->Place(editor_.GetHandle(), 20, 20, 600, height);
        // The new size has to reach the window and its splitter before the positions are read.
        QF::Win32_Window::PumpMessages();
        splitter::SplitDescriptor h;
        plat::SendMessage(editor_.GetSplitter(), splitter::kMsgGetSplit, 0,
                          reinterpret_cast<plat::LParam>(&h));
        EXPECT_EQ(h.position, bar);
        // Window rectangles are in screen coordinates, so the client origin is taken off before
        // comparing them with the bar, which is measured inside the window.
        const plat::Point origin = plat::ClientOrigin(editor_.GetHandle());
        const plat::Rect list = plat::GetWindowRect(editor_.GetMessageList());
        const plat::Rect text = plat::GetWindowRect(editor_.GetEditor());
        EXPECT_EQ(text.bottom - origin.y, bar);
        // The list starts below the bar, which is 3 thick, and runs to the bottom edge.
        EXPECT_EQ(list.top - origin.y, bar + 3);
        EXPECT_EQ(list.bottom - origin.y, height);
    }
    // The layout notices on the way were the splitter's: none reached the key filter.
    EXPECT_TRUE(editor_.filtered.empty());
    EXPECT_TRUE(toolkit_->Key(Editor(), plat::kVkF7));
    // Exactly one entry: the key passes through the filter once.
    EXPECT_EQ(editor_.filtered, std::vector<plat::WParam>{plat::kVkF7});

    // The context menu is the Edit menu, inside the client area only.
    const plat::Point origin = plat::ClientOrigin(editor_.GetHandle());
    // The message carries screen coordinates. Five pixels left of the client area no menu may
    // open.
    plat::SendMessage(editor_.GetHandle(), plat::kMsgContextMenu, 0,
                      plat::MakeLParam(origin.x - 5, origin.y));
    EXPECT_TRUE(toolkit_->popups.empty());
    plat::SendMessage(editor_.GetHandle(), plat::kMsgContextMenu, 0,
                      plat::MakeLParam(origin.x + 10, origin.y + 10));
    ASSERT_EQ(toolkit_->popups.size(), 1u);
    EXPECT_EQ(toolkit_->popups[0].menu.text, "&Edit");
    // Build is not an item of the Edit menu, so it cannot be chosen here; the popup stays open for
    // the next choice.
    EXPECT_FALSE(toolkit_->ChooseMenuItem(TextEditWindow::kCmdBuild));
    ASSERT_TRUE(toolkit_->ChooseMenuItem(TextEditWindow::kCmdFind));
    QF::Win32_Window::PumpMessages();
    // The dialog works on the editor's own record, not on a copy, so that record has to stay in
    // place while the dialog is open.
    EXPECT_EQ(toolkit_->findDialog, &editor_.GetFindRecord());
    EXPECT_FALSE(toolkit_->findDialogReplaces);
}

TEST_F(TextEditWindowTest, ADoubleClickedMessageMovesTheCaretToTheEndOfItsLine)
{
    Load("one\ntwo\nthree\nfour");
    editor_.SetMessageLines(
        {"(3): error X3004: undeclared identifier", "(2,7): warning", "error (1)", "(9): beyond the text"});
    struct Case
    {
        int row;
        int caret;
    };
    // Starts away from every expected position, so the first jump is seen to move the caret.
    toolkit_->SetSelection(Editor(), 1, 1);
    for (const Case c : {Case{0, 13}, {1, 7}, {2, 7}, {3, 7}})
    {
        toolkit_->DoubleClick(editor_.GetMessageList(), c.row);
        EXPECT_EQ(toolkit_->GetSelection(Editor()), (plat::TextRange{c.caret, c.caret})) << c.row;
    }
}

TEST_F(TextEditWindowTest, FindNextWrapsToTheTopAfterTheLastMatch)
{
    Load("float a; Float b; float c;");
    // With case matched, Float at 9 is passed over. The third press finds nothing more and
    // collapses the selection to 18, the start of the last match; only the fourth starts again
    // from the top.
    const plat::TextRange expected[] = {{0, 5}, {18, 23}, {18, 18}, {0, 5}};
    Find(plat::kFrFindNext | plat::kFrMatchCase, "float");
    EXPECT_EQ(toolkit_->GetSelection(Editor()), expected[0]);
    for (int i = 1; i < 4; ++i)
    {
        ASSERT_TRUE(toolkit_->PressFind(plat::kFrFindNext | plat::kFrMatchCase | plat::kFrDown, "float"));
        EXPECT_EQ(toolkit_->GetSelection(Editor()), expected[i]) << i;
    }
    // The dialog closing changes nothing.
    ASSERT_TRUE(toolkit_->PressFind(plat::kFrDialogTerm, "float"));
    EXPECT_EQ(toolkit_->GetSelection(Editor()), expected[3]);
    EXPECT_EQ(Text(), "float a; Float b; float c;");
}

TEST_F(TextEditWindowTest, ReplaceAllEndsAfterOnePass)
{
    struct Case
    {
        const char* text;
        plat::TextRange selection;
        const char* find;
        const char* replace;
        const char* result;
        plat::TextRange after;
    };
    // Each row gives text, selection, search, replacement, result and the selection afterwards.
    // With nothing selected the whole text is searched and the caret ends after the last
    // replacement, as at 8 in aa aa aa. With 0 to 3 selected only the first two letters change,
    // and the selection grows from 3 to 5. The last row ignores case because the match-case flag
    // is not given.
    const Case cases[] = {
        {"a a a", {0, 0}, "a", "aa", "aa aa aa", {8, 8}}, // the replacement holds the search text
        {"abc", {0, 0}, "", "x", "abc", {0, 0}},          // an empty search does nothing
        {"xaxa", {0, 0}, "a", "", "xx", {2, 2}},
        {"a a a a", {0, 3}, "a", "bb", "bb bb a a", {0, 5}}, // inside the selection, which grows
        {"tex2D Tex2D", {0, 0}, "tex2d", "tex3D", "tex3D tex3D", {11, 11}},
    };
    for (const Case& c : cases)
    {
        // The row before may have left modified text; the default answer No discards it.
        Load(c.text);
        toolkit_->SetSelection(Editor(), c.selection.start, c.selection.end);
        Find(plat::kFrReplaceAll, c.find, c.replace);
        EXPECT_EQ(Text(), c.result) << c.text;
        EXPECT_EQ(toolkit_->GetSelection(Editor()), c.after) << c.text;
        // The search position is back at the top, so the next search does not start from where
        // this pass ended.
        EXPECT_EQ(editor_.GetLastFound(), 0);
        // Closed so that the next row opens a Replace dialog of its own.
        toolkit_->CloseFindDialog(toolkit_->findDialog);
    }
}

TEST_F(TextEditWindowTest, ReplaceGoesOnAfterWhatItInserted)
{
    Load("a a");
    Find(plat::kFrReplace, "a", "aa");
    // The next search must start at offset 2, behind the inserted aa. Starting at 0 or 1 would
    // find the letter just inserted and make the word grow with each press.
    EXPECT_EQ(Text(), "aa a");
    ASSERT_TRUE(toolkit_->PressFind(plat::kFrReplace | plat::kFrDown, "a", "aa"));
    EXPECT_EQ(Text(), "aa aa");
    ASSERT_TRUE(toolkit_->PressFind(plat::kFrReplace | plat::kFrDown, "a", "aa"));
    EXPECT_EQ(Text(), "aa aa") << "nothing further below";
    EXPECT_EQ(editor_.GetLastFound(), 0);

    // Find Next selects, Replace replaces exactly that.
    Load("mul(a); mul(b);");
    Find(plat::kFrFindNext, "mul");
    ASSERT_TRUE(toolkit_->PressFind(plat::kFrFindNext | plat::kFrDown, "mul"));
    Command(TextEditWindow::kCmdReplace);
    ASSERT_TRUE(toolkit_->PressFind(plat::kFrReplace | plat::kFrDown, "mul", "tex2D"));
    EXPECT_EQ(Text(), "mul(a); tex2D(b);");
    // No tick has been sent: the replaced word gets its colour at once.
    EXPECT_EQ(ColourOf(8, 13), TextEditWindow::kIntrinsicColour);
}

TEST_F(TextEditWindowTest, SaveClearsModifiedOnlyWhenTheFileWasWritten)
{
    const std::string full = (dir_ / "out.fx").string();
    struct Case
    {
        std::uint32_t command;
        std::optional<std::string> answer;
        bool written;
    };
    // The order matters: the two rows that write nothing come first, so the file name must still
    // be empty when Save As gives one. An empty answer stands for a cancelled dialog.
    const Case cases[] = {
        {TextEditWindow::kCmdSave, std::nullopt, false},                                // cancelled
        {TextEditWindow::kCmdSave, (dir_ / "no such folder" / "x.fx").string(), false}, // failed
        {TextEditWindow::kCmdSaveAs, full, true},
    };
    toolkit_->Type(Editor(), "float f;");
    for (const Case& c : cases)
    {
        toolkit_->fileAnswers.push_back(c.answer);
        Command(c.command);
        EXPECT_EQ(editor_.IsModified(), !c.written);
        EXPECT_EQ(editor_.GetFileName(), c.written ? full : "");
    }
    // Cancelling is silent; only the save that failed shows a box.
    EXPECT_EQ(boxes_.size(), 1u) << "the failed save says so";
    EXPECT_NE(boxes_[0].find("Could not save"), std::string::npos);
    std::string saved;
    ASSERT_TRUE(plat::File::ReadAll(full, saved, true));
    EXPECT_EQ(saved, "float f;");

    // With a name, Save asks nothing and writes there, even after the directory moved.
    toolkit_->Type(Editor(), " return");
    fs::create_directory(dir_ / "elsewhere");
    fs::current_path(dir_ / "elsewhere");
    Command(TextEditWindow::kCmdSave);
    EXPECT_FALSE(editor_.IsModified());
    // Still the three dialogs from the rows above. The name kept is a full path, so the change of
    // directory does not redirect the save.
    EXPECT_EQ(toolkit_->fileDialogs.size(), 3u);
    ASSERT_TRUE(plat::File::ReadAll(full, saved, true));
    EXPECT_EQ(saved, "float f; return");
}

TEST_F(TextEditWindowTest, ClosingModifiedTextAsksAndCanBeCancelled)
{
    struct Case
    {
        std::vector<int> answers;
        std::optional<std::string> dialog;
        bool closed;
    };
    // Each row gives the box answers, the reply of the save dialog and whether the window closes.
    // Yes closes it only if the save then succeeds.
    const Case cases[] = {
        {{plat::kIdCancel}, std::nullopt, false},
        {{plat::kIdYes}, std::nullopt, false}, // the save dialog cancelled: nothing is lost
        {{plat::kIdNo}, std::nullopt, true},
        {{plat::kIdYes}, (dir_ / "kept.fx").string(), true},
    };
    for (const Case& c : cases)
    {
        // A row that closed the window leaves none, so the next one needs a new window.
        if (!editor_.HasNativeWindow())
            editor_.Create(600, 500, 20, 20);
        toolkit_->Type(Editor(), "float");
        boxes_.clear();
        answers_.assign(c.answers.begin(), c.answers.end());
        if (c.dialog)
            toolkit_->fileAnswers.push_back(c.dialog);
        toolkit_->Close(editor_.GetHandle());
        // Lets the close request run to its end before the window is looked for.
        QF::Win32_Window::PumpMessages();
        EXPECT_EQ(editor_.HasNativeWindow(), !c.closed);
        // Destroying the window must not put the question a second time after it was answered.
        ASSERT_EQ(boxes_.size(), 1u) << "asked once, also on the way out";
        EXPECT_EQ(boxes_[0], "FXEditWindow|Save Changes to Untitled?");
    }
    EXPECT_TRUE(fs::exists(dir_ / "kept.fx"));

    // Unmodified text closes without a question.
    editor_.Create(600, 500, 20, 20);
    boxes_.clear();
    toolkit_->Close(editor_.GetHandle());
    QF::Win32_Window::PumpMessages();
    EXPECT_FALSE(editor_.HasNativeWindow());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(TextEditWindowTest, LoadingAsksOverModifiedTextAndRefusesHugeFiles)
{
    std::ofstream("new.fx") << "float";
    toolkit_->Type(Editor(), "mine");
    answers_ = {plat::kIdCancel};
    // Cancel stops the load before anything is replaced.
    EXPECT_FALSE(editor_.LoadFile("new.fx"));
    EXPECT_EQ(Text(), "mine");
    EXPECT_EQ(boxes_.size(), 1u);

    // A file that cannot be found leaves the modified text as it was.
    EXPECT_FALSE(editor_.LoadFile("missing.fx"));
    EXPECT_EQ(Text(), "mine");

    // One byte over the limit: 4194304 + 1 = 4194305, the number expected in the box.
    std::ofstream("huge.fx") << std::string(TextEditWindow::kMaxFileSize + 1, 'x');
    boxes_.clear();
    EXPECT_FALSE(editor_.LoadFile("huge.fx"));
    // The only box is the one about the size: a file that is too large is refused without first
    // asking about the modified text.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("huge.fx is 4194305 bytes long"), std::string::npos) << boxes_[0];
    EXPECT_EQ(Text(), "mine");

    // No gives up the typed text, so the load goes ahead.
    answers_ = {plat::kIdNo};
    EXPECT_TRUE(editor_.LoadFile("new.fx"));
    EXPECT_EQ(Text(), "float");
    EXPECT_FALSE(editor_.IsModified());
    EXPECT_EQ(editor_.GetFileName(), "") << "loading names no file to save to";
    EXPECT_EQ(ColourOf(0, 5), TextEditWindow::kKeywordColour);
}

} // namespace
