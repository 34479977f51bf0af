/*
 * Keeps one index buffer in step with the device: made on reset, dropped on loss, and written
 * through Lock and Unlock in between. The buffer lives in the default pool, so a device reset
 * needs it gone first, and what it held must be written again afterwards.
 */
#include "Display/DynamicIBResource.h"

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
    lock_.Forget();
    ++buffersMade_;
    if (!device)
        return plat::kFail;
    // Multiplied in 64 bits so that a huge count cannot wrap into a small, valid size; an empty
    // buffer or one beyond 32 bits is refused.
    std::uint64_t bytes = static_cast<std::uint64_t>(indexSize_) * indexCount_;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return plat::kInvalidCall;
    return device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes),
                                     plat::kUsageDynamic | plat::kUsageWriteOnly, format_,
                                     plat::Pool::Default, &hardware_);
}

plat::Result DynamicIBResource::OnLostDevice()
{
    // An open lock is closed while its buffer still exists.
    Unlock();
    ReleaseBuffer(hardware_);
    lock_.Forget();
    return plat::kOk;
}

plat::Result DynamicIBResource::OnDestroyDevice()
{
    ReleaseBuffer(hardware_);
    lock_.Forget();
    return plat::kOk;
}

void* DynamicIBResource::Lock(unsigned first, std::uint32_t flags, int count)
{
    if (hardware_ == nullptr)
        return nullptr;
    return lock_.Lock(hardware_, first, count, indexCount_, indexSize_, flags);
}

void DynamicIBResource::Unlock()
{
    lock_.Unlock(hardware_);
}

void DynamicIBHandle::OnLastReference()
{
    if (IBResourceMgr* mgr = IBResourceMgr::Instance())
        mgr->Release(object_);
}

} // namespace zr
