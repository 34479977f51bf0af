// Until the pool exists, the entry points serve from the C heap.
#include "Foundation/Memory.h"

#include <cstdlib>

namespace QF
{

void* MemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void MemFree(void* p) { std::free(p); }

void* MemAllocAligned(std::size_t size)
{
    void* p = std::aligned_alloc(16, ((size ? size : 1) + 15) & ~std::size_t(15));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void MemFreeAligned(void* p) { std::free(p); }

} // namespace QF
