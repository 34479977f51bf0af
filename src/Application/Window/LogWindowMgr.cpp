/*
 * Ties eight log channels to eight windows and diverts their log entries through them. The
 * constructor builds and titles the windows from one table, then installs the sink and the list
 * view; the destructor takes both out before the window array goes. An entry reaching the sink is
 * matched by channel number: with a window it goes through LogWindow::Log, otherwise straight to
 * the log core.
 */
#include "Application/Window/LogWindowMgr.h"

#include "Application/Window/LogWindowView.h"
#include "Foundation/Log.h"
#include "Foundation/LogMgr.h"

namespace zr
{

namespace
{

struct WindowSpec
{
    int channel;
    const char* title;
};

// The row number is the window index: the constructor, GetWindow and the channel search all rely
// on this order.
constexpr WindowSpec kWindows[LogWindowMgr::kWindowCount] = {
    {QF::kLogApplication, "Application Log"}, {QF::kLogAI, "AI Log"},
    {QF::kLogGraphics, "Graphics Log"},       {QF::kLogInput, "Input Log"},
    {QF::kLogMemory, "Memory Log"},           {QF::kLogObject, "Object Log"},
    {QF::kLogPhysics, "Physics Log"},         {QF::kLogSound, "Sound Log"},
};

} // namespace

void LogWindowMgr::Create(QF::InstanceHandle instance)
{
    AddRef(instance);
}

// LogWindow has no default constructor and cannot be copied, so each element is built in place
// from its own row.
LogWindowMgr::LogWindowMgr(QF::InstanceHandle instance)
    : windows_{LogWindow{kWindows[0].channel}, LogWindow{kWindows[1].channel}, LogWindow{kWindows[2].channel},
               LogWindow{kWindows[3].channel}, LogWindow{kWindows[4].channel}, LogWindow{kWindows[5].channel},
               LogWindow{kWindows[6].channel}, LogWindow{kWindows[7].channel}}
{
    for (int i = 0; i < kWindowCount; ++i)
        windows_[i].SetTitle(instance, kWindows[i].title);
    QF::SetLogWindowSink(&LogWindowMgr::Sink);
    LogWindow::SetListView(&LogWindowView::Instance());
}

LogWindowMgr::~LogWindowMgr()
{
    // Lines logged from here on go straight to the log core; the windows then go, last first.
    QF::SetLogWindowSink(nullptr);
    LogWindow::SetListView(nullptr);
}

LogWindow& LogWindowMgr::GetWindow(int index)
{
    return windows_[index];
}

int LogWindowMgr::WindowIndexOfChannel(int channel)
{
    for (int i = 0; i < kWindowCount; ++i)
        if (kWindows[i].channel == channel)
            return i;
    return -1;
}

LogWindow* LogWindowMgr::FindWindowForChannel(int channel)
{
    int index = WindowIndexOfChannel(channel);
    return index < 0 ? nullptr : &windows_[index];
}

void LogWindowMgr::Sink(const QF::LogEntry& entry)
{
    LogWindowMgr* mgr = Instance();
    LogWindow* window = mgr ? mgr->FindWindowForChannel(entry.GetChannel()) : nullptr;
    if (window)
    {
        LogWindow::Log(std::string_view(entry.GetText().CStr(), entry.GetText().GetLength()), *window,
                       entry.GetLevel());
        // Log writes non-empty text to the log core itself, so falling through would record it
        // twice.
        return;
    }
    if (LogMgr* log = LogMgr::Instance())
        log->Write(entry);
}

} // namespace zr
