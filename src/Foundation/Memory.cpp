// The game's allocation entry points: from the pool while MemoryMgr exists and can serve the
// request, from the C heap otherwise. Releases find their way back by address.
#include "Foundation/Memory.h"

#include "Foundation/MemoryMgr.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace QF
{
namespace
{

// Aligned blocks carry, in the byte just before the aligned address, the distance back to the
// raw block (1..16). The C heap's blocks are 16-aligned, so theirs is always 16.
constexpr std::size_t kAlignment = 16;

void* HeapAlloc(std::size_t n)
{
    void* p = std::malloc(n);
    if (p != nullptr)
        MemoryMgr::NoteHeapBlock(reinterpret_cast<std::uintptr_t>(p));
    return p;
}

void* RawAlloc(std::size_t n)
{
    if (MemoryMgr* mgr = MemoryMgr::Instance())
    {
        if (void* p = mgr->Allocate(n))
            return p;
    }
    return HeapAlloc(n);
}

} // namespace

void* MemAlloc(std::size_t size)
{
    return RawAlloc(std::max<std::size_t>(size, 8));
}

void MemFree(void* p)
{
    if (p == nullptr)
        return;
    MemoryMgr* mgr = MemoryMgr::Instance();
    if (mgr != nullptr && mgr->Deallocate(p))
        return;
    if (MemoryMgr::IsInRetiredPool(p))
        return;
    std::free(p);
}

void* MemAllocAligned(std::size_t size)
{
    if (size > std::numeric_limits<std::size_t>::max() - kAlignment)
        throw std::bad_alloc();
    auto* raw = static_cast<unsigned char*>(RawAlloc(size + kAlignment));
    if (raw == nullptr)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::size_t shift = kAlignment - at % kAlignment; // 1..16, never 0
    unsigned char* aligned = raw + shift;
    aligned[-1] = static_cast<unsigned char>(shift);
    return aligned;
}

void MemFreeAligned(void* p)
{
    if (p == nullptr)
        return;
    auto* aligned = static_cast<unsigned char*>(p);
    MemoryMgr* mgr = MemoryMgr::Instance();
    if (mgr != nullptr && mgr->Contains(aligned))
    {
        // Inside the pool the shift byte is readable unless p is the pool's very first byte.
        const std::size_t shift = aligned != mgr->GetPoolBase() ? aligned[-1] : 0;
        unsigned char* raw = aligned - shift;
        if (shift == 0 || shift > kAlignment || !mgr->Contains(raw))
            MemoryMgr::LogRejectedRelease(p);
        else
            mgr->Deallocate(raw);
        return;
    }
    if (MemoryMgr::IsInRetiredPool(p))
        return;
    if (aligned[-1] != kAlignment)
    {
        MemoryMgr::LogRejectedRelease(p);
        return;
    }
    std::free(aligned - kAlignment);
}

} // namespace QF
