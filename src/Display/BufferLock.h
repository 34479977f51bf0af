#pragma once
// Helpers the buffer resources share.
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>

namespace zr
{

// The element range of a lock request: count -1 means every element. False for a range that
// is empty, negative or reaches past the end (so nothing is locked and nothing counted).
bool LockRange(unsigned first, int count, unsigned elementCount, unsigned* lockedCount);

// Copies every byte of `from` into `to`, locking `from` with `fromFlags` (read-only unless
// given) and `to` with `toFlags`. Both must be `bytes` long. False when either lock fails.
bool CopyBuffer(plat::VertexBuffer* from, plat::VertexBuffer* to, std::uint32_t toFlags, std::uint32_t bytes,
                std::uint32_t fromFlags = plat::kLockReadOnly);
bool CopyBuffer(plat::IndexBuffer* from, plat::IndexBuffer* to, std::uint32_t toFlags, std::uint32_t bytes,
                std::uint32_t fromFlags = plat::kLockReadOnly);

template <typename T> void ReleaseBuffer(T*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

} // namespace zr
