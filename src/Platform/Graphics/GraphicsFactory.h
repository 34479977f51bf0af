#pragma once
// The graphics system of a video back end: GL for sdl and offscreen, the headless NullDevice's
// for headless.
#include "Platform/Graphics/GraphicsSystem.h"
#include "Platform/System/Environment.h"

#include <memory>

namespace plat
{

std::unique_ptr<GraphicsSystem> CreateGraphicsSystem(VideoBackend backend);

} // namespace plat
