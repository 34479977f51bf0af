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

void GraphicsObject::KeepFor(GraphicsObject* keeper)
{
    keeper_ = keeper;
    keeper_->AddRef();
}

void GraphicsObject::HandOutAgain()
{
    if (keeper_ != nullptr && userRefs_ == 0 && deviceRefs_ == 0)
        keeper_->AddRef();
    ++userRefs_;
}

void GraphicsObject::DeleteIfUnused()
{
    if (userRefs_ != 0 || deviceRefs_ != 0)
        return;
    // The keeper's last reference may be this one: it then deletes this object as it goes.
    if (keeper_ != nullptr)
        keeper_->Release();
    else
        delete this;
}

} // namespace plat
