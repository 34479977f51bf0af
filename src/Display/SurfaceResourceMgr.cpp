/*
 * Makes depth-stencil surfaces through a resource list, which also supplies the failure message,
 * and tells that list to forget its entries on destruction.
 */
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
    return list_.Create<DepthStencilHandle>(new DepthStencilSurfaceResource(width, height, format),
                                            "Depth Stencil Surface failed to initialize");
}

} // namespace zr
