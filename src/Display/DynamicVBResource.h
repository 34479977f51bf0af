#pragma once
// Dynamic vertex buffer for geometry rewritten every frame: a default-pool write-only buffer,
// released on device loss and made again (empty) on reset by VBResourceMgr, plus a
// system-memory copy for software vertex processing. Once a software-processed technique has
// asked for the copy, writes go to it and every unlock mirrors what it locked into the hardware
// buffer.
// Point-sprite buffers only ever use the copy.
#include "Display/BufferLock.h"
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>

namespace zr
{

class DynamicVBResource : public HandleRef<DynamicVBResource>, public QF::PoolObject
{
public:
    DynamicVBResource(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points);
    DynamicVBResource(const DynamicVBResource&) = delete;
    DynamicVBResource& operator=(const DynamicVBResource&) = delete;
    ~DynamicVBResource() override;

    virtual plat::Result OnCreateDevice() { return plat::kOk; }
    virtual plat::Result OnLostDevice();
    virtual plat::Result OnResetDevice(); // (re)creates both buffers
    virtual plat::Result OnDestroyDevice();

    // count -1: every vertex. Null on failure and for a range past the end.
    void* Lock(unsigned first, std::uint32_t flags, int count);
    void Unlock();
    plat::VertexBuffer* GetBuffer(bool softwareProcessing);

    plat::VertexBuffer* GetHardwareBuffer() const { return hardware_; }
    plat::VertexBuffer* GetSoftwareBuffer() const { return software_; }
    unsigned GetVertexCount() const { return vertexCount_; }
    unsigned GetStride() const { return stride_; }
    std::uint32_t GetFVF() const { return fvf_; }
    bool IsPoints() const { return points_; }
    bool IsSoftwareCopyCurrent() const { return softwareCurrent_; }
    int GetLockCount() const { return lock_.GetCount(); }
    std::uint32_t GetLastLockFlags() const { return lock_.GetLastFlags(); }
    // How often the buffers were made: what was written before the last time is gone, so a
    // writer that keeps what it wrote across frames writes it again when this moves.
    unsigned GetBuffersMade() const { return buffersMade_; }

private:
    void ReleaseBuffers();

    plat::VertexBuffer* hardware_ = nullptr;
    plat::VertexBuffer* software_ = nullptr;
    unsigned vertexCount_;
    unsigned stride_;
    std::uint32_t fvf_;
    BufferLock<plat::VertexBuffer> lock_;
    bool points_;
    bool softwareCurrent_ = false;
    unsigned buffersMade_ = 0;
};

class DynamicVBHandle final : public Handle<DynamicVBResource>
{
public:
    DynamicVBHandle() = default;
    DynamicVBHandle(const DynamicVBHandle& other) : Handle(other) {}
    DynamicVBHandle& operator=(const DynamicVBHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~DynamicVBHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // back to VBResourceMgr
};

} // namespace zr
