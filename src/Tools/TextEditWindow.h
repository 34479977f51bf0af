#pragma once
// A debug window that edits one text file: a colouring text view above a list of build messages,
// split by a "CCSPLITTER" bar, with File, Edit and Build menus, Find and Replace, and the words of
// two lists, comments and strings coloured as one types. This class colours no words and builds
// nothing; an editor for a language derives from it, fills the lists and does the build.
//
// Derived editors extend it through the virtual operations below and by chaining their own message
// handlers to the protected ones here (a key filter of their own through FilterKey).
#include <cstdint>
#include <string>
#include <vector>

#include "Application/Window/Win32DebugWindow.h"
#include "Platform/Toolkit/Toolkit.h"
#include "Tools/EditorText.h"

class TextEditWindow : public Win32DebugWindow
{
public:
    static constexpr const char* kClassName = "Text Edit Window";
    static constexpr const char* kNoErrors = "No Errors.";
    static constexpr int kMessageListId = 101;
    static constexpr std::uintptr_t kRecolourTimer = 102;
    static constexpr std::uint32_t kRecolourPeriodMs = 1500;
    static constexpr int kInitialBarY = 300;
    // Larger files are refused with a message: the view would crawl long before any effect source
    // grows this big.
    static constexpr std::int64_t kMaxFileSize = 4 * 1024 * 1024;

    // Colours, 0xRRGGBB.
    static constexpr std::uint32_t kKeywordColour = 0x0000FF;
    static constexpr std::uint32_t kIntrinsicColour = 0xEA00EA;
    static constexpr std::uint32_t kCommentColour = 0x008000;
    static constexpr std::uint32_t kPlainColour = 0x000000;

    // Menu commands.
    static constexpr std::uint32_t kCmdSave = 40009;
    static constexpr std::uint32_t kCmdSaveAs = 40010;
    static constexpr std::uint32_t kCmdCut = 40011;
    static constexpr std::uint32_t kCmdCopy = 40012;
    static constexpr std::uint32_t kCmdPaste = 40013;
    static constexpr std::uint32_t kCmdFind = 40014;
    static constexpr std::uint32_t kCmdReplace = 40015;
    static constexpr std::uint32_t kCmdBuild = 40016;

    TextEditWindow();
    ~TextEditWindow() override;

    // The menu bar comes with the window.
    bool Create(int clientWidth, int clientHeight, int x, int y) override;
    // Class name "Text Edit Window".
    void SetTitle(QF::InstanceHandle instance, const char* title) override;

    // The file's text replaces the editor's; modified text is offered for saving first, and a
    // cancel keeps it. False when nothing was loaded: the file is missing, too large (with a
    // message) or the user kept the text. The file name stays as it was.
    virtual bool LoadFile(const std::string& path);
    // After each change of the text, once it is coloured.
    virtual void OnTextChanged();
    virtual void FillFileDialog(std::vector<plat::FileFilter>& filters);
    // The full path chosen; false when cancelled.
    virtual bool ShowSaveDialog(std::string& path);
    // True only when the file was written; an empty text writes nothing.
    virtual bool SaveFile(const std::string& path);
    virtual bool ShowOpenDialog(std::string& path);
    virtual void Build();
    // Append their words; the lists are sorted after each fill.
    virtual void FillKeywords();
    virtual void FillIntrinsics();

    // The text with each line break one "\n"; empty when there is none.
    std::string GetText() const;
    // Offers modified, non-empty text for saving. With cancel allowed, false means the user keeps
    // the window (Cancel, or a save that did not happen).
    bool AskSaveChanges(bool allowCancel);

    // Colouring: the whole text, and the word at the caret with the comments after a keystroke.
    void Recolour();
    void ColourWordAtCaret();
    void ColourComments();

    plat::WindowHandle GetEditor() const { return editor_; }
    plat::WindowHandle GetSplitter() const { return splitter_; }
    plat::WindowHandle GetMessageList() const { return messageList_; }
    const std::string& GetFileName() const { return fileName_; }
    bool IsModified() const { return modified_; }
    bool IsRecolourPending() const { return recolourPending_; }
    const std::vector<std::string>& GetKeywords() const { return keywords_; }
    const std::vector<std::string>& GetIntrinsics() const { return intrinsics_; }
    const plat::FindReplace& GetFindRecord() const { return findRecord_; }
    int GetLastFound() const { return lastFound_; }

protected:
    // A key in the editor before it reaches the editor; 0 lets it through.
    virtual plat::LResult FilterKey(const plat::KeyFilterNotify& key);
    // Replaces the list's lines, its scrollable width that of the widest.
    void SetMessageLines(const std::vector<std::string>& lines);

    static plat::LResult OnCreate(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    // Whatever closes the window, modified text is offered for saving (without a way back).
    static plat::LResult OnDestroy(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnTimer(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnNotify(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);

    std::vector<std::string> keywords_;
    std::vector<std::string> intrinsics_;

private:
    static plat::LResult OnSize(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnFocus(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnPaste(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnCopy(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnCut(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnContextMenu(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnClose(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnFindReplace(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);

    bool RunFileDialog(plat::FileDialogKind kind, std::string& path);
    void OnEditorChanged();
    void Paste();
    // Under the file name, or under a name the user chooses; true when the file was written.
    bool Save(bool askForName);
    void OpenFindDialog(bool replace);
    void FindNext();
    void ReplaceOne();
    void ReplaceAll();
    void JumpToMessageLine();
    void ColourListedWords(const std::vector<std::string>& list, std::uint32_t colour);
    // Colours the word when listed; the selection goes black either way, for what is typed next.
    bool ColourWordIfListed(const std::vector<std::string>& list, std::uint32_t colour,
                            const std::string& text, editor::Range word);
    void ResetFormat();

    plat::WindowHandle editor_ = plat::WindowHandle::None;
    plat::WindowHandle splitter_ = plat::WindowHandle::None;
    plat::WindowHandle messageList_ = plat::WindowHandle::None;
    bool recolourPending_ = false;
    std::string fileName_;
    int lastFound_ = 0;
    plat::FindReplace findRecord_;
    bool findOpen_ = false;
    bool modified_ = false;
};
