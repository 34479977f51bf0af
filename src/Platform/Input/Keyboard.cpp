/*
 * Gives each keyboard its own event buffer and record of presses on top of the shared key state.
 * Deliver fills both while the device is acquired, and GetState and GetEvents drain them
 * separately. Each entry point except Unacquire checks the focus first, so a loss discards the
 * gathered input before it can be used.
 */
#include "Platform/Input/Keyboard.h"

#include <algorithm>

#include "Platform/Input/InputSystem.h"

namespace plat
{

Keyboard::Keyboard(WindowHandle window) : access_(window)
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
    // A hold that the window has already lost must end first; otherwise Acquire would report Ok
    // for it and keep the old events.
    Check();
    bool taken = false;
    const InputResult r = access_.Acquire(taken);
    if (taken)
    {
        overflowed_ = false;
        buffer_.clear();
        pressedSinceRead_ = {};
    }
    return r;
}

void Keyboard::Unacquire()
{
    access_.Release();
    buffer_.clear();
}

bool Keyboard::IsAcquired()
{
    Check();
    return access_.IsAcquired();
}

InputResult Keyboard::Check()
{
    if (access_.Lose())
    {
        buffer_.clear();
        overflowed_ = false;
        pressedSinceRead_ = {};
    }
    return access_.Status();
}

InputResult Keyboard::Read()
{
    // The result is taken before the loss is marked as seen, so this read still returns InputLost
    // and the next one NotAcquired.
    const InputResult r = Check();
    access_.LossSeen();
    return r;
}

InputResult Keyboard::GetState(KeyState& state)
{
    InputResult r = Read();
    if (r != InputResult::Ok)
        return r;
    const KeyState& keys = detail::Input().keys;
    // A key pressed and released between reads has 0 in keys but 0x80 in pressedSinceRead_, so it
    // reads down once and then up.
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = keys[i] | pressedSinceRead_[i];
    pressedSinceRead_ = {};
    return InputResult::Ok;
}

InputResult Keyboard::GetEvents(std::span<KeyEvent> events, std::size_t& count)
{
    count = 0;
    InputResult r = Read();
    if (r != InputResult::Ok)
        return r;
    // With 64 events buffered and room for 10, the oldest 10 are taken and 54 stay. The overflow
    // is reported once, and the events returned with it are valid.
    count = std::min(events.size(), buffer_.size());
    std::copy_n(buffer_.begin(), count, events.begin());
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    bool overflowed = overflowed_;
    overflowed_ = false;
    return overflowed ? InputResult::BufferOverflow : InputResult::Ok;
}

InputResult Keyboard::Flush()
{
    InputResult r = Read();
    if (r != InputResult::Ok)
        return r;
    buffer_.clear();
    bool overflowed = overflowed_;
    overflowed_ = false;
    return overflowed ? InputResult::BufferOverflow : InputResult::Ok;
}

void Keyboard::Deliver(const KeyEvent& event)
{
    // Check rather than Read, so that an arriving event does not use up the InputLost meant for
    // the next reader.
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
