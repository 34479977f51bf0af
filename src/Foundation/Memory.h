#pragma once
// The game's own allocations go through the memory manager's pool (MemoryMgr.h); these are its
// entry points. The global operator new/delete stay the C++ runtime's, so third-party code never
// lands in the pool.
#include <cstddef>
#include <new>

namespace QF
{

// Requests the pool cannot serve (no MemoryMgr yet, GLIMRA_POOL=off, busy, too large, full) go to
// the C heap; releases of either kind come back through the same entry point. A release the pool
// did not hand out, or a second one, is logged on the memory channel and ignored, and releases
// after the pool is gone are ignored.

// Raw bytes, alignment 1 (character data). Null on failure.
void* MemAlloc(std::size_t size);
void MemFree(void* p);

// 16-byte aligned (typed objects). Throws std::bad_alloc on failure.
void* MemAllocAligned(std::size_t size);
void MemFreeAligned(void* p);

// Base of the game's objects that live in the pool.
struct PoolObject
{
    static void* operator new(std::size_t size) { return MemAllocAligned(size); }
    static void* operator new[](std::size_t size) { return MemAllocAligned(size); }
    static void operator delete(void* p) noexcept { MemFreeAligned(p); }
    static void operator delete[](void* p) noexcept { MemFreeAligned(p); }
};

} // namespace QF
