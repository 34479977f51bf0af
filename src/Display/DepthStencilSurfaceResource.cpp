/*
 * Creates, drops and recreates one depth-stencil surface as the device comes and goes. Size and
 * format outlive the surface, so OnResetDevice can rebuild it without arguments. The destructor
 * uses the same release path as a device loss, and the handle passes its object to the manager
 * when the last reference goes.
 */
#include "Display/DepthStencilSurfaceResource.h"

#include "Display/DisplayDevice.h"
#include "Display/SurfaceResourceMgr.h"
#include "Foundation/Log.h"

namespace zr
{

DepthStencilSurfaceResource::DepthStencilSurfaceResource(unsigned width, unsigned height, plat::Format format)
    : width_(width), height_(height), format_(format)
{
}

DepthStencilSurfaceResource::~DepthStencilSurfaceResource()
{
    OnLostDevice();
}

plat::Result DepthStencilSurfaceResource::OnLostDevice()
{
    if (surface_ != nullptr)
        surface_->Release();
    surface_ = nullptr;
    return plat::kOk;
}

plat::Result DepthStencilSurfaceResource::OnResetDevice()
{
    DeviceRef device;
    OnLostDevice(); // a second reset without a loss must not leak the first surface
    if (!device)
        return plat::kFail;
    plat::Result r = device->CreateDepthStencilSurface(width_, height_, format_, 0, 0, false, &surface_);
    if (plat::Failed(r))
    {
        // Keeps GetSurface null and leaves the next release nothing to act on.
        surface_ = nullptr;
        return r;
    }
    QF::LogLine(QF::kLogGraphics, QF::kLogDetail) << "DepthStencil Restored";
    return plat::kOk;
}

void DepthStencilHandle::OnLastReference()
{
    // Without a manager, nothing is released here.
    if (SurfaceResourceMgr* mgr = SurfaceResourceMgr::Instance())
        mgr->Release(object_);
}

} // namespace zr
