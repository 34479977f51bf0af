/*
 * Validates element ranges for buffer locks and copies bytes between two buffers of the same kind.
 * Both CopyBuffer overloads go through one template, which holds both locks during the copy and
 * leaves neither open on return.
 */
#include "Display/BufferLock.h"

#include <cstring>

namespace zr
{

bool LockRange(unsigned first, int count, unsigned elementCount, unsigned* lockedCount)
{
    unsigned n;
    if (count == -1)
        n = elementCount;
    else if (count <= 0)
        return false; // a zero-size lock would mean "the whole buffer" to the device
    else
        n = static_cast<unsigned>(count);
    // Testing first before subtracting keeps the unsigned difference from wrapping. With 10
    // elements, first 8 and count 3, 3 exceeds the 2 left and is refused. A count of -1 passes
    // only with first 0.
    if (n == 0 || first > elementCount || n > elementCount - first)
        return false;
    *lockedCount = n;
    return true;
}

namespace
{

template <typename B>
bool Copy(B* from, B* to, std::uint32_t toFlags, std::uint32_t bytes, std::uint32_t fromFlags,
          std::uint32_t offset)
{
    if (from == nullptr || to == nullptr || bytes == 0)
        return false;
    void* source = nullptr;
    if (plat::Failed(from->Lock(offset, bytes, &source, fromFlags)))
        return false;
    void* target = nullptr;
    if (plat::Failed(to->Lock(offset, bytes, &target, toFlags)))
    {
        // The source is already locked here and must not stay so.
        from->Unlock();
        return false;
    }
    std::memcpy(target, source, bytes);
    to->Unlock();
    from->Unlock();
    return true;
}

} // namespace

bool CopyBuffer(plat::VertexBuffer* from, plat::VertexBuffer* to, std::uint32_t toFlags, std::uint32_t bytes,
                std::uint32_t fromFlags, std::uint32_t offset)
{
    return Copy(from, to, toFlags, bytes, fromFlags, offset);
}

bool CopyBuffer(plat::IndexBuffer* from, plat::IndexBuffer* to, std::uint32_t toFlags, std::uint32_t bytes,
                std::uint32_t fromFlags, std::uint32_t offset)
{
    return Copy(from, to, toFlags, bytes, fromFlags, offset);
}

} // namespace zr
