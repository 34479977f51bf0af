#pragma once
// Puts the game's pointer where a test wants it through the injected mouse.
#include "Application/Window/InputMgr.h"
#include "Platform/Input/Mouse.h"

#include <cmath>

namespace test
{

// Into the corner, then out by whole mouse counts (the device adds up the counts between two
// reads): the pointer lands within one count of (x, y), which the input manager then reports.
inline void PointAt(zr::InputMgr& input, float x, float y)
{
    plat::InjectMouseMotion(-10000, -10000);
    input.Update();
    const float counts = 1.0f / zr::InputMgr::kSensitivity;
    plat::InjectMouseMotion(static_cast<int>(std::lround(x * counts)),
                            static_cast<int>(std::lround(y * counts)));
    input.Update();
}

} // namespace test
