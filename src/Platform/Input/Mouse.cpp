#include "Platform/Input/Mouse.h"

#include <algorithm>

#include "Platform/Input/InputSystem.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

namespace plat
{

Mouse::Mouse(WindowHandle window, bool exclusive) : window_(window), exclusive_(exclusive)
{
    detail::Input().mice.push_back(this);
    detail::ListenToSdl();
}

Mouse::~Mouse()
{
    SetGrab(false);
    std::erase(detail::Input().mice, this);
}

InputResult Mouse::Acquire()
{
    Check();
    if (acquired_)
        return InputResult::Ok;
    if (window_ != WindowHandle::None && !IsWindowActive(window_))
        return InputResult::OtherAppHasPriority;
    acquired_ = true;
    lostPending_ = false;
    pending_ = {};
    pressedSinceRead_ = {};
    deactivations_ = window_ == WindowHandle::None ? 0 : detail::DeactivationCount(window_);
    if (exclusive_)
        SetGrab(true);
    return InputResult::Ok;
}

void Mouse::Unacquire()
{
    acquired_ = false;
    lostPending_ = false;
    SetGrab(false);
}

bool Mouse::IsAcquired()
{
    Check();
    return acquired_;
}

void Mouse::CheckFocus()
{
    Check();
}

InputResult Mouse::Check()
{
    if (acquired_ && window_ != WindowHandle::None &&
        (detail::DeactivationCount(window_) != deactivations_ || !IsWindowActive(window_)))
    {
        acquired_ = false;
        lostPending_ = true;
        pending_ = {};
        pressedSinceRead_ = {};
        SetGrab(false);
    }
    if (acquired_)
        return InputResult::Ok;
    return lostPending_ ? InputResult::InputLost : InputResult::NotAcquired;
}

InputResult Mouse::Poll()
{
    InputResult r = Check();
    lostPending_ = false;
    return r;
}

InputResult Mouse::GetState(MouseState& state)
{
    InputResult r = Check();
    lostPending_ = false;
    if (r != InputResult::Ok)
        return r;
    state = pending_;
    const auto& buttons = detail::Input().buttons;
    for (std::size_t i = 0; i < state.buttons.size(); ++i)
        state.buttons[i] = buttons[i] | pressedSinceRead_[i];
    pending_ = {};
    pressedSinceRead_ = {};
    return InputResult::Ok;
}

bool Mouse::HoldsPointer()
{
    Check();
    return grabbing_;
}

void Mouse::DeliverMotion(int dx, int dy)
{
    if (Check() != InputResult::Ok)
        return;
    pending_.x += dx;
    pending_.y += dy;
}

void Mouse::DeliverWheel(int delta)
{
    if (Check() != InputResult::Ok)
        return;
    pending_.z += delta;
}

void Mouse::DeliverButton(int button, bool down)
{
    if (Check() != InputResult::Ok)
        return;
    if (down)
        pressedSinceRead_[static_cast<std::size_t>(button)] = 0x80;
}

void Mouse::SetGrab(bool grab)
{
    if (grabbing_ == grab)
        return;
    grabbing_ = grab;
    detail::Input().grabs += grab ? 1 : -1;
    detail::ApplyPointerGrab();
}

} // namespace plat
