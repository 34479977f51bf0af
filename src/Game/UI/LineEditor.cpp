/*
 * Edits a line of text around a caret, an index from 0 to the text's length that stands before the
 * character it names. EditKey takes the editing keys and declines the rest, which CharOf can turn
 * into characters for Insert. The members are public, so Insert and BlinkText cope with a caret
 * that was left out of range.
 */
#include "Game/UI/LineEditor.h"

#include "Application/Window/InputMgr.h"
#include "Platform/Input/ScanCodes.h"

#include <utility>

namespace VQ::UI
{

namespace scan = plat::scan;

bool LineEditor::EditKey(int code)
{
    const auto length = static_cast<int>(text.size());
    switch (code)
    {
    // A handled key gives true even when nothing changes, as for Backspace at the start. With
    // "abc" and the caret at 2, Backspace removes the "b" and leaves the caret at 1.
    case scan::Back:
        if (cursor > 0)
        {
            text.erase(static_cast<std::size_t>(cursor - 1), 1);
            --cursor;
        }
        return true;
    case scan::Delete:
        if (cursor < length)
            text.erase(static_cast<std::size_t>(cursor), 1);
        return true;
    case scan::Left:
        if (cursor > 0)
            --cursor;
        return true;
    case scan::Right:
        if (cursor < length)
            ++cursor;
        return true;
    case scan::LeftShift:
    case scan::RightShift:
        shift = !shift;
        return true;
    default:
        return false;
    }
}

char LineEditor::CharOf(int code) const
{
    const zr::InputMgr* input = zr::InputMgr::Instance();
    return input != nullptr ? input->GetChar(code, shift) : '\0';
}

void LineEditor::Insert(char c)
{
    // A caret left outside the text by an edit elsewhere appends rather than throws.
    if (cursor < 0 || cursor > static_cast<int>(text.size()))
        CaretToEnd();
    text.insert(static_cast<std::size_t>(cursor), 1, c);
    ++cursor;
}

void LineEditor::SetText(std::string value)
{
    text = std::move(value);
    CaretToEnd();
}

void LineEditor::Truncate(std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    // Only a caret beyond the cut moves: cutting "abcdef" to 4 leaves a caret at 2 alone and
    // brings one at 5 back to 4.
    if (cursor > static_cast<int>(text.size()))
        CaretToEnd();
}

void LineEditor::Clear()
{
    text.clear();
    cursor = 0;
}

bool LineEditor::IsShiftDown(const zr::InputMgr* input)
{
    return input != nullptr && (input->IsKeyDown(scan::LeftShift) || input->IsKeyDown(scan::RightShift));
}

std::string LineEditor::BlinkText(QF::Timer* timer) const
{
    // Without a timer the elapsed time stays 0, so the mark is never drawn and the restart below
    // is never reached.
    const std::uint32_t elapsed = timer != nullptr ? timer->GetElapsedMilliseconds() : 0;
    std::string shown = text;
    if (elapsed > kBlinkShown)
    {
        // The mark goes into the copy only; the edited text never contains it.
        const std::size_t at = cursor < 0 ? 0 : std::min(static_cast<std::size_t>(cursor), shown.size());
        shown.insert(at, 1, '|');
    }
    if (elapsed > kBlinkCycle)
        timer->Restart();
    return shown;
}

} // namespace VQ::UI
