#include "Platform/Graphics/GraphicsObject.h"

namespace plat
{

std::uint32_t GraphicsObject::Release()
{
    if (userRefs_ == 0)
        return 0;
    std::uint32_t left = --userRefs_;
    DeleteIfUnused();
    return left;
}

void GraphicsObject::ReleaseDeviceRef()
{
    if (deviceRefs_ == 0)
        return;
    --deviceRefs_;
    DeleteIfUnused();
}

void GraphicsObject::DeleteIfUnused()
{
    if (userRefs_ == 0 && deviceRefs_ == 0)
        delete this;
}

} // namespace plat
