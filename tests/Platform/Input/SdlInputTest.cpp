// SDL's keyboard and mouse events reaching the devices (SDL's offscreen driver).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Input/ScanCodes.h"
#include "Platform/Window/SdlKeyTable.h"
#include "Platform/Window/SdlWindow.h"
#include "Support/WindowFixture.h"

using namespace plat;

namespace
{

TEST(SdlKeyTable, MapsPhysicalKeysToScanCodes)
{
    struct Case
    {
        SDL_Scancode sdl;
        std::uint8_t scanCode;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_Q, 16},      {SDL_SCANCODE_W, 17},
        {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_S, 31},      {SDL_SCANCODE_D, 32},
        {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_C, 46},      {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F2, 60},     {SDL_SCANCODE_UP, 200},    {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_DOWN, 208},  {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_B, 48},      {SDL_SCANCODE_SPACE, 57},
    };
    // The expected codes are written out as numbers, so a wrong entry in the table can't be hidden
    // by a shared constant; the key's name is printed on a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(sdl::LookupKey(c.sdl).scanCode, c.scanCode) << SDL_GetScancodeName(c.sdl);

    // No two keys share a code, except the ISO key that stands where backslash does.
    std::set<int> seen;
    // Codes that look up to 0 are skipped, or they would count as duplicates of one another. For
    // the rest, insert() returns false in second when the scan code was already in the set.
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
    {
        auto sdlCode = static_cast<SDL_Scancode>(code);
        std::uint8_t scanCode = sdl::LookupKey(sdlCode).scanCode;
        if (scanCode == 0 || sdlCode == SDL_SCANCODE_NONUSHASH)
            continue;
        EXPECT_TRUE(seen.insert(scanCode).second) << "duplicate scan code " << int(scanCode);
    }
    // Keypad Enter gives the same virtual key as Return; the two differ in the scan code, 156
    // against 28.
    EXPECT_EQ(sdl::LookupKey(SDL_SCANCODE_KP_ENTER).virtualKey, kVkReturn);
}

// Runs the main window on the offscreen backend and feeds it through SDL's own event queue. Tests
// push events, call Pump to dispatch them as messages, and then read the device.
class SdlInputTest : public test::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        StartMainWindow(VideoBackend::Offscreen);
    }

    // Taken by value because SDL_PushEvent wants a non-const pointer; SDL copies the event into
    // its queue. It returns 1 on success, 0 when a filter drops the event and a negative number on
    // error. A failed ASSERT here leaves this helper, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static void PushKey(SDL_Scancode code, bool down, bool repeat)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        Push(e);
    }
    static void Pump()
    {
        Message m;
        while (PeekMessage(m, PeekMode::Remove))
            DispatchMessage(m);
    }
};

TEST_F(SdlInputTest, KeyRepeatsNeverReachTheKeyboardQueue)
{
    Keyboard keyboard(window);
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    PushKey(SDL_SCANCODE_A, true, false);
    // Eight key events are pushed in all: one press, five repeats, one release and the press of
    // keypad Enter. Without the repeats three remain, which is the count expected below.
    for (int i = 0; i < 5; ++i)
        PushKey(SDL_SCANCODE_A, true, true);
    PushKey(SDL_SCANCODE_A, false, false);
    PushKey(SDL_SCANCODE_KP_ENTER, true, false);
    Pump();
    // The buffer has room for a full queue; count comes back as the number of entries filled.
    std::vector<KeyEvent> events(Keyboard::kBufferSize);
    std::size_t count = 0;
    ASSERT_EQ(keyboard.GetEvents(events, count), InputResult::Ok);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(events[0].scanCode, scan::A);
    EXPECT_EQ(events[0].state, 0x80);
    EXPECT_EQ(events[1].scanCode, scan::A);
    EXPECT_EQ(events[1].state, 0);
    EXPECT_EQ(events[2].scanCode, scan::NumpadEnter);
    KeyState state{};
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_EQ(state[scan::NumpadEnter], 0x80);
    // Leaves no key held down at the end of the test.
    PushKey(SDL_SCANCODE_KP_ENTER, false, false);
    Pump();
}

TEST_F(SdlInputTest, MouseEventsGiveMotionWheelNotchesAndButtons)
{
    Mouse mouse(window, true);
    ASSERT_EQ(mouse.Acquire(), InputResult::Ok);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 7;
    motion.motion.yrel = -2;
    Push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The whole and the precise wheel fields carry the same two notches, so the expected z is 2 *
    // kWheelDelta whichever of them is read.
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.state = SDL_PRESSED;
    Push(button);
    Pump();
    MouseState state;
    ASSERT_EQ(mouse.GetState(state), InputResult::Ok);
    EXPECT_EQ(state.x, 7);
    EXPECT_EQ(state.y, -2);
    EXPECT_EQ(state.z, 2 * kWheelDelta);
    EXPECT_EQ(state.buttons[kMouseRight], 0x80);
    EXPECT_EQ(state.buttons[kMouseLeft], 0);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // A window event names its window by SDL's id, so the id is taken from the SDL window behind
    // this one.
    focus.window.windowID = SDL_GetWindowID(sdl::GetSdlWindow(window));
    Push(focus);
    Pump();
    EXPECT_FALSE(IsPointerGrabbed()) << "the pointer is let go with the focus";
    EXPECT_EQ(mouse.GetState(state), InputResult::InputLost);
}

} // namespace
