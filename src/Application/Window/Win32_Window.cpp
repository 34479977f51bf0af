#include "Application/Window/Win32_Window.h"

#include <algorithm>
#include <vector>

#include "Platform/System/Clock.h"

namespace QF
{

namespace
{

bool IsTopLevelStyle(std::uint32_t style)
{
    return (style & plat::kWsChild) == 0;
}

// Style bits as the window has them now, without the visibility the desktop adds.
std::uint32_t LiveStyle(plat::WindowHandle window)
{
    return plat::GetWindowStyle(window) & ~plat::kWsVisible;
}

// The outer size for a client size with the given frame. Scroll bars take client space too, so a
// scrolled window still gets the client size it asks for. No desktop makes a window larger than
// its largest track size, and a client size far beyond it (a hand-edited one near INT_MAX) would
// overflow the frame arithmetic.
plat::Point OuterSize(int clientWidth, int clientHeight, std::uint32_t style, bool menu,
                      std::uint32_t exStyle)
{
    plat::Rect rect{0, 0, std::clamp(clientWidth, 0, plat::kLargestTrackSize),
                    std::clamp(clientHeight, 0, plat::kLargestTrackSize)};
    plat::AdjustWindowRect(rect, style, menu, exStyle);
    plat::Point size{rect.Width(), rect.Height()};
    if (style & plat::kWsHScroll)
        size.y += plat::GetSystemMetric(plat::SystemMetric::HScrollBarHeight);
    if (style & plat::kWsVScroll)
        size.x += plat::GetSystemMetric(plat::SystemMetric::VScrollBarWidth);
    return size;
}

} // namespace

std::set<Win32_Window*>& Win32_Window::MutableRegistry()
{
    // Built on first use and never destroyed: windows may be static objects themselves.
    static auto* registry = new std::set<Win32_Window*>();
    return *registry;
}

const std::set<Win32_Window*>& Win32_Window::Registry()
{
    return MutableRegistry();
}

Win32_Window::Win32_Window()
{
    MutableRegistry().insert(this);
}

Win32_Window::~Win32_Window()
{
    // The derived parts the handlers belong to are gone by now: the destruction that follows must
    // not reach them. A derived window that wants its own handlers to see it calls Destroy itself.
    messageMap_.clear();
    Destroy();
    MutableRegistry().erase(this);
    // Children outliving us keep no pointer to a dead parent.
    for (Win32_Window* child : children_)
        child->parent_ = nullptr;
    children_.clear();
    if (parent_)
        parent_->children_.erase(this);
}

void Win32_Window::DestroyNative()
{
    if (handle_ != plat::WindowHandle::None)
    {
        plat::WindowHandle window = handle_;
        plat::ShowWindow(window, plat::kSwHide);
        plat::DestroyWindow(window);
    }
    // Also after the window went another way (the default close, a parent's destruction): its
    // class would otherwise stay taken and the window could never open again.
    if (!registeredClass_.empty() && plat::UnregisterWindowClass(registeredClass_))
        registeredClass_.clear();
}

void Win32_Window::Destroy()
{
    DestroyNative();
}

bool Win32_Window::Create(const WindowDesc& desc, Win32_Window* parent)
{
    DestroyNative();
    desc_ = desc;

    plat::WindowClass windowClass;
    windowClass.name = desc_.className;
    windowClass.style = desc_.classStyle;
    windowClass.proc = &Win32_Window::WindowProc;
    windowClass.menu = desc_.menu;
    if (!plat::RegisterWindowClass(windowClass))
        return false;
    registeredClass_ = desc_.className;

    bool topLevel = IsTopLevelStyle(desc_.style);
    plat::Point size = OuterSize(desc_.clientWidth, desc_.clientHeight, desc_.style,
                                 topLevel && !desc_.menu.Empty(), desc_.exStyle);

    plat::CreateParams params;
    params.className = desc_.className;
    params.title = desc_.title;
    params.style = desc_.style;
    params.exStyle = desc_.exStyle;
    params.x = desc_.x;
    params.y = desc_.y;
    params.width = size.x;
    params.height = size.y;
    params.parent = parent ? parent->handle_ : plat::WindowHandle::None;
    params.childId = topLevel ? 0 : reinterpret_cast<std::intptr_t>(this);
    params.createParam = this;
    plat::WindowHandle window = plat::CreateWindow(params);
    if (window == plat::WindowHandle::None)
    {
        handle_ = plat::WindowHandle::None;
        plat::UnregisterWindowClass(registeredClass_);
        registeredClass_.clear();
        return false;
    }
    handle_ = window;

    plat::ShowWindow(window, desc_.showCommand);
    // Showing runs handlers, which may already have closed the window again.
    if (!plat::IsWindow(window))
        return true;

    hasMenu_ = topLevel && plat::HasMenu(window);
    UpdateRects();
    active_ = plat::GetForegroundWindow() == window;
    switch (plat::GetShowState(window))
    {
    case plat::ShowState::Maximized:
        showState_ = 2;
        break;
    case plat::ShowState::Minimized:
        showState_ = 1;
        break;
    default:
        showState_ = 0;
        break;
    }

    parent_ = parent;
    if (parent_)
        parent_->children_.insert(this);
    return true;
}

void Win32_Window::UpdateRects()
{
    if (handle_ == plat::WindowHandle::None)
        return;
    windowRect_ = plat::GetWindowRect(handle_);
    rectRecorded_ = true;
    plat::Rect client = plat::GetClientRect(handle_);
    clientWidth_ = client.right - client.left;
    clientHeight_ = client.bottom - client.top;
}

plat::Point Win32_Window::WindowSizeFor(int clientWidth, int clientHeight) const
{
    // The frame as it is now: the display switch restyles the main window and takes its menu away.
    std::uint32_t style = desc_.style;
    std::uint32_t exStyle = desc_.exStyle;
    bool menu = hasMenu_;
    if (handle_ != plat::WindowHandle::None)
    {
        style = LiveStyle(handle_);
        exStyle = plat::GetWindowExStyle(handle_);
        menu = IsTopLevelStyle(style) && plat::HasMenu(handle_);
    }
    return OuterSize(clientWidth, clientHeight, style, menu, exStyle);
}

void Win32_Window::SetClientSize(int width, int height)
{
    if (handle_ == plat::WindowHandle::None)
        return;
    plat::Point size = WindowSizeFor(width, height);
    plat::MoveWindow(handle_, windowRect_.left, windowRect_.top, size.x, size.y);
    UpdateRects();
}

void Win32_Window::SetSizeLimits(const int minimum[2], const int maximum[2])
{
    desc_.minClientWidth = minimum[0];
    desc_.minClientHeight = minimum[1];
    desc_.maxClientWidth = maximum[0];
    desc_.maxClientHeight = maximum[1];
    ApplySizeLimits();
}

void Win32_Window::ApplySizeLimits()
{
    desc_.sizeLimitsOn = true;
    int width = clientWidth_;
    int height = clientHeight_;
    if (width < desc_.minClientWidth)
        width = desc_.minClientWidth;
    else if (width > desc_.maxClientWidth)
        width = desc_.maxClientWidth;
    if (height < desc_.minClientHeight)
        height = desc_.minClientHeight;
    else if (height > desc_.maxClientHeight)
        height = desc_.maxClientHeight;
    if (width != clientWidth_ || height != clientHeight_)
        SetClientSize(width, height);
}

void Win32_Window::SetMessageHandler(std::uint32_t message, MessageHandler handler)
{
    if (handler)
        messageMap_[message] = handler;
    else
        messageMap_.erase(message);
}

void Win32_Window::OnActivate(plat::WParam wParam)
{
    switch (plat::LoWord(wParam))
    {
    case plat::kActivateInactive:
        active_ = false;
        break;
    case plat::kActivateActive:
    case plat::kActivateClick:
        active_ = true;
        break;
    default:
        break;
    }
}

void Win32_Window::OnSize(plat::WParam wParam)
{
    UpdateRects();
    switch (wParam)
    {
    case plat::kSizeRestored:
        showState_ = 0;
        break;
    case plat::kSizeMinimized:
        showState_ = 1;
        break;
    case plat::kSizeMaximized:
        showState_ = 2;
        break;
    default:
        break;
    }
}

void Win32_Window::OnGetMinMaxInfo(plat::MinMaxInfo& info)
{
    if (!desc_.sizeLimitsOn)
        return;
    info.minTrackSize = WindowSizeFor(desc_.minClientWidth, desc_.minClientHeight);
    info.maxTrackSize = WindowSizeFor(desc_.maxClientWidth, desc_.maxClientHeight);
}

void Win32_Window::OnNcDestroy()
{
    if (parent_)
    {
        parent_->children_.erase(this);
        parent_ = nullptr;
    }
    handle_ = plat::WindowHandle::None;
    if (desc_.quitOnDestroy)
        plat::PostQuitMessage(0);
}

plat::LResult Win32_Window::WindowProc(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam,
                                       plat::LParam lParam)
{
    if (message == plat::kMsgNcCreate)
    {
        const auto* cs = reinterpret_cast<const plat::CreateStruct*>(lParam);
        plat::SetWindowUserData(window, cs ? cs->createParam : nullptr);
    }
    auto* self = static_cast<Win32_Window*>(plat::GetWindowUserData(window));
    if (!self)
        return plat::DefWindowProc(window, message, wParam, lParam);
    if (self->handle_ == plat::WindowHandle::None)
        self->handle_ = window;

    switch (message)
    {
    case plat::kMsgMove:
        self->UpdateRects();
        break;
    case plat::kMsgSize:
        self->OnSize(wParam);
        break;
    case plat::kMsgActivate:
        self->OnActivate(wParam);
        break;
    case plat::kMsgGetMinMaxInfo:
        if (lParam)
            self->OnGetMinMaxInfo(*reinterpret_cast<plat::MinMaxInfo*>(lParam));
        break;
    case plat::kMsgNcDestroy:
        self->OnNcDestroy();
        break;
    default:
        break;
    }

    auto it = self->messageMap_.find(message);
    if (it != self->messageMap_.end())
        return it->second(self, wParam, lParam);
    return plat::DefWindowProc(window, message, wParam, lParam);
}

bool Win32_Window::PumpMessages()
{
    plat::Message message;
    while (plat::PeekMessage(message, plat::PeekMode::NoRemove))
    {
        if (plat::GetMessage(message) <= 0)
        {
            DestroyAllWindows();
            return false;
        }
        // Character messages are not made here: text input comes through the input layer.
        plat::DispatchMessage(message);
    }
    std::uint32_t now = plat::Milliseconds();
    for (Win32_Window* window : std::vector<Win32_Window*>(Registry().begin(), Registry().end()))
        if (MutableRegistry().count(window))
            window->SettleDisplaySwitch(now);
    return true;
}

void Win32_Window::DestroyAllWindows()
{
    // A copy: destroying runs handlers, which may create or delete window objects.
    for (Win32_Window* window : std::vector<Win32_Window*>(Registry().begin(), Registry().end()))
    {
        if (MutableRegistry().count(window))
            window->DestroyNative();
    }
}

void Win32_Window::BeginDisplaySwitch()
{
    displaySwitching_ = true;
    displaySwitchEnded_ = false;
}

void Win32_Window::EndDisplaySwitch()
{
    if (!displaySwitching_)
        return;
    displaySwitchEnded_ = true;
    displaySwitchEndedAt_ = plat::Milliseconds();
}

void Win32_Window::SettleDisplaySwitch(std::uint32_t now)
{
    if (displaySwitchEnded_ && now - displaySwitchEndedAt_ >= kDisplaySwitchSettleMs)
    {
        displaySwitching_ = false;
        displaySwitchEnded_ = false;
    }
}

} // namespace QF
