#pragma once
// Results of the input devices' operations.

namespace plat
{

enum class InputResult
{
    Ok,
    BufferOverflow,      // success, but events were dropped since the last read (the buffer was full)
    InputLost,           // the window lost the focus since the device was acquired: acquire again
    NotAcquired,         // the device is not acquired
    OtherAppHasPriority, // acquiring failed: the device's window is not the active window
};

inline bool Succeeded(InputResult r)
{
    return r == InputResult::Ok || r == InputResult::BufferOverflow;
}

} // namespace plat
