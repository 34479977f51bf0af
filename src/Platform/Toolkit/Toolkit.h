#pragma once
// The tool-window toolkit: it shows the windows of the window layer that have no SDL window (the
// debug and tool windows) as native windows, and the standard controls among their children by
// class name: "LISTBOX" a list, "button" a push button or (BS_AUTOCHECKBOX) a check box, "edit" a
// one-line entry, "RichEdit20A" a multi-line text view with colours. The controls keep their own
// contents here, as native controls do; what the user does comes back as the messages the game's
// windows are written against (see ToolkitEvents.h).
//
// Back ends: GTK 3 (X11, the C locale kept for numbers), null (no display: the controls keep their
// contents in memory and nothing is shown) and, for tests, the fake toolkit that scripts a user.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"

namespace plat
{

inline constexpr const char* kListBoxClass = "LISTBOX";
inline constexpr const char* kButtonClass = "button";
inline constexpr const char* kEditClass = "edit";
inline constexpr const char* kRichEditClass = "RichEdit20A";

// Control styles the toolkit reads.
inline constexpr std::uint32_t kBsAutoCheckBox = 0x0003;
inline constexpr std::uint32_t kLbsNotify = 0x0001;

// Notification codes (high word of kMsgCommand's wParam, or NotifyHeader::code).
inline constexpr int kBnClicked = 0;
inline constexpr int kLbnDblClk = 2;
inline constexpr int kEnChange = 0x0300;
inline constexpr int kEnMaxText = 0x0501;
inline constexpr int kEnMsgFilter = 0x0700;

// What kMsgNotify carries for a key in a text view (kEnMsgFilter).
struct KeyFilterNotify
{
    NotifyHeader header;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

struct PaintedText
{
    inline static constexpr std::uint32_t kNoBackground = 0xFFFFFFFFu;
    int x = 0;
    int y = 0;
    std::string text;
    // Black letters, on the window's background or, when given, on a box of this colour
    // (0x00BBGGRR) as large as the text.
    std::uint32_t background = kNoBackground;
    bool operator==(const PaintedText&) const = default;
};

struct TextRange
{
    int start = 0;
    int end = 0;
    bool operator==(const TextRange&) const = default;
};

// A window's vertical scroll bar (kWsVScroll), as scroll bars count: positions from min to max
// inclusive, `page` of them in view, so the last page starts at max - page + 1.
struct ScrollInfo
{
    int min = 0;
    int max = 0;
    int page = 0;
    int position = 0;
    bool operator==(const ScrollInfo&) const = default;
};
// The position a bar takes for the asked one.
int ClampScrollPosition(const ScrollInfo& info, int position);

// The requests of kMsgVScroll (low word of wParam; the high word carries the thumb's position).
inline constexpr int kSbLineUp = 0;
inline constexpr int kSbLineDown = 1;
inline constexpr int kSbPageUp = 2;
inline constexpr int kSbPageDown = 3;
inline constexpr int kSbThumbTrack = 5;
inline constexpr int kSbTop = 6;
inline constexpr int kSbBottom = 7;

struct FileFilter
{
    std::string name;    // "FX Files (*.fx)"
    std::string pattern; // "*.fx"
};

enum class FileDialogKind
{
    Open,
    Save,
};

// The find and replace record the owner keeps while its dialog is open. The dialog writes the
// flags and texts, then sends the owner kFindReplaceMessage with lParam pointing here.
inline constexpr std::uint32_t kFindReplaceMessage = kMsgUser + 0x3F00;
inline constexpr std::uint32_t kFrDown = 0x0001;
inline constexpr std::uint32_t kFrWholeWord = 0x0002;
inline constexpr std::uint32_t kFrMatchCase = 0x0004;
inline constexpr std::uint32_t kFrFindNext = 0x0008;
inline constexpr std::uint32_t kFrReplace = 0x0010;
inline constexpr std::uint32_t kFrReplaceAll = 0x0020;
inline constexpr std::uint32_t kFrDialogTerm = 0x0040;
struct FindReplace
{
    WindowHandle owner = WindowHandle::None;
    std::uint32_t flags = 0;
    std::string findText;
    std::string replaceText;
};

class Toolkit : public WindowObserver
{
public:
    ~Toolkit() override = default;
    virtual ToolkitBackend Backend() const = 0;
    // Runs the native events that are pending; the message queue calls it at every peek.
    virtual void Pump() {}

    // Text metrics of the window's font (the default font of a tool window).
    virtual int MeasureText(WindowHandle window, std::string_view text) = 0;
    virtual int TextHeight(WindowHandle window) = 0;

    // What the window's last paint drew. A native window asks for it with kMsgPaint whenever it
    // draws itself.
    virtual void SetPaintedTexts(WindowHandle window, std::uint32_t background,
                                 std::vector<PaintedText> texts) = 0;
    virtual std::vector<PaintedText> GetPaintedTexts(WindowHandle window) = 0;
    // Asks for a repaint of every open tool window (one opened or closed: lists of them change).
    virtual void InvalidateAll() = 0;

    // The window's vertical bar: moved by the user it sends the window kMsgVScroll, and stays
    // where it is until the window sets it. The position is clamped to the range; the bar can be
    // used only while the range holds more than a page.
    virtual void SetScrollInfo(WindowHandle window, const ScrollInfo& info) = 0;
    virtual ScrollInfo GetScrollInfo(WindowHandle window) = 0;

    virtual void SetChecked(WindowHandle box, bool checked) = 0;
    virtual bool IsChecked(WindowHandle box) = 0;

    virtual void ListAdd(WindowHandle list, std::string_view text) = 0;
    virtual void ListDelete(WindowHandle list, int index) = 0;
    virtual void ListClear(WindowHandle list) = 0;
    virtual int ListCount(WindowHandle list) = 0;
    virtual std::string ListItem(WindowHandle list, int index) = 0; // "" outside the list
    virtual int ListSelection(WindowHandle list) = 0;               // -1 for none
    virtual void ListSetSelection(WindowHandle list, int index) = 0;
    virtual void ListSetTopIndex(WindowHandle list, int index) = 0;
    virtual void ListSetHorizontalExtent(WindowHandle list, int pixels) = 0;

    // Text controls. Positions count characters; the text is Latin-1, one character per byte, and
    // one "\n" per line break.
    virtual std::string GetText(WindowHandle control) = 0;
    // Replaces the whole text without a change notice; the undo history starts again.
    virtual void SetText(WindowHandle control, std::string_view text) = 0;
    virtual TextRange GetSelection(WindowHandle control) = 0;
    // start -1 removes the selection (the caret stays where the selection started).
    virtual void SetSelection(WindowHandle control, int start, int end) = 0;
    // Replaces the selection as typing would: undoable, with a change notice.
    virtual void ReplaceSelection(WindowHandle control, std::string_view text) = 0;
    // Colours never enter the undo history and send no change notice.
    virtual void SetTextColour(WindowHandle control, int start, int end, std::uint32_t rgb) = 0;
    virtual void ResetTextColours(WindowHandle control) = 0;
    virtual std::uint32_t GetTextColour(WindowHandle control, int position) = 0; // 0 black
    virtual bool Undo(WindowHandle control) = 0;
    virtual void Cut(WindowHandle control) = 0;
    virtual void Copy(WindowHandle control) = 0;
    virtual void Paste(WindowHandle control) = 0;
    virtual void FocusControl(WindowHandle control) = 0;

    // Pops the popup up at a screen point; a chosen item posts kMsgCommand to the owner. The menu
    // loop (SetMenuLoop) ends when the popup closes or could not open.
    virtual void PopupMenu(WindowHandle owner, const MenuItem& popup, Point screen) = 0;
    // Modal; nullopt when cancelled. The answer is the full path.
    virtual std::optional<std::string> FileDialog(WindowHandle owner, FileDialogKind kind,
                                                  const std::vector<FileFilter>& filters) = 0;
    // Modeless: the record stays the owner's and must outlive the dialog (CloseFindDialog).
    virtual void ShowFindDialog(FindReplace* record, bool replace) = 0;
    virtual void CloseFindDialog(FindReplace* record) = 0;
};

// Starts the toolkit for the back end and enters it as the window layer's observer and pump, and
// (with a display) as the handler of F10 on a window with a menu. Gtk without a usable display
// falls back to null; the result says which one runs.
ToolkitBackend StartToolkit(ToolkitBackend backend);
// Why the last StartToolkit started null instead of GTK; "" when it started what was asked.
std::string ToolkitStartProblem();
// Puts a toolkit of one's own in place (tests: the fake toolkit); nullptr goes back to none.
void InstallToolkit(std::unique_ptr<Toolkit> toolkit);
void StopToolkit();
// The toolkit that runs; without one started, a null toolkit that keeps the contents.
Toolkit& GetToolkit();

} // namespace plat
