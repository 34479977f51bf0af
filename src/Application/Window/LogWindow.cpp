#include "Application/Window/LogWindow.h"

#include "Foundation/LogEntry.h"
#include "Foundation/LogMgr.h"
#include "Platform/Toolkit/Toolkit.h"

namespace
{

using plat::kLbsNotify;
using plat::kListBoxClass;

LogWindow::ListView* g_view = nullptr;
int g_nextClassNumber = 0;

plat::LResult ListBoxProc(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam,
                          plat::LParam lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// The list box is a child window like any other; its class exists once for the whole program.
void EnsureListBoxClass()
{
    if (!plat::IsWindowClassRegistered(kListBoxClass))
        plat::RegisterWindowClass({kListBoxClass, 0, &ListBoxProc, {}});
}

} // namespace

LogWindow::LogWindow(int channel) : channel_(channel)
{
    SetMessageHandler(plat::kMsgCreate, &LogWindow::OnCreate);
    SetMessageHandler(plat::kMsgSize, &LogWindow::OnSize);
    SetMessageHandler(plat::kMsgDestroy, &LogWindow::OnDestroy);
}

LogWindow::~LogWindow()
{
    // While the list is still there for the destroy handler; the base would close it too late.
    QF::Win32_Window::Destroy();
}

void LogWindow::SetListView(ListView* view)
{
    g_view = view;
}

void LogWindow::SetTitle(QF::InstanceHandle instance, const char* title)
{
    instance_ = instance;
    className_ = "Log Window" + std::to_string(g_nextClassNumber++);
    title_ = title ? title : "";
}

void LogWindow::ResetList()
{
    lines_.clear();
    horizontalExtent_ = 0;
    topIndex_ = 0;
}

plat::LResult LogWindow::OnCreate(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    auto* self = static_cast<LogWindow*>(window);
    EnsureListBoxClass();
    plat::CreateParams params;
    params.className = kListBoxClass;
    params.style = plat::kWsChild | plat::kWsVisible | plat::kWsVScroll | plat::kWsHScroll | kLbsNotify;
    params.exStyle = plat::kWsExClientEdge;
    params.parent = self->GetHandle();
    self->ResetList();
    self->listBox_ = plat::CreateWindow(params);
    return 0;
}

plat::LResult LogWindow::OnSize(QF::Win32_Window* window, plat::WParam, plat::LParam lParam)
{
    auto* self = static_cast<LogWindow*>(window);
    if (plat::IsWindow(self->listBox_))
        plat::MoveWindow(self->listBox_, 0, 0, plat::LoWord(static_cast<std::uintptr_t>(lParam)),
                         plat::HiWord(static_cast<std::uintptr_t>(lParam)));
    return 0;
}

plat::LResult LogWindow::OnDestroy(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    // The list box goes with its parent, and its lines with it.
    auto* self = static_cast<LogWindow*>(window);
    self->listBox_ = plat::WindowHandle::None;
    self->ResetList();
    return 0;
}

void LogWindow::AddLine(std::string_view text)
{
    if (!plat::IsWindow(listBox_))
        return;
    int width = g_view ? g_view->MeasureText(*this, text) : static_cast<int>(text.size()) * kNullCharWidth;
    // The extent always covers the widest line and its margin, and never shrinks.
    if (width + kExtentMargin > horizontalExtent_)
        horizontalExtent_ = width + kExtentMargin;
    lines_.emplace_back(text);
    while (lines_.size() > kMaxLines)
        lines_.pop_front();
    topIndex_ = static_cast<int>(lines_.size()) - 1;
    if (g_view)
        g_view->Changed(*this);
}

void LogWindow::Log(std::string_view text, LogWindow& window, int level)
{
    if (text.empty())
        return;
    {
        QF::LogEntry entry(window.channel_, level);
        entry.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (LogMgr* log = LogMgr::Instance())
            log->Write(entry);
    }
    // Every piece between line breaks is a line, the one after the last break too, empty or not.
    std::size_t start = 0;
    for (;;)
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
        {
            window.AddLine(text.substr(start));
            break;
        }
        window.AddLine(text.substr(start, end - start));
        start = end + 1;
    }
}
