/*
 * Keeps the held and lost flags of one device: Acquire sets the hold, Lose turns it into a pending
 * loss, and Status derives its answer from the two flags.
 */
#include "Platform/Input/ForegroundAccess.h"

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

namespace plat::detail
{

InputResult ForegroundAccess::Acquire(bool& taken)
{
    taken = false;
    if (acquired_)
        return InputResult::Ok;
    if (window_ != WindowHandle::None && !IsWindowActive(window_))
        return InputResult::OtherAppHasPriority;
    acquired_ = true;
    lostPending_ = false;
    // The count is the baseline for Lose: a window that went inactive and came back looks active
    // again, and only a changed count shows the gap.
    deactivations_ = window_ == WindowHandle::None ? 0 : DeactivationCount(window_);
    taken = true;
    return InputResult::Ok;
}

void ForegroundAccess::Release()
{
    acquired_ = false;
    lostPending_ = false;
}

bool ForegroundAccess::Lose()
{
    if (!acquired_ || window_ == WindowHandle::None ||
        (DeactivationCount(window_) == deactivations_ && IsWindowActive(window_)))
        return false;
    acquired_ = false;
    lostPending_ = true;
    return true;
}

InputResult ForegroundAccess::Status() const
{
    if (acquired_)
        return InputResult::Ok;
    return lostPending_ ? InputResult::InputLost : InputResult::NotAcquired;
}

} // namespace plat::detail
