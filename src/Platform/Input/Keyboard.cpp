#include "Platform/Input/Keyboard.h"

#include <algorithm>

#include "Platform/Input/InputSystem.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

namespace plat
{

Keyboard::Keyboard(WindowHandle window) : window_(window)
{
    detail::Input().keyboards.push_back(this);
    detail::ListenToSdl();
}

Keyboard::~Keyboard()
{
    std::erase(detail::Input().keyboards, this);
}

InputResult Keyboard::Acquire()
{
    Check();
    if (acquired_)
        return InputResult::Ok;
    // Foreground device: only the active window may hold it.
    if (window_ != WindowHandle::None && !IsWindowActive(window_))
        return InputResult::OtherAppHasPriority;
    acquired_ = true;
    lostPending_ = false;
    overflowed_ = false;
    buffer_.clear();
    pressedSinceRead_ = {};
    deactivations_ = window_ == WindowHandle::None ? 0 : detail::DeactivationCount(window_);
    return InputResult::Ok;
}

void Keyboard::Unacquire()
{
    acquired_ = false;
    lostPending_ = false;
    buffer_.clear();
}

bool Keyboard::IsAcquired()
{
    Check();
    return acquired_;
}

InputResult Keyboard::Check()
{
    if (acquired_ && window_ != WindowHandle::None &&
        (detail::DeactivationCount(window_) != deactivations_ || !IsWindowActive(window_)))
    {
        acquired_ = false;
        lostPending_ = true;
        buffer_.clear();
        overflowed_ = false;
        pressedSinceRead_ = {};
    }
    if (acquired_)
        return InputResult::Ok;
    return lostPending_ ? InputResult::InputLost : InputResult::NotAcquired;
}

InputResult Keyboard::GetState(KeyState& state)
{
    InputResult r = Check();
    lostPending_ = false;
    if (r != InputResult::Ok)
        return r;
    const KeyState& keys = detail::Input().keys;
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = keys[i] | pressedSinceRead_[i];
    pressedSinceRead_ = {};
    return InputResult::Ok;
}

InputResult Keyboard::GetEvents(std::span<KeyEvent> events, std::size_t& count)
{
    count = 0;
    InputResult r = Check();
    lostPending_ = false;
    if (r != InputResult::Ok)
        return r;
    count = std::min(events.size(), buffer_.size());
    std::copy_n(buffer_.begin(), count, events.begin());
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    bool overflowed = overflowed_;
    overflowed_ = false;
    return overflowed ? InputResult::BufferOverflow : InputResult::Ok;
}

InputResult Keyboard::Flush()
{
    InputResult r = Check();
    lostPending_ = false;
    if (r != InputResult::Ok)
        return r;
    buffer_.clear();
    bool overflowed = overflowed_;
    overflowed_ = false;
    return overflowed ? InputResult::BufferOverflow : InputResult::Ok;
}

void Keyboard::Deliver(const KeyEvent& event)
{
    if (Check() != InputResult::Ok)
        return;
    if (event.state & 0x80)
        pressedSinceRead_[event.scanCode] = 0x80;
    // A full buffer keeps the oldest events: the newest are the ones dropped.
    if (buffer_.size() >= kBufferSize)
        overflowed_ = true;
    else
        buffer_.push_back(event);
}

} // namespace plat
