#pragma once
// Static vertex buffer: a managed-pool buffer that survives device resets, with a system-memory
// shadow for software vertex processing. Every write goes to the shadow; unlocking copies the
// whole shadow into the managed buffer. No manager lists these: the handle deletes them.
#include "Display/BufferLock.h"
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>

namespace zr
{

class VBResource : public HandleRef<VBResource>, public QF::PoolObject
{
public:
    VBResource() = default;
    VBResource(const VBResource&) = delete;
    VBResource& operator=(const VBResource&) = delete;
    ~VBResource() override; // flushes a pending lock first

    plat::Result Create(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points);

    // A pointer into the shadow at element `first`, `count` elements (-1: all); null on failure
    // and for a range past the end.
    void* Lock(unsigned first, int count, std::uint32_t flags);
    void Unlock();

    plat::VertexBuffer* GetHardwareBuffer() const { return hardware_; }
    plat::VertexBuffer* GetShadowBuffer() const { return shadow_; }
    // The buffer to bind as a stream: the shadow under software vertex processing.
    plat::VertexBuffer* GetBuffer(bool softwareProcessing) const
    {
        return softwareProcessing ? shadow_ : hardware_;
    }
    unsigned GetVertexCount() const { return vertexCount_; }
    unsigned GetStride() const { return stride_; }
    std::uint32_t GetFVF() const { return fvf_; }
    bool IsPoints() const { return points_; }
    int GetLockCount() const { return lock_.GetCount(); }

private:
    void ReleaseBuffers();

    plat::VertexBuffer* hardware_ = nullptr;
    plat::VertexBuffer* shadow_ = nullptr;
    unsigned vertexCount_ = 0;
    unsigned stride_ = 0;
    std::uint32_t fvf_ = 0;
    bool points_ = false;
    BufferLock<plat::VertexBuffer> lock_;
};

class VBHandle final : public Handle<VBResource>
{
public:
    VBHandle() = default;
    // Makes a static vertex buffer; stays empty (and logs) when that fails.
    VBHandle(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points);
    VBHandle(const VBHandle& other) : Handle(other) {}
    VBHandle& operator=(const VBHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~VBHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override;
};

} // namespace zr
