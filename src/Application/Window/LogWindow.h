#pragma once
// A debug window that shows the messages of one log channel, one list line per text line. The lines,
// the list's scrollable width and its top line are kept here as the list box's model; a list view
// shows them natively where a toolkit provides one, and without one nothing is drawn at all.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "Application/Window/Win32DebugWindow.h"

class LogWindow : public Win32DebugWindow
{
public:
    explicit LogWindow(int channel);
    ~LogWindow() override;

    // Class name "Log Window" followed by a program-wide running number from 0, so that every log
    // window has a class of its own and any number of them can be open at once.
    void SetTitle(QF::InstanceHandle instance, const char* title) override;

    // Appends one line to the list; nothing while the window (and so its list box) is closed.
    void AddLine(std::string_view text);
    // Writes the text as one entry of the window's channel through the log core, then shows it in
    // the window line by line. An empty text does nothing.
    static void Log(std::string_view text, LogWindow& window, int level);

    int GetChannel() const { return channel_; }
    plat::WindowHandle GetListBox() const { return listBox_; }
    int GetHorizontalExtent() const { return horizontalExtent_; }
    const std::deque<std::string>& GetLines() const { return lines_; }
    int GetTopIndex() const { return topIndex_; }

    // A long session would otherwise grow the list without end; the oldest lines go first.
    static constexpr std::size_t kMaxLines = 20000;
    // Margin added to the widest line so its last character is not flush with the border.
    static constexpr int kExtentMargin = 5;

    // The native view of the list boxes. Measurements come from it; without one every character
    // is kNullCharWidth pixels wide.
    class ListView
    {
    public:
        virtual ~ListView() = default;
        virtual int MeasureText(const LogWindow& window, std::string_view text) = 0;
        // After the lines, the extent or the top line changed; called once per added line.
        virtual void Changed(const LogWindow& window) = 0;
    };
    static void SetListView(ListView* view); // nullptr: no view
    static constexpr int kNullCharWidth = 8;

private:
    static plat::LResult OnCreate(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnSize(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnDestroy(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    void ResetList();

    int channel_;
    plat::WindowHandle listBox_ = plat::WindowHandle::None;
    int horizontalExtent_ = 0;
    std::deque<std::string> lines_;
    int topIndex_ = 0;
};
