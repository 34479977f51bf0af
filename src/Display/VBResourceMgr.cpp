/*
 * Keeps the dynamic vertex buffers it creates in one resource list, and publishes the device's
 * primitive limit in a global on construction.
 */
#include "Display/VBResourceMgr.h"

#include "Display/DisplayDevice.h"
#include "Foundation/Log.h"

namespace zr
{

std::uint32_t g_maxPrimitiveCount = 0;

VBResourceMgr::VBResourceMgr()
{
    // Without a device, or when the query fails, the global keeps its earlier value, 0 at program
    // start.
    plat::Caps caps;
    if (plat::GraphicsDevice* device = GetDisplayDevice();
        device != nullptr && plat::Succeeded(device->GetDeviceCaps(&caps)))
        g_maxPrimitiveCount = caps.maxPrimitiveCount;
}

VBResourceMgr::~VBResourceMgr()
{
    list_.Forget();
}

DynamicVBHandle VBResourceMgr::CreateDynamicVB(unsigned vertexCount, unsigned stride, std::uint32_t fvf,
                                               bool points)
{
    return list_.Create<DynamicVBHandle>(new DynamicVBResource(vertexCount, stride, fvf, points),
                                         "Dynamic Vertex Buffer failed to initialize");
}

} // namespace zr
