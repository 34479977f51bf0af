#pragma once
// Static index buffer: managed-pool buffer plus a system-memory shadow that takes every write;
// unlocking copies the shadow into the managed buffer. The handle deletes it; no manager.
#include "Display/BufferLock.h"
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>

namespace zr
{

class IBResource : public HandleRef<IBResource>, public QF::PoolObject
{
public:
    // format 102 selects 32-bit indices, anything else 16-bit.
    IBResource(unsigned indexCount, std::uint32_t format);
    IBResource(const IBResource&) = delete;
    IBResource& operator=(const IBResource&) = delete;
    ~IBResource() override;

    virtual plat::Result OnCreateDevice() { return plat::kOk; }
    virtual plat::Result OnLostDevice() { return plat::kOk; }
    virtual plat::Result OnResetDevice(); // creates both buffers
    virtual plat::Result OnDestroyDevice();

    void* Lock(unsigned first, int count, std::uint32_t flags);
    void Unlock();

    plat::IndexBuffer* GetHardwareBuffer() const { return hardware_; }
    plat::IndexBuffer* GetShadowBuffer() const { return shadow_; }
    plat::IndexBuffer* GetBuffer(bool softwareProcessing) const
    {
        return softwareProcessing ? shadow_ : hardware_;
    }
    unsigned GetIndexSize() const { return indexSize_; }
    plat::Format GetFormat() const { return format_; }
    unsigned GetIndexCount() const { return indexCount_; }
    int GetLockCount() const { return lock_.GetCount(); }

private:
    void ReleaseBuffers();

    plat::IndexBuffer* hardware_ = nullptr;
    plat::IndexBuffer* shadow_ = nullptr;
    unsigned indexSize_;
    plat::Format format_;
    unsigned indexCount_;
    BufferLock<plat::IndexBuffer> lock_;
};

class IBHandle final : public Handle<IBResource>
{
public:
    IBHandle() = default;
    IBHandle(unsigned indexCount, std::uint32_t format);
    IBHandle(const IBHandle& other) : Handle(other) {}
    IBHandle& operator=(const IBHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~IBHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override;
};

} // namespace zr
