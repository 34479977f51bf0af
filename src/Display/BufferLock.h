#pragma once
// Helpers the buffer resources share.
#include "Platform/Graphics/GraphicsResources.h"

#include <algorithm>
#include <cstdint>

namespace zr
{

// The element range of a lock request: count -1 means every element. False for a range that
// is empty, negative or reaches past the end (so nothing is locked and nothing counted).
bool LockRange(unsigned first, int count, unsigned elementCount, unsigned* lockedCount);

// Copies `bytes` bytes from `offset` of `from` into the same place of `to`, locking `from` with
// `fromFlags` (read-only unless given) and `to` with `toFlags`. Both must reach that far. False
// when either lock fails.
bool CopyBuffer(plat::VertexBuffer* from, plat::VertexBuffer* to, std::uint32_t toFlags, std::uint32_t bytes,
                std::uint32_t fromFlags = plat::kLockReadOnly, std::uint32_t offset = 0);
bool CopyBuffer(plat::IndexBuffer* from, plat::IndexBuffer* to, std::uint32_t toFlags, std::uint32_t bytes,
                std::uint32_t fromFlags = plat::kLockReadOnly, std::uint32_t offset = 0);

template <typename T> void ReleaseBuffer(T*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

// The open locks of one buffer resource. The resource picks the buffer that takes the writes (its
// shadow, its software copy or the hardware buffer itself); an unlock may then mirror that buffer
// into another, as the shadowed buffers copy their shadow into the hardware buffer.
template <typename B> class BufferLock
{
public:
    // `count` elements (-1: all) of `elementSize` bytes from element `first`. Null for a range
    // outside the buffer, without a target, or when the device refuses; only a granted lock is
    // counted. The flags of a request in range are kept even when it fails.
    void* Lock(B* target, unsigned first, int count, unsigned elementCount, unsigned elementSize,
               std::uint32_t flags)
    {
        unsigned n = 0;
        if (!LockRange(first, count, elementCount, &n))
            return nullptr;
        lastFlags_ = flags;
        if (target == nullptr)
            return nullptr;
        void* data = nullptr;
        if (plat::Failed(target->Lock(first * elementSize, n * elementSize, &data, flags)))
            return nullptr;
        const std::uint32_t begin = first * elementSize, end = begin + n * elementSize;
        lockedBegin_ = count_ == 0 ? begin : std::min(lockedBegin_, begin);
        lockedEnd_ = count_ == 0 ? end : std::max(lockedEnd_, end);
        ++count_;
        return data;
    }

    // Closes one lock of `target`, then copies its first `bytes` into `mirror` (locked with
    // `mirrorFlags`) when there is one. Nothing when no lock is open.
    void Unlock(B* target, B* mirror = nullptr, std::uint32_t mirrorFlags = 0, std::uint32_t bytes = 0)
    {
        if (count_ == 0 || target == nullptr)
            return;
        target->Unlock();
        --count_;
        if (mirror != nullptr)
            CopyBuffer(target, mirror, mirrorFlags, bytes);
    }
    // The same, copying only what the open locks were granted.
    void UnlockMirroringLocked(B* target, B* mirror, std::uint32_t mirrorFlags)
    {
        if (count_ == 0 || target == nullptr)
            return;
        target->Unlock();
        --count_;
        if (mirror != nullptr)
            CopyBuffer(target, mirror, mirrorFlags, lockedEnd_ - lockedBegin_, plat::kLockReadOnly,
                       lockedBegin_);
    }

    // The buffers went: their locks went with them.
    void Forget() { count_ = 0; }

    int GetCount() const { return count_; }
    std::uint32_t GetLastFlags() const { return lastFlags_; }

private:
    int count_ = 0;
    std::uint32_t lastFlags_ = 0;
    std::uint32_t lockedBegin_ = 0, lockedEnd_ = 0; // the bytes the open locks were granted
};

} // namespace zr
