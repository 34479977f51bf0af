#pragma once
// A depth-stencil surface of a size of its own (the render targets can be larger than the back
// buffer). It lives in device memory: released on device loss, made again with the same size
// and format on reset, by SurfaceResourceMgr.
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Graphics/GraphicsResources.h"

namespace zr
{

class DepthStencilSurfaceResource : public HandleRef<DepthStencilSurfaceResource>, public QF::PoolObject
{
public:
    DepthStencilSurfaceResource(unsigned width, unsigned height, plat::Format format);
    DepthStencilSurfaceResource(const DepthStencilSurfaceResource&) = delete;
    DepthStencilSurfaceResource& operator=(const DepthStencilSurfaceResource&) = delete;
    ~DepthStencilSurfaceResource() override;

    virtual plat::Result OnCreateDevice() { return plat::kOk; }
    virtual plat::Result OnLostDevice();
    virtual plat::Result OnResetDevice(); // also the first creation
    virtual plat::Result OnDestroyDevice() { return OnLostDevice(); }

    // Null while the device is lost or when the last creation failed.
    plat::Surface* GetSurface() const { return surface_; }
    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }
    plat::Format GetFormat() const { return format_; }

private:
    unsigned width_;
    unsigned height_;
    plat::Format format_;
    plat::Surface* surface_ = nullptr;
};

class DepthStencilHandle final : public Handle<DepthStencilSurfaceResource>
{
public:
    DepthStencilHandle() = default;
    DepthStencilHandle(const DepthStencilHandle& other) : Handle(other) {}
    DepthStencilHandle& operator=(const DepthStencilHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~DepthStencilHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // back to SurfaceResourceMgr
};

} // namespace zr
