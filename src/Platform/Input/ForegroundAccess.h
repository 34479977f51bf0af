#pragma once
// The foreground rule the keyboard and the mouse share: a device bound to a window may be
// acquired only while that window is active, and it is lost once the window goes inactive (even
// for a moment between two reads); the first read after that reports InputLost. A device bound to
// WindowHandle::None may be acquired at any time and is never lost.
#include <cstdint>

#include "Platform/Input/InputResult.h"
#include "Platform/Window/Messages.h"

namespace plat::detail
{

class ForegroundAccess
{
public:
    explicit ForegroundAccess(WindowHandle window) : window_(window) {}

    // Ok when held already or taken now (then taken is set: the device starts afresh);
    // OtherAppHasPriority while the window is inactive.
    InputResult Acquire(bool& taken);
    void Release();
    // True once, when the window has gone inactive since the device was acquired: the device is
    // then no longer acquired and drops what it gathered.
    bool Lose();
    // Ok while acquired, else InputLost until a read has seen the loss, then NotAcquired.
    InputResult Status() const;
    // A read sees the loss: later ones report NotAcquired.
    void LossSeen() { lostPending_ = false; }
    bool IsAcquired() const { return acquired_; }

private:
    WindowHandle window_;
    bool acquired_ = false;
    bool lostPending_ = false;
    std::uint32_t deactivations_ = 0;
};

} // namespace plat::detail
