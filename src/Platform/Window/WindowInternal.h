#pragma once
// Platform-internal: what the input devices need of the window layer.
#include <cstdint>

#include "Platform/Window/Messages.h"

namespace plat::detail
{

// Counts the times the window lost activation (its top-level window's count for a child). A device
// bound to the window compares it to notice a focus loss between two reads. Returns a value no live
// window has (UINT32_MAX) when the window does not exist.
std::uint32_t DeactivationCount(WindowHandle window);

} // namespace plat::detail
