/*
 * Keeps a dynamic vertex buffer in two copies, one for the hardware and one in system memory for
 * software vertex processing. Locks go to the hardware copy until GetBuffer is first asked for
 * software processing; from then on they go to the system copy, and Unlock mirrors the locked
 * range to the hardware. Point buffers use the system copy throughout. Both copies go on device
 * loss and come back empty on reset.
 */
#include "Display/DynamicVBResource.h"

#include "Display/DisplayDevice.h"
#include "Display/VBResourceMgr.h"

namespace zr
{

DynamicVBResource::DynamicVBResource(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points)
    : vertexCount_(vertexCount), stride_(stride), fvf_(fvf), points_(points)
{
}

DynamicVBResource::~DynamicVBResource()
{
    ReleaseBuffers();
}

void DynamicVBResource::ReleaseBuffers()
{
    ReleaseBuffer(hardware_);
    ReleaseBuffer(software_);
    lock_.Forget();
}

plat::Result DynamicVBResource::OnResetDevice()
{
    DeviceRef device;
    ReleaseBuffers();
    ++buffersMade_;
    if (!device)
        return plat::kFail;
    std::uint64_t bytes = static_cast<std::uint64_t>(stride_) * vertexCount_;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return plat::kInvalidCall;
    std::uint32_t pointUsage = points_ ? plat::kUsagePoints : 0;
    plat::Result r = device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes),
                                                plat::kUsageDynamic | plat::kUsageWriteOnly | pointUsage,
                                                fvf_, plat::Pool::Default, &hardware_);
    // The outcome of this second buffer is not reported; for buffers without points, GetBuffer
    // falls back on the hardware copy when it is missing.
    device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes),
                               plat::kUsageDynamic | plat::kUsageSoftwareProcessing | pointUsage, fvf_,
                               plat::Pool::SystemMem, &software_);
    return r;
}

plat::Result DynamicVBResource::OnLostDevice()
{
    Unlock();
    ReleaseBuffers();
    return plat::kOk;
}

plat::Result DynamicVBResource::OnDestroyDevice()
{
    ReleaseBuffers();
    return plat::kOk;
}

void* DynamicVBResource::Lock(unsigned first, std::uint32_t flags, int count)
{
    // The hardware buffer stands for a live device here: without it nothing is locked, even when
    // the system copy would be the target.
    if (hardware_ == nullptr)
        return nullptr;
    return lock_.Lock(points_ || softwareCurrent_ ? software_ : hardware_, first, count, vertexCount_,
                      stride_, flags);
}

void DynamicVBResource::Unlock()
{
    // The branches mirror the choice made in Lock, so the buffer that was locked is the one
    // unlocked.
    if (points_)
        lock_.Unlock(software_);
    else if (!softwareCurrent_)
        lock_.Unlock(hardware_);
    else if (hardware_ != nullptr)
        lock_.UnlockMirroringLocked(software_, hardware_, lock_.GetLastFlags());
}

plat::VertexBuffer* DynamicVBResource::GetBuffer(bool softwareProcessing)
{
    if (points_)
        return software_;
    if (!softwareProcessing || software_ == nullptr)
        return hardware_;
    if (!softwareCurrent_)
    {
        // Seed the copy with what the hardware buffer holds; callers refill dynamic buffers
        // every frame, so this matters for the frame of the switch only. A read-only lock of a
        // write-only buffer is not something every driver accepts: both locks are plain.
        CopyBuffer(hardware_, software_, 0, vertexCount_ * stride_, 0);
        // Nothing here clears this again, so the mirroring stays on for the life of the object.
        softwareCurrent_ = true;
    }
    return software_;
}

void DynamicVBHandle::OnLastReference()
{
    if (VBResourceMgr* mgr = VBResourceMgr::Instance())
        mgr->Release(object_);
}

} // namespace zr
