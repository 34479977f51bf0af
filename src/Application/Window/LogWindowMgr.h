#pragma once
// Owns the eight log windows, one per log channel that has a window, and routes the log lines of
// those channels through them while it exists.
#include "Application/Window/LogWindow.h"
#include "Foundation/LogEntry.h"
#include "Foundation/Singleton.h"
#include "Application/Window/Win32_Window.h"

namespace zr
{

class LogWindowMgr : public QF::Singleton<LogWindowMgr>
{
public:
    static constexpr int kWindowCount = 8;

    // Acquires the manager (start-up calls it once).
    static void Create(QF::InstanceHandle instance);

    // Titles the windows in index order; none is opened here: the debug window manager opens them.
    explicit LogWindowMgr(QF::InstanceHandle instance);
    ~LogWindowMgr() override; // the windows go last first

    LogWindow& GetWindow(int index); // 0-7
    // The window that shows a channel, nullptr for the channels without one (4, 6 and 10).
    LogWindow* FindWindowForChannel(int channel);
    static int WindowIndexOfChannel(int channel); // -1 for none

private:
    static void Sink(const QF::LogEntry& entry);

    LogWindow windows_[kWindowCount];
};

} // namespace zr
