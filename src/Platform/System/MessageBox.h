#pragma once
// Message boxes. With a display they are SDL message boxes; without one (or headless), the text
// goes to standard error and the default button answers, so no unattended run ever waits.
// Tests script the answers with SetMessageBoxResponder.
#include <functional>
#include <string>
#include <string_view>

namespace plat
{

enum class MessageBoxButtons
{
    Ok,
    YesNo,
    YesNoCancel,
};

// The answers keep the numbers the game's code compares against.
enum MessageBoxResult
{
    kIdOk = 1,
    kIdCancel = 2,
    kIdYes = 6,
    kIdNo = 7,
};

// Set to a button's label ("Yes", "No", "OK", "Cancel", any letter case), it answers every box
// that has that button, so that a run nobody watches can take either road.
inline constexpr const char* kMessageBoxAnswerVariable = "GLIMRA_MESSAGEBOX_ANSWER";

// defaultButton is 0-based among the box's buttons (Ok; Yes, No; Yes, No, Cancel).
int ShowMessageBox(std::string_view title, std::string_view text, MessageBoxButtons buttons,
                   int defaultButton = 0);

using MessageBoxResponder =
    std::function<int(std::string_view title, std::string_view text, MessageBoxButtons buttons)>;
// A responder answers every box instead of a person; an empty one restores the normal behaviour.
void SetMessageBoxResponder(MessageBoxResponder responder);

} // namespace plat
