/*
 * Accumulates motion, wheel and clicks for each mouse between reads, and combines them with the
 * shared button state in GetState. Focus is checked before input is added or read, and a loss
 * clears what was gathered and releases the grab. Every change of grab goes through SetGrab, which
 * keeps the shared count in step with grabbing_.
 */
#include "Platform/Input/Mouse.h"

#include <algorithm>

#include "Platform/Input/InputSystem.h"

namespace plat
{

Mouse::Mouse(WindowHandle window, bool exclusive) : access_(window), exclusive_(exclusive)
{
    detail::Input().mice.push_back(this);
    detail::ListenToSdl();
}

Mouse::~Mouse()
{
    // Without this the shared count would stay raised and the pointer would remain grabbed after
    // the device is gone.
    SetGrab(false);
    std::erase(detail::Input().mice, this);
}

InputResult Mouse::Acquire()
{
    Check();
    bool taken = false;
    const InputResult r = access_.Acquire(taken);
    if (taken)
    {
        pending_ = {};
        pressedSinceRead_ = {};
        if (exclusive_)
            SetGrab(true);
    }
    return r;
}

void Mouse::Unacquire()
{
    access_.Release();
    SetGrab(false);
}

bool Mouse::IsAcquired()
{
    Check();
    return access_.IsAcquired();
}

void Mouse::CheckFocus()
{
    Check();
}

InputResult Mouse::Check()
{
    if (access_.Lose())
    {
        pending_ = {};
        pressedSinceRead_ = {};
        SetGrab(false);
    }
    return access_.Status();
}

InputResult Mouse::Read()
{
    const InputResult r = Check();
    access_.LossSeen();
    return r;
}

InputResult Mouse::Poll()
{
    return Read();
}

InputResult Mouse::GetState(MouseState& state)
{
    InputResult r = Read();
    if (r != InputResult::Ok)
        return r;
    // Motions of (3, 0) and (-1, 2) since the last read give (2, 2) here, and the next read starts
    // from zero. The buttons are then filled in separately.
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
    // Releases need no record, as the shared button state already shows them. The index must be 0
    // to 7, which InjectMouseButton ensures.
    if (down)
        pressedSinceRead_[static_cast<std::size_t>(button)] = 0x80;
}

void Mouse::SetGrab(bool grab)
{
    // Repeated calls must not count twice. With two exclusive mice holding, the count is 2, and
    // releasing one leaves the pointer grabbed.
    if (grabbing_ == grab)
        return;
    grabbing_ = grab;
    detail::Input().grabs += grab ? 1 : -1;
    detail::ApplyPointerGrab();
}

} // namespace plat
