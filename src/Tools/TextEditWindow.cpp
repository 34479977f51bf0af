/*
 * Runs a text editor window by messages: the constructor ties static handlers to message codes,
 * and each handler casts the window it is given back to TextEditWindow before working on its
 * state. OnCreate builds the splitter, the editor and the message list, fills and sorts the word
 * lists and starts the timer. A change in the editor marks the text modified, colours the word at
 * the caret and the comments at once, and leaves the whole text to the next timer tick. Searching,
 * replacing and colouring work on offsets into GetText, which are handed back to the editor as
 * they are. Loading and closing first go through AskSaveChanges, whose false answer stops them.
 */
#include "Tools/TextEditWindow.h"

#include <algorithm>
#include <cstdio>

#include "Platform/System/File.h"
#include "Platform/System/MessageBox.h"
#include "Platform/System/Path.h"
#include "Tools/SplitterWindow.h"

namespace
{

// A file dialog may move the working directory; the game's relative paths must not notice.
class WorkingDirectoryKept
{
public:
    WorkingDirectoryKept() : directory_(plat::GetWorkingDirectory()) {}
    // Restores on whichever return leaves the scope, so a cancelled dialog or a failed save is
    // covered as well as a finished one. The directory is set only when it differs from the one
    // recorded at construction.
    ~WorkingDirectoryKept()
    {
        if (plat::GetWorkingDirectory() != directory_)
            plat::SetWorkingDirectory(directory_);
    }
    WorkingDirectoryKept(const WorkingDirectoryKept&) = delete;
    WorkingDirectoryKept& operator=(const WorkingDirectoryKept&) = delete;

private:
    std::string directory_;
};

// Registers the name only when it is still unknown, so opening a second editor does not register
// the control classes again.
void EnsureControlClass(const char* name)
{
    if (!plat::IsWindowClassRegistered(name))
        plat::RegisterWindowClass({name, 0, &plat::DefWindowProc, {}});
}

// Gives no position or size: OnSize places the splitter, and the two panes get theirs from the
// splitter once they are handed over with kMsgSetPane.
plat::WindowHandle CreateChild(plat::WindowHandle parent, const char* className, std::uint32_t style,
                               std::uint32_t exStyle, int id)
{
    plat::CreateParams params;
    params.className = className;
    params.style = plat::kWsChild | plat::kWsVisible | style;
    params.exStyle = exStyle;
    params.parent = parent;
    params.childId = id;
    return plat::CreateWindow(params);
}

// Sends a descriptor for the horizontal bar alone; the vertical one is passed as 0. The mask says
// which of the values count, so callers pass 0 for those they leave out. The descriptor is a
// local, so it has to be read during the send and not kept by address.
void SetHorizontalSplit(plat::WindowHandle splitter, std::int32_t mask, std::int32_t position,
                        std::int32_t minBefore, std::int32_t minAfter)
{
    splitter::SplitDescriptor split;
    split.mask = mask;
    split.position = position;
    split.minBefore = minBefore;
    split.minAfter = minAfter;
    plat::SendMessage(splitter, splitter::kMsgSetSplit, 0, reinterpret_cast<plat::LParam>(&split));
}

// The order of the popups matters: OnContextMenu shows popups[1], the Edit menu, at the mouse. A
// popup put in before it would change what a right click brings up.
plat::Menu EditorMenu()
{
    plat::Menu menu;
    menu.popups.push_back({0,
                           "&File",
                           {{TextEditWindow::kCmdSave, "&Save", {}},
                            {TextEditWindow::kCmdSaveAs, "Save &As...", {}},
                            {0, "", {}}}});
    menu.popups.push_back({0,
                           "&Edit",
                           {{TextEditWindow::kCmdCut, "Cu&t", {}},
                            {TextEditWindow::kCmdCopy, "&Copy", {}},
                            {TextEditWindow::kCmdPaste, "&Paste", {}},
                            {TextEditWindow::kCmdFind, "Find...", {}},
                            {TextEditWindow::kCmdReplace, "Replace...", {}}}});
    menu.popups.push_back({0, "&Build", {{TextEditWindow::kCmdBuild, "&Build \tF7", {}}}});
    return menu;
}

// The cast is unchecked. It holds because the constructor of this class is what registers the
// handlers, so the window they are called with is a TextEditWindow or derived from it.
TextEditWindow* Self(QF::Win32_Window* window)
{
    return static_cast<TextEditWindow*>(window);
}

} // namespace

TextEditWindow::TextEditWindow()
{
    SetMessageHandler(plat::kMsgCreate, &TextEditWindow::OnCreate);
    SetMessageHandler(plat::kMsgDestroy, &TextEditWindow::OnDestroy);
    SetMessageHandler(plat::kMsgCommand, &TextEditWindow::OnCommand);
    SetMessageHandler(plat::kMsgSize, &TextEditWindow::OnSize);
    // Focus and activation share one handler, which passes the keyboard on to the editor, as the
    // frame itself takes no text.
    SetMessageHandler(plat::kMsgSetFocus, &TextEditWindow::OnFocus);
    SetMessageHandler(plat::kMsgActivate, &TextEditWindow::OnFocus);
    SetMessageHandler(plat::kMsgNotify, &TextEditWindow::OnNotify);
    SetMessageHandler(plat::kMsgPaste, &TextEditWindow::OnPaste);
    SetMessageHandler(plat::kMsgCopy, &TextEditWindow::OnCopy);
    SetMessageHandler(plat::kMsgCut, &TextEditWindow::OnCut);
    SetMessageHandler(plat::kMsgContextMenu, &TextEditWindow::OnContextMenu);
    SetMessageHandler(plat::kMsgClose, &TextEditWindow::OnClose);
    SetMessageHandler(plat::kMsgTimer, &TextEditWindow::OnTimer);
    SetMessageHandler(plat::kFindReplaceMessage, &TextEditWindow::OnFindReplace);
}

// OnDestroy clears findOpen_ after closing the dialog, so this closes it only when the object goes
// while the flag is still set.
TextEditWindow::~TextEditWindow()
{
    // The find dialog writes into our record; it must not outlive it.
    if (findOpen_)
        plat::GetToolkit().CloseFindDialog(&findRecord_);
}

bool TextEditWindow::Create(int clientWidth, int clientHeight, int x, int y)
{
    QF::Win32_Window::WindowDesc desc;
    FillWindowDesc(desc, clientWidth, clientHeight, x, y);
    // The menu has to be in the description before the base class creates the window from it.
    desc.menu = EditorMenu();
    QF::Win32_Window::Create(desc, nullptr);
    return true;
}

// A null title becomes an empty one. The title also heads the message boxes of LoadFile, SaveFile
// and AskSaveChanges.
void TextEditWindow::SetTitle(QF::InstanceHandle instance, const char* title)
{
    instance_ = instance;
    className_ = kClassName;
    title_ = title ? title : "";
}

// ---- Creation, layout and teardown -------------------------------------------------------------

plat::LResult TextEditWindow::OnCreate(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    TextEditWindow* self = Self(window);
    const plat::WindowHandle handle = self->GetHandle();
    EnsureControlClass(plat::kRichEditClass);
    EnsureControlClass(plat::kListBoxClass);
    splitter::RegisterSplitterClass();

    // The children are made first and handed to the splitter afterwards, since kMsgSetPane needs
    // their handles. The editor becomes pane 0, above the bar, and the message list pane 2, below
    // it.
    self->splitter_ = CreateChild(handle, splitter::kClassName, 0, 0, 0);
    SetHorizontalSplit(self->splitter_, splitter::kPosPixels, kInitialBarY, 0, 0);
    self->editor_ =
        CreateChild(handle, plat::kRichEditClass, plat::kWsBorder | plat::kWsVScroll | plat::kWsHScroll,
                    plat::kWsExClientEdge, 0);
    self->messageList_ =
        CreateChild(handle, plat::kListBoxClass, plat::kWsVScroll | plat::kWsHScroll | plat::kLbsNotify,
                    plat::kWsExClientEdge, kMessageListId);
    self->SetMessageLines({kNoErrors});
    plat::SendMessage(self->splitter_, splitter::kMsgSetPane, 0, static_cast<plat::LParam>(self->editor_));
    plat::SendMessage(self->splitter_, splitter::kMsgSetPane, 2,
                      static_cast<plat::LParam>(self->messageList_));
    // The mask names only the two minimums, so the 0 is not taken as a position and the bar stays
    // where the first call put it. OnSize replaces these minimums with its own.
    SetHorizontalSplit(self->splitter_, splitter::kMinBeforePercent | splitter::kMinAfterPercent, 0, 80, 20);

    // The fills append, so every opening adds a copy of each word; the search does not mind.
    self->FillKeywords();
    // std::string order compares bytes, so capitals come before small letters: "Texture" sorts
    // ahead of "float". A list changed later has to be brought back into this order.
    std::sort(self->keywords_.begin(), self->keywords_.end());
    self->FillIntrinsics();
    std::sort(self->intrinsics_.begin(), self->intrinsics_.end());

    // The object can be opened more than once, so a pending recolour or a search position from an
    // earlier window must not carry over.
    self->recolourPending_ = false;
    self->lastFound_ = 0;
    plat::SetTimer(handle, kRecolourTimer, kRecolourPeriodMs);
    return 0;
}

plat::LResult TextEditWindow::OnSize(QF::Win32_Window* window, plat::WParam, plat::LParam lParam)
{
    TextEditWindow* self = Self(window);
    const int width = plat::LoWord(static_cast<std::uintptr_t>(lParam));
    const int height = plat::HiWord(static_cast<std::uintptr_t>(lParam));
    // The splitter takes the whole client area before the bar is placed, because the bar's
    // position is measured inside it.
    plat::MoveWindow(self->splitter_, 0, 0, width, height);
    // The messages keep the bottom fifth whatever the size.
    SetHorizontalSplit(self->splitter_, splitter::kMinBeforePercent | splitter::kMinAfterPercent, 0, 20, 10);
    // The product is cut to whole pixels: a height of 600 puts the bar at 480 and leaves 120 below
    // it, and 601 gives 480 as well. A bar the user has dragged goes back to this place at the
    // next resize.
    SetHorizontalSplit(self->splitter_, splitter::kPosPixels, static_cast<int>(height * 0.8), 0, 0);
    return 0;
}

plat::LResult TextEditWindow::OnDestroy(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    TextEditWindow* self = Self(window);
    // Asked first, because GetText and a save still read from the editor control. After OnClose
    // has asked, modified_ is already false and no second question appears.
    self->AskSaveChanges(false);
    plat::KillTimer(self->GetHandle(), kRecolourTimer);
    if (self->findOpen_)
        plat::GetToolkit().CloseFindDialog(&self->findRecord_);
    self->findOpen_ = false;
    return 0;
}

plat::LResult TextEditWindow::OnClose(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    TextEditWindow* self = Self(window);
    WorkingDirectoryKept directory;
    // Cancel, or a save that did not happen, returns here before anything is torn down, so the
    // window and its text stay as they were.
    if (!self->AskSaveChanges(true))
        return 0;
    // Straight to the native window: a closed editor keeps the placement it was opened with.
    self->QF::Win32_Window::Destroy();
    return 0;
}

plat::LResult TextEditWindow::OnFocus(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    plat::GetToolkit().FocusControl(Self(window)->editor_);
    return 0;
}

// Measures while adding, so the horizontal extent fits the widest of the new lines. An empty
// vector clears the list and sets the extent to 0.
void TextEditWindow::SetMessageLines(const std::vector<std::string>& lines)
{
    plat::Toolkit& toolkit = plat::GetToolkit();
    toolkit.ListClear(messageList_);
    int widest = 0;
    for (const std::string& line : lines)
    {
        toolkit.ListAdd(messageList_, line);
        widest = std::max(widest, toolkit.MeasureText(messageList_, line));
    }
    toolkit.ListSetHorizontalExtent(messageList_, widest);
}

// ---- Virtual operations ------------------------------------------------------------------------

bool TextEditWindow::LoadFile(const std::string& path)
{
    if (!plat::IsWindow(editor_))
        return false;
    // The file is opened just to measure it and closed again at the end of the block, before
    // ReadAll opens it by path.
    std::int64_t size = 0;
    {
        std::unique_ptr<plat::File> file = plat::File::Open(path, "r");
        if (!file)
            return false;
        file->Seek(0, SEEK_END);
        size = file->Tell();
    }
    // The limit itself is allowed: 4194304 bytes load, one more is refused. The test comes before
    // AskSaveChanges, so a file that cannot be opened never makes the user decide about the
    // current text.
    if (size > kMaxFileSize)
    {
        plat::ShowMessageBox(title_,
                             path + " is " + std::to_string(size) +
                                 " bytes long; the editor opens files of up to " +
                                 std::to_string(kMaxFileSize) + " bytes.",
                             plat::MessageBoxButtons::Ok);
        return false;
    }
    if (!AskSaveChanges(true))
        return false;
    std::string text;
    if (!plat::File::ReadAll(path, text, true))
        return false;
    plat::GetToolkit().SetText(editor_, text);
    // Cleared after SetText, not before: a change notice raised by the new text runs
    // OnEditorChanged, which sets both this flag and recolourPending_. Recolour has then covered
    // the whole text, so the pending pass is dropped too.
    modified_ = false;
    Recolour();
    recolourPending_ = false;
    return true;
}

// A hook that OnEditorChanged calls last; an override sees modified_ already set.
void TextEditWindow::OnTextChanged() {}

// Assigns the list and does not append, so whatever the caller had in it is gone. Open and save
// dialogs both take their filters from here.
void TextEditWindow::FillFileDialog(std::vector<plat::FileFilter>& filters)
{
    filters = {{"FX Files (*.fx)", "*.fx"},
               {"HLSL Files (*.HLSL)", "*.hlsl"},
               {"Text Files (*.TXT)", "*.txt"},
               {"All Files (*.*)", "*.*"}};
}

bool TextEditWindow::ShowSaveDialog(std::string& path)
{
    return RunFileDialog(plat::FileDialogKind::Save, path);
}

// Empty text returns false without a message, so Save then keeps the old file name and the
// modified flag. A failed write does show its reason. Line breaks are written as GetText gives
// them.
bool TextEditWindow::SaveFile(const std::string& path)
{
    const std::string text = GetText();
    if (text.empty())
        return false;
    std::string why;
    if (plat::File::WriteAllAtomic(path, text, &why))
        return true;
    plat::ShowMessageBox(title_, "Could not save " + path + ": " + why, plat::MessageBoxButtons::Ok);
    return false;
}

bool TextEditWindow::ShowOpenDialog(std::string& path)
{
    return RunFileDialog(plat::FileDialogKind::Open, path);
}

// The path is changed only when a name was chosen; after a cancel the caller's string is what it
// was before.
bool TextEditWindow::RunFileDialog(plat::FileDialogKind kind, std::string& path)
{
    std::vector<plat::FileFilter> filters;
    FillFileDialog(filters);
    const std::optional<std::string> chosen = plat::GetToolkit().FileDialog(GetHandle(), kind, filters);
    if (!chosen || chosen->empty())
        return false;
    path = *chosen;
    return true;
}

// Reached from the Build menu command; the message list keeps its lines unless an override calls
// SetMessageLines.
void TextEditWindow::Build() {}

// With nothing appended here or in FillIntrinsics the lists stay empty, and ColourListedWords
// returns before it splits the text.
void TextEditWindow::FillKeywords() {}

void TextEditWindow::FillIntrinsics() {}

// The answer goes back to the editor through OnNotify, so an override decides there whether the
// key goes on. Keys it does not handle should still be passed here.
plat::LResult TextEditWindow::FilterKey(const plat::KeyFilterNotify& key)
{
    return plat::DefWindowProc(editor_, key.message, key.wParam, key.lParam);
}

// ---- Text, saving ------------------------------------------------------------------------------

std::string TextEditWindow::GetText() const
{
    std::string text = plat::GetToolkit().GetText(editor_);
    // Both replacements swap one character for one, so the length does not change and an offset
    // found in this string is the same offset in the editor. Dropping or joining characters here
    // would shift the ranges that colouring, searching and line jumps send back.
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::replace(text.begin(), text.end(), '\v', '\n');
    return text;
}

// Works on a copy of the name. fileName_ and modified_ change only after SaveFile has succeeded,
// so a cancelled or failed Save As leaves the text tied to its former file.
bool TextEditWindow::Save(bool askForName)
{
    WorkingDirectoryKept directory;
    std::string path = fileName_;
    if ((askForName || path.empty()) && !ShowSaveDialog(path))
        return false;
    if (!SaveFile(path))
        return false;
    fileName_ = path;
    modified_ = false;
    return true;
}

// Answering No counts as settled: modified_ is cleared and the result is true. Without allowCancel
// the result is always true, even when the user says Yes and the save fails, because the window is
// going away regardless. Unmodified or empty text returns true without a question.
bool TextEditWindow::AskSaveChanges(bool allowCancel)
{
    if (!modified_ || GetText().empty())
        return true;
    const std::string question =
        "Save Changes to " + (fileName_.empty() ? std::string("Untitled") : fileName_) + "?";
    const int answer = plat::ShowMessageBox(title_, question,
                                            allowCancel ? plat::MessageBoxButtons::YesNoCancel
                                                        : plat::MessageBoxButtons::YesNo);
    if (answer == plat::kIdCancel && allowCancel)
        return false;
    if (answer == plat::kIdYes && !Save(false) && allowCancel)
        return false;
    modified_ = false;
    return true;
}

// ---- Commands ----------------------------------------------------------------------------------

plat::LResult TextEditWindow::OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    TextEditWindow* self = Self(window);
    const int id = plat::LoWord(wParam);
    const int code = plat::HiWord(wParam);
    const auto from = static_cast<plat::WindowHandle>(static_cast<std::uint32_t>(lParam));
    // A command with a sender is a notice from a control and ends in this branch, whether it is
    // handled or not. A control's id is therefore never looked up among the menu commands below.
    if (from != plat::WindowHandle::None)
    {
        if (from == self->editor_ && code == plat::kEnChange)
            self->OnEditorChanged();
        else if (from == self->messageList_ && id == kMessageListId && code == plat::kLbnDblClk)
            self->JumpToMessageLine();
        return 0;
    }
    plat::Toolkit& toolkit = plat::GetToolkit();
    switch (static_cast<std::uint32_t>(id))
    {
    case kCmdSave:
        self->Save(false);
        break;
    case kCmdSaveAs:
        self->Save(true);
        break;
    case kCmdCut:
        toolkit.Cut(self->editor_);
        break;
    case kCmdCopy:
        toolkit.Copy(self->editor_);
        break;
    case kCmdPaste:
        self->Paste();
        break;
    case kCmdFind:
        self->OpenFindDialog(false);
        break;
    case kCmdReplace:
        self->OpenFindDialog(true);
        break;
    case kCmdBuild:
        self->Build();
        break;
    default:
        break;
    }
    return 0;
}

plat::LResult TextEditWindow::OnNotify(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    TextEditWindow* self = Self(window);
    // Read as the plain header first, as that part is common to the notices; the larger key record
    // is assumed only after sender and code have both matched.
    const auto* header = reinterpret_cast<const plat::NotifyHeader*>(lParam);
    // Only the editor's key notices carry a key record; the splitter's layout notices do not.
    if (header && header->from == self->editor_ && header->code == plat::kEnMsgFilter)
        return self->FilterKey(*reinterpret_cast<const plat::KeyFilterNotify*>(lParam));
    return plat::DefWindowProc(self->GetHandle(), plat::kMsgNotify, wParam, lParam);
}

plat::LResult TextEditWindow::OnPaste(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    Self(window)->Paste();
    return 0;
}

plat::LResult TextEditWindow::OnCopy(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    plat::GetToolkit().Copy(Self(window)->editor_);
    return 0;
}

plat::LResult TextEditWindow::OnCut(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    plat::GetToolkit().Cut(Self(window)->editor_);
    return 0;
}

plat::LResult TextEditWindow::OnContextMenu(QF::Win32_Window* window, plat::WParam, plat::LParam lParam)
{
    TextEditWindow* self = Self(window);
    // The words are taken as signed, since screen coordinates can be negative on a monitor left of
    // or above the main one.
    const plat::Point at{plat::LoSigned(lParam), plat::HiSigned(lParam)};
    const plat::Point origin = plat::ClientOrigin(self->GetHandle());
    const plat::Rect client = plat::GetClientRect(self->GetHandle());
    const plat::Menu* menu = plat::GetMenu(self->GetHandle());
    // The test is made in screen coordinates, with the far edges excluded: an origin x of 100 and
    // a width of 400 accept 100 to 499. The size check protects popups[1] below.
    if (!menu || menu->popups.size() < 2 || at.x < origin.x || at.y < origin.y ||
        at.x >= origin.x + client.Width() || at.y >= origin.y + client.Height())
        return 0;
    plat::GetToolkit().PopupMenu(self->GetHandle(), menu->popups[1], at);
    return 0;
}

plat::LResult TextEditWindow::OnTimer(QF::Win32_Window* window, plat::WParam wParam, plat::LParam)
{
    TextEditWindow* self = Self(window);
    if (wParam == kRecolourTimer && self->recolourPending_)
    {
        // Cleared before the work, so a change reported while Recolour runs sets it again and gets
        // its own pass at a later tick. However many keystrokes fall within one period, they cost
        // one full pass.
        self->recolourPending_ = false;
        self->Recolour();
    }
    return 0;
}

// The word is coloured before the comments, so a listed word typed inside a comment ends in the
// comment colour. The flag asks the timer for the full pass that these two quick steps do not
// make.
void TextEditWindow::OnEditorChanged()
{
    modified_ = true;
    recolourPending_ = true;
    ColourWordAtCaret();
    ColourComments();
    OnTextChanged();
}

// Shared by the menu command and kMsgPaste. The pass here sees the text before the insertion; the
// later one depends on the editor's change notice reaching OnEditorChanged.
void TextEditWindow::Paste()
{
    // What is pasted colours at its last word and comments; the timer colours the rest of it.
    Recolour();
    plat::GetToolkit().Paste(editor_);
}

// Does nothing when the selected message yields no line number or the text has no such line.
// Otherwise the caret goes to the end of that line, as an empty selection.
void TextEditWindow::JumpToMessageLine()
{
    plat::Toolkit& toolkit = plat::GetToolkit();
    const std::optional<int> line =
        editor::MessageLineNumber(toolkit.ListItem(messageList_, toolkit.ListSelection(messageList_)));
    if (!line)
        return;
    const std::optional<int> at = editor::EndOfLine(GetText(), *line);
    if (!at)
        return;
    toolkit.SetSelection(editor_, *at, *at);
    toolkit.FocusControl(editor_);
}

// ---- Find and replace --------------------------------------------------------------------------

void TextEditWindow::OpenFindDialog(bool replace)
{
    if (!replace)
        lastFound_ = 0;
    // The dialog is given the record's address and not a copy, and that address is how
    // OnFindReplace knows its own dialog. Find starts from the top, while Replace goes on from
    // lastFound_.
    findRecord_.owner = GetHandle();
    findRecord_.flags = 0;
    plat::GetToolkit().ShowFindDialog(&findRecord_, replace);
    findOpen_ = true;
}

plat::LResult TextEditWindow::OnFindReplace(QF::Win32_Window* window, plat::WParam, plat::LParam lParam)
{
    TextEditWindow* self = Self(window);
    // A notice about another window's record is ignored; the pointer is only compared, and the
    // flags are read from our own record.
    if (reinterpret_cast<const plat::FindReplace*>(lParam) != &self->findRecord_)
        return 0;
    const std::uint32_t flags = self->findRecord_.flags;
    if (flags & plat::kFrDialogTerm)
        self->findOpen_ = false;
    else if (flags & plat::kFrFindNext)
        self->FindNext();
    else if (flags & plat::kFrReplace)
        self->ReplaceOne();
    else if (flags & plat::kFrReplaceAll)
        self->ReplaceAll();
    return 0;
}

// Each match moves lastFound_ to its end. Searching "abc" in "abc abc" selects 0 to 3, then 4 to
// 7; the third call finds nothing and sets lastFound_ to 0, so a fourth selects 0 to 3 again.
void TextEditWindow::FindNext()
{
    plat::Toolkit& toolkit = plat::GetToolkit();
    const std::string text = GetText();
    const std::uint32_t flags = findRecord_.flags;
    const std::optional<editor::Range> match =
        editor::FindText(text, findRecord_.findText, lastFound_, static_cast<int>(text.size()),
                         flags & plat::kFrMatchCase, flags & plat::kFrWholeWord);
    if (match)
        toolkit.SetSelection(editor_, match->start, match->end);
    else
        toolkit.SetSelection(editor_, -1, 0);
    // Nothing more below: the next search starts at the top again.
    lastFound_ = match ? match->end : 0;
}

// Replaces the first match inside the selection or, when nothing is selected, the first one from
// lastFound_ on. Without a match the text and the selection stay as they are and lastFound_
// returns to 0.
void TextEditWindow::ReplaceOne()
{
    plat::Toolkit& toolkit = plat::GetToolkit();
    const std::string text = GetText();
    const plat::TextRange selected = toolkit.GetSelection(editor_);
    const bool inSelection = selected.start != selected.end;
    const std::uint32_t flags = findRecord_.flags;
    const std::optional<editor::Range> match =
        editor::FindText(text, findRecord_.findText, inSelection ? selected.start : lastFound_,
                         inSelection ? selected.end : static_cast<int>(text.size()),
                         flags & plat::kFrMatchCase, flags & plat::kFrWholeWord);
    if (!match)
    {
        lastFound_ = 0;
        return;
    }
    const std::string& replacement = findRecord_.replaceText;
    toolkit.SetSelection(editor_, match->start, match->end);
    toolkit.ReplaceSelection(editor_, replacement);
    // The next search starts after what went in, never inside it.
    lastFound_ = match->start + static_cast<int>(replacement.size());
    // Negative when the replacement is shorter. With 0 to 10 selected, putting four characters in
    // place of the match at 4 to 6 grows the text by 2, and the selection is set again as 0 to 12.
    const int grown = static_cast<int>(replacement.size()) - (match->end - match->start);
    // A selection that was exactly the match, as FindNext leaves it, is not set again, so the next
    // replacement can move on from lastFound_ and is not held to the text just inserted.
    if (inSelection && !(selected.start == match->start && selected.end == match->end))
        toolkit.SetSelection(editor_, selected.start, selected.end + grown);
    Recolour();
}

void TextEditWindow::ReplaceAll()
{
    const std::string& find = findRecord_.findText;
    // An empty search text names nothing to replace, and an empty match would give the loop below
    // no sure end.
    if (find.empty())
        return;
    plat::Toolkit& toolkit = plat::GetToolkit();
    std::string text = GetText();
    const plat::TextRange selected = toolkit.GetSelection(editor_);
    const bool inSelection = selected.start != selected.end;
    const std::string& replacement = findRecord_.replaceText;
    const std::uint32_t flags = findRecord_.flags;
    int from = inSelection ? selected.start : lastFound_;
    int to = inSelection ? selected.end : static_cast<int>(text.size());
    // With "a" to become "aa" in "a.a", the bounds start at 0 and 3. The first match makes "aa.a"
    // with bounds 2 and 4, the second "aa.aa" with 5 and 5, and the search ends.
    while (const std::optional<editor::Range> match =
               editor::FindText(text, find, from, to, flags & plat::kFrMatchCase, flags & plat::kFrWholeWord))
    {
        toolkit.SetSelection(editor_, match->start, match->end);
        toolkit.ReplaceSelection(editor_, replacement);
        // The same edit is made in the local copy, which saves fetching the text again for each
        // match. Copy and editor must stay in step, or the next range would select the wrong
        // characters.
        text.replace(static_cast<std::size_t>(match->start),
                     static_cast<std::size_t>(match->end - match->start), replacement);
        // On after the inserted text: a replacement that holds the search text is not searched.
        from = match->start + static_cast<int>(replacement.size());
        to += static_cast<int>(replacement.size()) - (match->end - match->start);
    }
    // The old selection is set again with its end at the moved bound, so it covers the replaced
    // text in full.
    if (inSelection)
        toolkit.SetSelection(editor_, selected.start, to);
    lastFound_ = 0;
}

// ---- Colouring ---------------------------------------------------------------------------------

void TextEditWindow::ResetFormat()
{
    if (!GetText().empty())
        plat::GetToolkit().ResetTextColours(editor_);
}

// Token ranges index the local text, and the views into it are valid only while that string lives
// and stays unchanged.
void TextEditWindow::ColourListedWords(const std::vector<std::string>& list, std::uint32_t colour)
{
    const std::string text = GetText();
    if (text.empty() || list.empty())
        return;
    plat::Toolkit& toolkit = plat::GetToolkit();
    for (const editor::Range& token : editor::Tokens(text))
        if (editor::IsListed(
                list, std::string_view(text).substr(static_cast<std::size_t>(token.start),
                                                    static_cast<std::size_t>(token.end - token.start))))
            toolkit.SetTextColour(editor_, token.start, token.end, colour);
}

bool TextEditWindow::ColourWordIfListed(const std::vector<std::string>& list, std::uint32_t colour,
                                        const std::string& text, editor::Range word)
{
    if (word.start >= word.end)
        return false;
    plat::Toolkit& toolkit = plat::GetToolkit();
    const bool listed = editor::IsListed(
        list, std::string_view(text).substr(static_cast<std::size_t>(word.start),
                                            static_cast<std::size_t>(word.end - word.start)));
    if (listed)
        toolkit.SetTextColour(editor_, word.start, word.end, colour);
    // Done after the word is coloured, so a selection that overlaps the word ends up plain.
    const plat::TextRange selected = toolkit.GetSelection(editor_);
    toolkit.SetTextColour(editor_, selected.start, selected.end, kPlainColour);
    return listed;
}

// The second list is tried only when the first does not hold the word. A word in neither goes back
// to plain, so a keyword that stops being one through further typing loses its colour at once.
void TextEditWindow::ColourWordAtCaret()
{
    const std::string text = GetText();
    if (text.empty())
        return;
    const plat::TextRange selected = plat::GetToolkit().GetSelection(editor_);
    const editor::Range word = editor::WordAround(text, {selected.start, selected.end});
    if (!ColourWordIfListed(keywords_, kKeywordColour, text, word) &&
        !ColourWordIfListed(intrinsics_, kIntrinsicColour, text, word))
        plat::GetToolkit().SetTextColour(editor_, word.start, word.end, kPlainColour);
}

void TextEditWindow::ColourComments()
{
    plat::Toolkit& toolkit = plat::GetToolkit();
    for (const editor::Range& comment : editor::FindCommentRanges(GetText()))
        toolkit.SetTextColour(editor_, comment.start, comment.end, kCommentColour);
}

// The order decides which colour wins, as later steps paint over earlier ones: a word in both
// lists ends as an intrinsic, and listed words inside comments end in the comment colour. The
// reset has to come first, or it would wipe the rest.
void TextEditWindow::Recolour()
{
    ResetFormat();
    ColourListedWords(keywords_, kKeywordColour);
    ColourListedWords(intrinsics_, kIntrinsicColour);
    ColourComments();
}
