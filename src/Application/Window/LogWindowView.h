#pragma once
// The on-screen list of a log window: the lines of the window's model go into the toolkit's list
// box, the newest on top of the view, measured in the list's own font.
#include "Application/Window/LogWindow.h"

class LogWindowView : public LogWindow::ListView
{
public:
    int MeasureText(const LogWindow& window, std::string_view text) override;
    // Called once per added line: the list follows the model by appending its newest line, and by
    // dropping its oldest lines where the model dropped them.
    void Changed(const LogWindow& window) override;

    // The one view of every log window.
    static LogWindowView& Instance();
};
