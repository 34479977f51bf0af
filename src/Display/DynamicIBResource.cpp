#include "Display/DynamicIBResource.h"

#include "Display/BufferLock.h"
#include "Display/DisplayDevice.h"
#include "Display/IBResourceMgr.h"

namespace zr
{

DynamicIBResource::DynamicIBResource(unsigned indexCount, std::uint32_t format)
    : indexSize_(format == 102 ? 4 : 2),
      format_(format == 102 ? plat::Format::Index32 : plat::Format::Index16), indexCount_(indexCount)
{
}

DynamicIBResource::~DynamicIBResource()
{
    ReleaseBuffer(hardware_);
}

plat::Result DynamicIBResource::OnResetDevice()
{
    DeviceRef device;
    ReleaseBuffer(hardware_);
    lockCount_ = 0;
    if (!device)
        return plat::kFail;
    std::uint64_t bytes = static_cast<std::uint64_t>(indexSize_) * indexCount_;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return plat::kInvalidCall;
    return device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes),
                                     plat::kUsageDynamic | plat::kUsageWriteOnly, format_,
                                     plat::Pool::Default, &hardware_);
}

plat::Result DynamicIBResource::OnLostDevice()
{
    Unlock();
    ReleaseBuffer(hardware_);
    lockCount_ = 0;
    return plat::kOk;
}

plat::Result DynamicIBResource::OnDestroyDevice()
{
    ReleaseBuffer(hardware_);
    lockCount_ = 0;
    return plat::kOk;
}

void* DynamicIBResource::Lock(unsigned first, std::uint32_t flags, int count)
{
    unsigned n = 0;
    if (hardware_ == nullptr || !LockRange(first, count, indexCount_, &n))
        return nullptr;
    lastLockFlags_ = flags;
    void* data = nullptr;
    if (plat::Failed(hardware_->Lock(first * indexSize_, n * indexSize_, &data, flags)))
        return nullptr;
    ++lockCount_;
    return data;
}

void DynamicIBResource::Unlock()
{
    if (lockCount_ > 0 && hardware_ != nullptr)
    {
        hardware_->Unlock();
        --lockCount_;
    }
}

void DynamicIBHandle::OnLastReference()
{
    if (IBResourceMgr* mgr = IBResourceMgr::Instance())
        mgr->Release(object_);
}

} // namespace zr
