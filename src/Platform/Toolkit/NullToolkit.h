#pragma once
// The toolkit without a display: nothing is shown, and the controls keep their contents in memory
// as a native control would (lists, check marks, texts with colours, selection and undo), so the
// windows behave the same whether anyone looks at them or not. Text is measured at fixed metrics.
#include <map>

#include "Platform/Toolkit/Toolkit.h"

namespace plat
{

class NullToolkit : public Toolkit
{
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kLineHeight = 16;
    static constexpr std::size_t kUndoLimit = 500;

    ToolkitBackend Backend() const override { return ToolkitBackend::Null; }

    void WindowCreated(WindowHandle) override {}
    void WindowDestroyed(WindowHandle window) override;
    void WindowChanged(WindowHandle) override {}

    int MeasureText(WindowHandle window, std::string_view text) override;
    int TextHeight(WindowHandle window) override;
    void SetPaintedTexts(WindowHandle window, std::uint32_t background,
                         std::vector<PaintedText> texts) override;
    std::vector<PaintedText> GetPaintedTexts(WindowHandle window) override;
    void InvalidateAll() override {}

    void SetScrollInfo(WindowHandle window, const ScrollInfo& info) override;
    ScrollInfo GetScrollInfo(WindowHandle window) override;

    void SetChecked(WindowHandle box, bool checked) override;
    bool IsChecked(WindowHandle box) override;

    void ListAdd(WindowHandle list, std::string_view text) override;
    void ListDelete(WindowHandle list, int index) override;
    void ListClear(WindowHandle list) override;
    int ListCount(WindowHandle list) override;
    std::string ListItem(WindowHandle list, int index) override;
    int ListSelection(WindowHandle list) override;
    void ListSetSelection(WindowHandle list, int index) override;
    void ListSetTopIndex(WindowHandle list, int index) override;
    void ListSetHorizontalExtent(WindowHandle list, int pixels) override;

    std::string GetText(WindowHandle control) override;
    void SetText(WindowHandle control, std::string_view text) override;
    TextRange GetSelection(WindowHandle control) override;
    void SetSelection(WindowHandle control, int start, int end) override;
    void ReplaceSelection(WindowHandle control, std::string_view text) override;
    void SetTextColour(WindowHandle control, int start, int end, std::uint32_t rgb) override;
    void ResetTextColours(WindowHandle control) override;
    std::uint32_t GetTextColour(WindowHandle control, int position) override;
    bool Undo(WindowHandle control) override;
    void Cut(WindowHandle control) override;
    void Copy(WindowHandle control) override;
    void Paste(WindowHandle control) override;
    void FocusControl(WindowHandle) override {}

    // Without a display nobody can choose: menus and dialogs answer as if cancelled.
    void PopupMenu(WindowHandle, const MenuItem&, Point) override { SetMenuLoop(false); }
    std::optional<std::string> FileDialog(WindowHandle, FileDialogKind,
                                          const std::vector<FileFilter>&) override
    {
        return std::nullopt;
    }
    void ShowFindDialog(FindReplace*, bool) override {}
    void CloseFindDialog(FindReplace*) override {}

protected:
    struct Edit
    {
        int position = 0;
        std::string removed;
        std::string inserted;
    };
    struct Control
    {
        bool checked = false;
        std::vector<std::string> items;
        int selection = -1;
        int topIndex = 0;
        int extent = 0;
        std::string text;
        std::vector<std::uint32_t> colours; // one per character
        TextRange selected;
        std::vector<Edit> undo;
    };
    struct Painted
    {
        std::uint32_t background = 0;
        std::vector<PaintedText> texts;
    };
    Control& At(WindowHandle control) { return controls_[control]; }
    const Control* Peek(WindowHandle control) const;
    // The text edit all typing, cutting and pasting goes through.
    void ReplaceRange(WindowHandle control, int start, int end, std::string_view text, bool undoable);

    std::map<WindowHandle, Control> controls_;
    std::map<WindowHandle, Painted> painted_;
    std::map<WindowHandle, ScrollInfo> scrolls_;
    std::string clipboard_;
};

} // namespace plat
