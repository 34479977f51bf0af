#pragma once
// Dynamic index buffer: one default-pool write-only buffer, released on device loss and made
// again (empty) on reset by IBResourceMgr.
#include "Display/BufferLock.h"
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>

namespace zr
{

class DynamicIBResource : public HandleRef<DynamicIBResource>, public QF::PoolObject
{
public:
    // format 102 selects 32-bit indices, anything else 16-bit.
    DynamicIBResource(unsigned indexCount, std::uint32_t format);
    DynamicIBResource(const DynamicIBResource&) = delete;
    DynamicIBResource& operator=(const DynamicIBResource&) = delete;
    ~DynamicIBResource() override;

    virtual plat::Result OnCreateDevice() { return plat::kOk; }
    virtual plat::Result OnLostDevice();
    virtual plat::Result OnResetDevice();
    virtual plat::Result OnDestroyDevice();

    // count -1: every index. Null on failure and for a range past the end.
    void* Lock(unsigned first, std::uint32_t flags, int count);
    void Unlock();

    plat::IndexBuffer* GetBuffer() const { return hardware_; }
    unsigned GetIndexSize() const { return indexSize_; }
    plat::Format GetFormat() const { return format_; }
    unsigned GetIndexCount() const { return indexCount_; }
    int GetLockCount() const { return lock_.GetCount(); }
    std::uint32_t GetLastLockFlags() const { return lock_.GetLastFlags(); }
    // How often the buffer was made (see DynamicVBResource::GetBuffersMade).
    unsigned GetBuffersMade() const { return buffersMade_; }

private:
    plat::IndexBuffer* hardware_ = nullptr;
    unsigned indexSize_;
    plat::Format format_;
    unsigned indexCount_;
    BufferLock<plat::IndexBuffer> lock_;
    unsigned buffersMade_ = 0;
};

class DynamicIBHandle final : public Handle<DynamicIBResource>
{
public:
    DynamicIBHandle() = default;
    DynamicIBHandle(const DynamicIBHandle& other) : Handle(other) {}
    DynamicIBHandle& operator=(const DynamicIBHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~DynamicIBHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // back to IBResourceMgr
};

} // namespace zr
