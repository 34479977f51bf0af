#pragma once
// The system keyboard as a device bound to a window: non-exclusive and foreground, so it can be
// acquired only while that window is active, and the first read after the window lost the focus
// reports InputLost. Presses and releases are also kept in a buffer of 64 events; auto-repeats of a
// held key are not events.
//
// Key events come from SDL (read when the window layer's queue is peeked) or from InjectKey.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "Platform/Input/ForegroundAccess.h"
#include "Platform/Input/InputResult.h"
#include "Platform/Window/Messages.h"

namespace plat
{

struct KeyEvent
{
    std::uint8_t scanCode = 0;
    std::uint8_t state = 0;      // 0x80 pressed, 0 released
    std::uint32_t timeStamp = 0; // milliseconds
    std::uint32_t sequence = 0;  // increases by one per key event on the system keyboard
};

using KeyState = std::array<std::uint8_t, 256>; // by scan code; 0x80 while down

class Keyboard
{
public:
    static constexpr std::size_t kBufferSize = 64;

    // WindowHandle::None binds the device to no window: it may be acquired at any time.
    explicit Keyboard(WindowHandle window);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    InputResult Acquire();
    void Unacquire();
    bool IsAcquired();

    // The keys down now; a key pressed since the last state read reads down once even when it has
    // been released again, so a tap between two reads is never missed.
    InputResult GetState(KeyState& state);
    // Takes up to events.size() buffered events, oldest first; count receives how many.
    InputResult GetEvents(std::span<KeyEvent> events, std::size_t& count);
    // Drops the buffered events.
    InputResult Flush();

    // Called for every key event of the system keyboard.
    void Deliver(const KeyEvent& event);

private:
    InputResult Check();
    // Check, for a read: it sees the loss.
    InputResult Read();

    detail::ForegroundAccess access_;
    bool overflowed_ = false;
    std::deque<KeyEvent> buffer_;
    KeyState pressedSinceRead_{};
};

// Feeds a key event to the system keyboard (what SDL's key events do); repeats are ignored.
void InjectKey(std::uint8_t scanCode, bool down, bool repeat = false);
// The system keyboard's own state, whatever device reads it (for tests and diagnostics).
bool IsSystemKeyDown(std::uint8_t scanCode);
// Releases every key (the desktop does this when our window loses the keyboard).
void ReleaseAllKeys();

} // namespace plat
