/*
 * Turns SDL events into key, motion, wheel and button injections, records key and button state in
 * one shared InputSystem, and hands each injection to the registered devices. The devices decide
 * for themselves whether they are acquired, so the shared state stays current even when none is.
 * The pointer grab is derived from a shared count of holding mice and is applied again when that
 * count or the menu loop changes.
 */
#include "Platform/Input/InputSystem.h"

#include "Platform/System/SdlCalls.h"

#include <chrono>
#include <cmath>

#include "Platform/Window/SdlKeyTable.h"
#include "Platform/Window/SdlWindow.h"
#include "Platform/Window/Window.h"

namespace plat
{

namespace detail
{

namespace
{

int ButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return kMouseLeft;
    case SDL_BUTTON_RIGHT:
        return kMouseRight;
    case SDL_BUTTON_MIDDLE:
        return kMouseMiddle;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

void OnSdlEvent(const SDL_Event& e, void*)
{
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Code 0 stands for a key without a scan code and is dropped.
        std::uint8_t code = sdl::LookupKey(e.key.keysym.scancode).scanCode;
        if (code != 0)
            InjectKey(code, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    }
    case SDL_MOUSEMOTION:
        InjectMouseMotion(e.motion.xrel, e.motion.yrel);
        break;
    case SDL_MOUSEWHEEL:
    {
        // The fractional wheel value keeps partial notches: 0.25 becomes 30. Movement that rounds
        // to 0 is dropped.
        float notches = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        int delta = static_cast<int>(std::lround(notches * kWheelDelta));
        if (delta != 0)
            InjectMouseWheel(delta);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        int button = ButtonIndex(e.button.button);
        if (button >= 0)
            InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_WINDOWEVENT:
        // The window layer has already marked the window inactive: let go of the pointer at once.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            for (Mouse* mouse : std::vector<Mouse*>(Input().mice))
                mouse->CheckFocus();
        }
        break;
    default:
        break;
    }
}

} // namespace

InputSystem& Input()
{
    // Since the object is never destroyed, a device with static lifetime can still unregister in
    // its destructor at exit.
    static InputSystem* input = new InputSystem;
    return *input;
}

void ListenToSdl()
{
    InputSystem& input = Input();
    // Each device constructor calls this; a second registration would deliver every SDL event
    // twice and double the motion.
    if (input.listening)
        return;
    input.listening = true;
    sdl::AddEventListener(&OnSdlEvent, nullptr);
    SetMenuLoopListener(&ApplyPointerGrab);
}

std::uint32_t NowMilliseconds()
{
    using namespace std::chrono;
    // The cast wraps after about 49.7 days, so compare time stamps by unsigned difference.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ApplyPointerGrab()
{
    // A menu loop frees the pointer without touching the count, so the grab returns when the loop
    // ends.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetRelativeMouseMode(Input().grabs > 0 && !InMenuLoop() ? SDL_TRUE : SDL_FALSE);
}

} // namespace detail

using namespace detail;

void InjectKey(std::uint8_t scanCode, bool down, bool repeat)
{
    // A held key's auto-repeat is neither a new press nor a change of state.
    if (repeat || scanCode == 0)
        return;
    InputSystem& input = Input();
    // The state changes before delivery, and the loop walks a copy of the list so that a change to
    // the list cannot invalidate the iteration.
    input.keys[scanCode] = down ? 0x80 : 0;
    KeyEvent event{scanCode, static_cast<std::uint8_t>(down ? 0x80 : 0), NowMilliseconds(), ++input.sequence};
    for (Keyboard* keyboard : std::vector<Keyboard*>(input.keyboards))
        keyboard->Deliver(event);
}

bool IsSystemKeyDown(std::uint8_t scanCode)
{
    return (Input().keys[scanCode] & 0x80) != 0;
}

void ReleaseAllKeys()
{
    // Going through InjectKey gives acquired keyboards a release event for each held key. Code 0
    // is skipped because InjectKey ignores it.
    for (int code = 1; code < 256; ++code)
    {
        if (IsSystemKeyDown(static_cast<std::uint8_t>(code)))
            InjectKey(static_cast<std::uint8_t>(code), false);
    }
}

void InjectMouseMotion(int dx, int dy)
{
    for (Mouse* mouse : std::vector<Mouse*>(Input().mice))
        mouse->DeliverMotion(dx, dy);
}

void InjectMouseWheel(int delta)
{
    for (Mouse* mouse : std::vector<Mouse*>(Input().mice))
        mouse->DeliverWheel(delta);
}

void InjectMouseButton(int button, bool down)
{
    if (button < 0 || button >= 8)
        return;
    Input().buttons[button] = down ? 0x80 : 0;
    for (Mouse* mouse : std::vector<Mouse*>(Input().mice))
        mouse->DeliverButton(button, down);
}

bool IsPointerGrabbed()
{
    // A mouse gives up its grab only when checked, so the count could be stale without this pass.
    for (Mouse* mouse : std::vector<Mouse*>(Input().mice))
        mouse->CheckFocus();
    return Input().grabs > 0;
}

} // namespace plat
