/*
 * Keeps a static index buffer as a managed buffer with a system-memory shadow, and ties both to
 * the device calls and to the last handle. IBHandle's constructor runs create and reset once;
 * after that, Lock gives out shadow memory and Unlock passes the whole buffer on to the managed
 * one. Locking needs both buffers, so it yields null until OnResetDevice has made them.
 */
#include "Display/IBResource.h"

#include "Display/DisplayDevice.h"
#include "Foundation/Log.h"

namespace zr
{

IBResource::IBResource(unsigned indexCount, std::uint32_t format)
    : indexSize_(format == 102 ? 4 : 2),
      format_(format == 102 ? plat::Format::Index32 : plat::Format::Index16), indexCount_(indexCount)
{
}

IBResource::~IBResource()
{
    // Comes before the release because Unlock still needs both buffers.
    Unlock();
    ReleaseBuffers();
}

void IBResource::ReleaseBuffers()
{
    ReleaseBuffer(hardware_);
    ReleaseBuffer(shadow_);
    lock_.Forget();
}

plat::Result IBResource::OnResetDevice()
{
    DeviceRef device;
    // Runs before the device check and the new creation, so a repeated reset does not overwrite
    // the old pointers and leak their buffers.
    ReleaseBuffers();
    if (!device)
        return plat::kFail;
    // Multiplied in 64 bits: 0x80000000 indices of 2 bytes make 0x100000000, which 32 bits would
    // wrap to 0. The next test refuses it.
    std::uint64_t bytes = static_cast<std::uint64_t>(indexSize_) * indexCount_;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return plat::kInvalidCall;
    plat::Result r = device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes), 0, format_,
                                               plat::Pool::Managed, &hardware_);
    // The shadow's result does not decide; without a shadow the buffer simply cannot be locked.
    device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes), plat::kUsageSoftwareProcessing, format_,
                              plat::Pool::SystemMem, &shadow_);
    return r;
}

plat::Result IBResource::OnDestroyDevice()
{
    Unlock();
    ReleaseBuffers();
    return plat::kOk;
}

void* IBResource::Lock(unsigned first, int count, std::uint32_t flags)
{
    if (hardware_ == nullptr || shadow_ == nullptr)
        return nullptr;
    return lock_.Lock(shadow_, first, count, indexCount_, indexSize_, flags);
}

void IBResource::Unlock()
{
    if (hardware_ != nullptr)
        lock_.Unlock(shadow_, hardware_, 0, indexCount_ * indexSize_);
}

IBHandle::IBHandle(unsigned indexCount, std::uint32_t format)
{
    auto* resource = new IBResource(indexCount, format);
    if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Index Buffer failed to initialize";
        delete resource;
        return;
    }
    Attach(resource);
}

void IBHandle::OnLastReference()
{
    object_->OnLostDevice();
    object_->OnDestroyDevice();
    delete object_;
}

} // namespace zr
