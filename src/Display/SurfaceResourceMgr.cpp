#include "Display/SurfaceResourceMgr.h"

#include "Foundation/Log.h"

namespace zr
{

SurfaceResourceMgr::~SurfaceResourceMgr()
{
    list_.Forget();
}

DepthStencilHandle SurfaceResourceMgr::CreateDepthStencil(unsigned width, unsigned height,
                                                          plat::Format format)
{
    DepthStencilHandle handle;
    auto* resource = new DepthStencilSurfaceResource(width, height, format);
    if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Depth Stencil Surface failed to initialize";
        delete resource;
        return handle;
    }
    list_.Add(resource);
    handle.Attach(resource);
    return handle;
}

} // namespace zr
