/*
 * Keeps the same vertices in two buffers of equal size, a managed one and a system memory shadow
 * for software processing. Callers write to the shadow through Lock, and Unlock gives lock_ both
 * buffers and the full byte size. A VBHandle creates the resource and its last reference deletes
 * it.
 */
#include "Display/VBResource.h"

#include "Display/DisplayDevice.h"
#include "Foundation/Log.h"

namespace zr
{

VBResource::~VBResource()
{
    // Comes first because a pending lock still needs both buffers.
    Unlock();
    ReleaseBuffers();
}

void VBResource::ReleaseBuffers()
{
    ReleaseBuffer(hardware_);
    ReleaseBuffer(shadow_);
    // The lock state refers to the buffers just released and must not outlive them.
    lock_.Forget();
}

plat::Result VBResource::Create(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points)
{
    DeviceRef device;
    ReleaseBuffers();
    vertexCount_ = vertexCount;
    stride_ = stride;
    fvf_ = fvf;
    points_ = points;
    if (!device)
        return plat::kFail;
    // Multiplied in 64 bits: 134217728 vertices of 32 bytes make 4294967296, which would wrap to 0
    // in 32 bits but is refused here.
    std::uint64_t bytes = static_cast<std::uint64_t>(stride) * vertexCount;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return plat::kInvalidCall;
    std::uint32_t pointUsage = points ? plat::kUsagePoints : 0;
    plat::Result r = device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes), pointUsage, fvf,
                                                plat::Pool::Managed, &hardware_);
    if (plat::Failed(r))
        return r;
    return device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes),
                                      plat::kUsageSoftwareProcessing | pointUsage, fvf, plat::Pool::SystemMem,
                                      &shadow_);
}

void* VBResource::Lock(unsigned first, int count, std::uint32_t flags)
{
    // Create may stop after the first buffer, so both are checked.
    if (hardware_ == nullptr || shadow_ == nullptr)
        return nullptr;
    return lock_.Lock(shadow_, first, count, vertexCount_, stride_, flags);
}

void VBResource::Unlock()
{
    if (hardware_ != nullptr)
        lock_.Unlock(shadow_, hardware_, 0, vertexCount_ * stride_);
}

VBHandle::VBHandle(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points)
{
    auto* resource = new VBResource;
    if (plat::Failed(resource->Create(vertexCount, stride, fvf, points)))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Vertex Buffer Failed to initialize";
        delete resource;
        return;
    }
    // Attached only after success, so a failed creation leaves the handle empty.
    Attach(resource);
}

void VBHandle::OnLastReference()
{
    delete object_;
}

} // namespace zr
