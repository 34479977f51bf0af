/*
 * Keeps what each control, scroll bar and painted window holds in maps keyed by window handle.
 * Writes to a control check IsWindow first, because At creates a record on first use; reads go
 * through Peek, which creates nothing, and answer with defaults when there is no record. Edits by
 * selection, cutting, pasting and undo all end in ReplaceRange, which keeps text, colours,
 * selection and undo history in step before it sends the change notice. SetText resets the same
 * four itself and sends none.
 */
#include "Platform/Toolkit/NullToolkit.h"

#include <algorithm>

#include "Platform/Toolkit/ToolkitEvents.h"

namespace plat
{

namespace
{

// The upper bound is size itself, since these are positions between characters: in a text of 5,
// position 5 stands after the last one.
int Clamp(int value, int size)
{
    return std::clamp(value, 0, size);
}

} // namespace

// A window that never stored anything has no records, and erasing a missing key does nothing. The
// clipboard stays, so text copied from a closed window can still be pasted.
void NullToolkit::WindowDestroyed(WindowHandle window)
{
    controls_.erase(window);
    painted_.erase(window);
    scrolls_.erase(window);
}

void NullToolkit::SetScrollInfo(WindowHandle window, const ScrollInfo& info)
{
    ScrollInfo& kept = scrolls_[window];
    kept = info;
    // The position is clamped against the new range, so GetScrollInfo may return another position
    // than the one asked for.
    kept.position = ClampScrollPosition(info, info.position);
}

ScrollInfo NullToolkit::GetScrollInfo(WindowHandle window)
{
    auto it = scrolls_.find(window);
    return it == scrolls_.end() ? ScrollInfo{} : it->second;
}

const NullToolkit::Control* NullToolkit::Peek(WindowHandle control) const
{
    auto it = controls_.find(control);
    return it == controls_.end() ? nullptr : &it->second;
}

int NullToolkit::MeasureText(WindowHandle, std::string_view text)
{
    // Every byte counts as one cell, a line break too: "Hello" measures 5 * 8 = 40.
    return static_cast<int>(text.size()) * kCharWidth;
}

int NullToolkit::TextHeight(WindowHandle)
{
    return kLineHeight;
}

void NullToolkit::SetPaintedTexts(WindowHandle window, std::uint32_t background,
                                  std::vector<PaintedText> texts)
{
    if (IsWindow(window))
        painted_[window] = {background, std::move(texts)};
}

std::vector<PaintedText> NullToolkit::GetPaintedTexts(WindowHandle window)
{
    auto it = painted_.find(window);
    return it == painted_.end() ? std::vector<PaintedText>() : it->second.texts;
}

void NullToolkit::SetChecked(WindowHandle box, bool checked)
{
    if (IsWindow(box))
        At(box).checked = checked;
}

bool NullToolkit::IsChecked(WindowHandle box)
{
    const Control* c = Peek(box);
    return c && c->checked;
}

void NullToolkit::ListAdd(WindowHandle list, std::string_view text)
{
    if (IsWindow(list))
        At(list).items.emplace_back(text);
}

void NullToolkit::ListDelete(WindowHandle list, int index)
{
    if (!IsWindow(list))
        return;
    Control& c = At(list);
    if (index < 0 || index >= static_cast<int>(c.items.size()))
        return;
    c.items.erase(c.items.begin() + index);
    // The selection follows its item: with item 4 selected, deleting item 2 makes it 3, deleting
    // item 4 makes it -1, and deleting item 6 leaves it alone.
    if (c.selection == index)
        c.selection = -1;
    else if (c.selection > index)
        --c.selection;
}

void NullToolkit::ListClear(WindowHandle list)
{
    if (!IsWindow(list))
        return;
    Control& c = At(list);
    c.items.clear();
    // An old index would point past the emptied list. The horizontal extent is kept.
    c.selection = -1;
    c.topIndex = 0;
}

int NullToolkit::ListCount(WindowHandle list)
{
    const Control* c = Peek(list);
    return c ? static_cast<int>(c->items.size()) : 0;
}

std::string NullToolkit::ListItem(WindowHandle list, int index)
{
    const Control* c = Peek(list);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return {};
    return c->items[static_cast<std::size_t>(index)];
}

int NullToolkit::ListSelection(WindowHandle list)
{
    const Control* c = Peek(list);
    return c ? c->selection : -1;
}

void NullToolkit::ListSetSelection(WindowHandle list, int index)
{
    if (!IsWindow(list))
        return;
    Control& c = At(list);
    c.selection = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
}

void NullToolkit::ListSetTopIndex(WindowHandle list, int index)
{
    if (IsWindow(list))
        At(list).topIndex = index;
}

void NullToolkit::ListSetHorizontalExtent(WindowHandle list, int pixels)
{
    if (IsWindow(list))
        At(list).extent = pixels;
}

std::string NullToolkit::GetText(WindowHandle control)
{
    const Control* c = Peek(control);
    return c ? c->text : std::string();
}

void NullToolkit::SetText(WindowHandle control, std::string_view text)
{
    if (!IsWindow(control))
        return;
    Control& c = At(control);
    c.text = text;
    // One colour per character must hold here, because ReplaceRange uses text positions as
    // positions in colours.
    c.colours.assign(c.text.size(), 0);
    c.selected = {0, 0};
    // The recorded edits hold positions in the old text and would cut the new one at the wrong
    // places.
    c.undo.clear();
}

TextRange NullToolkit::GetSelection(WindowHandle control)
{
    const Control* c = Peek(control);
    return c ? c->selected : TextRange{};
}

void NullToolkit::SetSelection(WindowHandle control, int start, int end)
{
    if (!IsWindow(control))
        return;
    Control& c = At(control);
    const int size = static_cast<int>(c.text.size());
    if (start < 0)
    {
        c.selected.end = c.selected.start;
        return;
    }
    // A negative end means the end of the text, so (0, -1) selects everything. Reversed ends are
    // swapped below: (4, 1) is kept as {1, 4}.
    if (end < 0 || end > size)
        end = size;
    start = Clamp(start, size);
    c.selected = {std::min(start, end), std::max(start, end)};
}

// Expects a live control and start no greater than end. In "abcdef", replacing 2 to 4 with "xyz"
// gives "abxyzef", 7 colours and the caret at 5.
void NullToolkit::ReplaceRange(WindowHandle control, int start, int end, std::string_view text, bool undoable)
{
    Control& c = At(control);
    const int size = static_cast<int>(c.text.size());
    start = Clamp(start, size);
    end = Clamp(end, size);
    // Nothing would change, so there is no undo entry and no change notice.
    if (start == end && text.empty())
        return;
    if (undoable)
    {
        // The removed text must be copied before the replace below overwrites it.
        c.undo.push_back(
            {start, c.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
             std::string(text)});
        // The oldest edit goes first; the later ones stay valid because they are undone from the
        // back.
        if (c.undo.size() > kUndoLimit)
            c.undo.erase(c.undo.begin());
    }
    c.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
    c.colours.erase(c.colours.begin() + start, c.colours.begin() + end);
    c.colours.insert(c.colours.begin() + start, text.size(), 0);
    const int caret = start + static_cast<int>(text.size());
    c.selected = {caret, caret};
    // Comes last because the parent handles the message during this call and may read or change
    // the control.
    toolkit::TextChanged(control);
}

void NullToolkit::ReplaceSelection(WindowHandle control, std::string_view text)
{
    if (!IsWindow(control))
        return;
    const TextRange s = At(control).selected;
    ReplaceRange(control, s.start, s.end, text, true);
}

void NullToolkit::SetTextColour(WindowHandle control, int start, int end, std::uint32_t rgb)
{
    if (!IsWindow(control))
        return;
    Control& c = At(control);
    const int size = static_cast<int>(c.colours.size());
    // The end is exclusive and both ends are clamped: 3 to 100 in a text of 5 colours characters 3
    // and 4. An empty or reversed range colours nothing.
    for (int i = Clamp(start, size); i < Clamp(end, size); ++i)
        c.colours[static_cast<std::size_t>(i)] = rgb;
}

void NullToolkit::ResetTextColours(WindowHandle control)
{
    if (IsWindow(control))
        std::fill(At(control).colours.begin(), At(control).colours.end(), 0u);
}

std::uint32_t NullToolkit::GetTextColour(WindowHandle control, int position)
{
    const Control* c = Peek(control);
    if (!c || position < 0 || position >= static_cast<int>(c->colours.size()))
        return 0;
    return c->colours[static_cast<std::size_t>(position)];
}

bool NullToolkit::Undo(WindowHandle control)
{
    if (!IsWindow(control) || At(control).undo.empty())
        return false;
    Control& c = At(control);
    // A copy, since pop_back destroys the entry. If "cat" replaced "do" at 4, the range 4 to 7
    // becomes "do" again. Passing false keeps the undo itself out of the history; the restored
    // characters come back with colour 0.
    const Edit edit = c.undo.back();
    c.undo.pop_back();
    ReplaceRange(control, edit.position, edit.position + static_cast<int>(edit.inserted.size()), edit.removed,
                 false);
    return true;
}

void NullToolkit::Cut(WindowHandle control)
{
    // Copying must come before the removal. With an empty selection both steps do nothing and the
    // clipboard keeps its text.
    Copy(control);
    if (IsWindow(control) && At(control).selected.start != At(control).selected.end)
        ReplaceSelection(control, "");
}

void NullToolkit::Copy(WindowHandle control)
{
    const Control* c = Peek(control);
    if (c && c->selected.start != c->selected.end)
        clipboard_ = c->text.substr(static_cast<std::size_t>(c->selected.start),
                                    static_cast<std::size_t>(c->selected.end - c->selected.start));
}

void NullToolkit::Paste(WindowHandle control)
{
    // Without this check an empty clipboard would delete the selected text.
    if (!clipboard_.empty())
        ReplaceSelection(control, clipboard_);
}

} // namespace plat
