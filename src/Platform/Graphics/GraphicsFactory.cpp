/*
 * Only Headless is tested for, so a back end added to VideoBackend later gets GL unless handled
 * here.
 */
#include "Platform/Graphics/GraphicsFactory.h"

#include "Platform/Graphics/GlSystem.h"
#include "Platform/Graphics/NullDevice.h"

namespace plat
{

std::unique_ptr<GraphicsSystem> CreateGraphicsSystem(VideoBackend backend)
{
    if (backend == VideoBackend::Headless)
        return std::make_unique<NullGraphicsSystem>();
    return std::make_unique<GlGraphicsSystem>();
}

} // namespace plat
