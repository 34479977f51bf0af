#pragma once
// Maker of the depth-stencil surfaces the render targets use; lists them so that device loss
// releases them and a reset makes them again.
#include "Display/DepthStencilSurfaceResource.h"
#include "Display/ResourceList.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class SurfaceResourceMgr : public QF::Singleton<SurfaceResourceMgr>, public QF::PoolObject
{
public:
    SurfaceResourceMgr() = default;
    ~SurfaceResourceMgr() override;

    // Empty (and logged) when the surface cannot be made.
    DepthStencilHandle CreateDepthStencil(unsigned width, unsigned height, plat::Format format);

    void OnLostDevice() { list_.OnLostDevice(); }
    bool OnResetDevice() { return list_.OnResetDevice(); }
    using QF::Singleton<SurfaceResourceMgr>::Release; // the singleton's, next to the resource one
    void Release(DepthStencilSurfaceResource* resource) { list_.Release(resource); }

    std::size_t GetResourceCount() const { return list_.Size(); }

private:
    ResourceList<DepthStencilSurfaceResource> list_;
};

} // namespace zr
