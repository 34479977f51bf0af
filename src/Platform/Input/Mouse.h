#pragma once
// The system mouse as a device bound to a window (foreground). Its state gives the relative motion
// and wheel movement since the last read (the wheel in units of 120 per notch) and eight buttons:
// left, right, middle, then the extra buttons. In exclusive mode an acquired mouse grabs and hides
// the pointer while its window has the focus.
//
// Mouse events come from SDL (read when the window layer's queue is peeked) or from the Inject calls.
#include <array>
#include <cstdint>

#include "Platform/Input/ForegroundAccess.h"
#include "Platform/Input/InputResult.h"
#include "Platform/Window/Messages.h"

namespace plat
{

// Laid out as the game's 20-byte extended mouse state.
struct MouseState
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;                    // wheel
    std::array<std::uint8_t, 8> buttons{}; // 0x80 while down
};
static_assert(sizeof(MouseState) == 20);

inline constexpr int kMouseLeft = 0;
inline constexpr int kMouseRight = 1;
inline constexpr int kMouseMiddle = 2;
inline constexpr int kWheelDelta = 120; // one notch

class Mouse
{
public:
    Mouse(WindowHandle window, bool exclusive);
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    InputResult Acquire();
    void Unacquire();
    bool IsAcquired();
    InputResult Poll();
    // Motion and wheel since the last read, the buttons down now (a click since the last read
    // reads down once).
    InputResult GetState(MouseState& state);
    // True while this device holds the pointer grabbed and hidden.
    bool HoldsPointer();

    void DeliverMotion(int dx, int dy);
    void DeliverWheel(int delta);
    void DeliverButton(int button, bool down);
    void CheckFocus();

private:
    InputResult Check();
    // Check, for a read: it sees the loss.
    InputResult Read();
    void SetGrab(bool grab);

    detail::ForegroundAccess access_;
    bool exclusive_;
    bool grabbing_ = false;
    MouseState pending_;
    std::array<std::uint8_t, 8> pressedSinceRead_{};
};

void InjectMouseMotion(int dx, int dy);
void InjectMouseWheel(int delta); // kWheelDelta per notch, positive away from the user
void InjectMouseButton(int button, bool down);
// True while some exclusive mouse holds the pointer (grabbed and hidden).
bool IsPointerGrabbed();

} // namespace plat
