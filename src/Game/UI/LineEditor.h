#pragma once
// The one-line editing that the text field and the console share: the text, its caret and the
// shift state that the input manager's text mode leaves to its readers (it queues the presses
// and releases of both shift keys, so a reader toggles at each), and the blinking caret mark.
#include "Foundation/Timer.h"

#include <string>

namespace zr
{
class InputMgr;
}

namespace VQ::UI
{

class LineEditor
{
public:
    // Hidden for the first part of each blink cycle, shown for the second.
    static constexpr std::uint32_t kBlinkShown = 600;  // ms
    static constexpr std::uint32_t kBlinkCycle = 1200; // ms

    // The keys both editors treat alike: Backspace, Delete, Left, Right and the two shift keys.
    // False, with nothing changed, for any other code.
    bool EditKey(int code);
    // The character of a key from the input manager's tables (shifted while shift is on); 0 for a
    // key without one or without an input manager.
    char CharOf(int code) const;
    // At the caret, which moves past it.
    void Insert(char c);
    // The caret to the end.
    void SetText(std::string text);
    // Cuts the text to at most `length` characters; the caret stays inside it.
    void Truncate(std::size_t length);
    void Clear();
    void CaretToStart() { cursor = 0; }
    void CaretToEnd() { cursor = static_cast<int>(text.size()); }

    // Whether a shift key is down in the input manager's current key state.
    static bool IsShiftDown(const zr::InputMgr* input);
    // What is drawn while editing: the text, with "|" at the caret in the shown half of the
    // cycle. The timer starts the next cycle once one is over.
    std::string BlinkText(QF::Timer* timer) const;

    std::string text;
    int cursor = 0;
    bool shift = false;
};

} // namespace VQ::UI
