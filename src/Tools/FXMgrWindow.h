#pragma once
// The debug window that lists every loaded effect with an "Edit" button. "Edit" opens the effect's
// source from the development folder in the window's own effect-source editor; a build there comes
// back here as the editor's observer, recompiles the effect from the edited text, shows the
// messages in the editor and keeps a ".temp" copy of the text that built.
//
// Effects come and go with villages while the editor is open, so the window holds the effect it
// edits, and each button its effect, by the effect's key in the manager's map, never by pointer or
// by position: an effect released meanwhile is looked for and not found.
#include <cstdint>
#include <string>
#include <vector>

#include "Application/Window/Win32DebugWindow.h"
#include "Platform/Toolkit/Toolkit.h"
#include "Tools/HLSLEditWindow.h"
#include "Tools/Observer.h"

namespace zr
{

class FXMgrWindow : public Win32DebugWindow, public Observer
{
public:
    static constexpr const char* kClassName = "FXMgrWindow";
    static constexpr const char* kEditorTitle = "FXEditWindow";
    static constexpr const char* kButtonText = "Edit";
    static constexpr std::uint32_t kBackgroundColour = 0xF0F0F0;
    static constexpr int kRowTop = 10;
    static constexpr int kRowGap = 6;
    static constexpr int kNameX = 60;
    static constexpr int kButtonWidth = 50;
    static constexpr int kButtonHeight = 20;
    static constexpr int kScrollPerButton = 30;
    static constexpr const char* kTempSuffix = ".temp";

    // Scroll requests (low word of kMsgVScroll's wParam; the high word is the thumb's position).
    static constexpr int kSbLineUp = plat::kSbLineUp;
    static constexpr int kSbLineDown = plat::kSbLineDown;
    static constexpr int kSbPageUp = plat::kSbPageUp;
    static constexpr int kSbPageDown = plat::kSbPageDown;
    static constexpr int kSbThumbTrack = plat::kSbThumbTrack;
    static constexpr int kSbTop = plat::kSbTop;
    static constexpr int kSbBottom = plat::kSbBottom;

    FXMgrWindow();
    ~FXMgrWindow() override;

    // Class name "FXMgrWindow"; the editor is titled "FXEditWindow".
    void SetTitle(QF::InstanceHandle instance, const char* title) override;
    // The editor built: recompile the edited effect from its text.
    int OnNotify(Subject* changed) override;

    // The listed name of an effect: "Resources\\FX Files\\Lake.fxo" lists as "Lake.fx".
    static std::string ListedName(const std::string& effectName);
    // The source's file name: the listed name of a long name, always without the last character.
    static std::string SourceNameOf(const std::string& effectName);

    HLSLEditWindow& GetEditor() { return editor_; }
    const std::string& GetSourceName() const { return sourceName_; }
    const std::string& GetEditedKey() const { return editedKey_; }
    int GetScrollPosition() const { return scrollPosition_; }
    using Scroll = plat::ScrollInfo;
    const Scroll& GetScroll() const { return scroll_; }
    struct EditButton
    {
        plat::WindowHandle handle = plat::WindowHandle::None;
        std::string key; // of the effect in the manager's map
    };
    const std::vector<EditButton>& GetButtons() const { return buttons_; }

private:
    static plat::LResult OnCreate(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnPaint(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnSize(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnVScroll(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);

    void DestroyButtons();
    void CreateButtons();
    int RowHeight() const;
    int NameOffset() const;
    void SetScroll(int position);
    void Edit(const std::string& key);

    std::vector<EditButton> buttons_;
    HLSLEditWindow editor_;
    std::string editedKey_;
    Scroll scroll_;
    int scrollPosition_ = 0;
    std::string sourceName_;
};

} // namespace zr
