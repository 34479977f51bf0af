#pragma once
// Private to src/Platform/Input: the system keyboard and mouse that every device reads.
#include <array>
#include <cstdint>
#include <vector>

#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"

namespace plat::detail
{

struct InputSystem
{
    KeyState keys{};
    std::array<std::uint8_t, 8> buttons{};
    std::vector<Keyboard*> keyboards;
    std::vector<Mouse*> mice;
    std::uint32_t sequence = 0;
    int grabs = 0; // exclusive mice holding the pointer
    bool listening = false;
};

// Built on first use and never destroyed, like the window registry it listens to.
InputSystem& Input();
// Starts feeding SDL's keyboard and mouse events to the system devices (once).
void ListenToSdl();
std::uint32_t NowMilliseconds();
void ApplyPointerGrab();

} // namespace plat::detail
