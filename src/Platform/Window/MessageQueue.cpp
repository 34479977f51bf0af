// The one thread's message queue: posted messages in order, then the quit message.
#include "Platform/Window/WindowState.h"

namespace plat
{

using namespace detail;

bool PostMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (window != WindowHandle::None && !Find(window))
        return false;
    State().queue.push_back({window, message, wParam, lParam});
    return true;
}

LResult SendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    WindowRecord* record = Find(window);
    if (!record || !record->proc)
        return 0;
    WindowProc proc = record->proc;
    return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    WindowState& state = State();
    state.quitPending = true;
    state.quitCode = exitCode;
}

bool PeekMessage(Message& message, PeekMode mode)
{
    SdlPumpEvents();
    WindowState& state = State();
    // A handler run by the other system's events may peek itself: one reader of those at a time.
    if (state.pump && !state.pumping)
    {
        state.pumping = true;
        state.pump();
        state.pumping = false;
    }
    PostDueTimers();
    if (!state.queue.empty())
    {
        message = state.queue.front();
        if (mode == PeekMode::Remove)
            state.queue.pop_front();
        return true;
    }
    if (state.quitPending)
    {
        message = {WindowHandle::None, kMsgQuit, static_cast<WParam>(state.quitCode), 0};
        if (mode == PeekMode::Remove)
            state.quitPending = false;
        return true;
    }
    return false;
}

int GetMessage(Message& message)
{
    for (;;)
    {
        if (PeekMessage(message, PeekMode::Remove))
            return message.message == kMsgQuit ? 0 : 1;
        // Headless, nothing but our own thread could post: waiting would never end.
        if (!IsSdlBackend() || !SdlWaitEvent())
            return -1;
    }
}

LResult DispatchMessage(const Message& message)
{
    if (message.message == kMsgQuit || message.window == WindowHandle::None)
        return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

void ClearMessageQueue()
{
    WindowState& state = State();
    state.queue.clear();
    state.quitPending = false;
    state.quitCode = 0;
}

} // namespace plat
