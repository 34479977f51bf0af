#pragma once
// Platform-internal: the one table from SDL's physical scancodes to the keyboard's set-1 scan codes
// (extended keys as 0x80 | code) and virtual key codes. The window layer uses it for system keys,
// the keyboard device for its state and events.
#include "Platform/System/SdlCalls.h"
#include <cstdint>

namespace plat::sdl
{

struct KeyCodes
{
    std::uint8_t scanCode = 0; // 0: a key the game's keyboard does not have
    std::uint8_t virtualKey = 0;
};

KeyCodes LookupKey(SDL_Scancode scancode);

} // namespace plat::sdl
