#pragma once
// The standard-library allocator of the game's own lists and maps. Single nodes come from the
// NodeMgr pool of their real size (containers rebind the allocator to their node type, which
// on 64-bit is larger than on the 32-bit layout); every allocator object holds one reference
// on that pool, so a pool lives exactly as long as some container of its node size.
#include "Foundation/Memory.h"
#include "Foundation/NodeMgr.h"

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

namespace QF
{

template <typename T> class NodeAllocator
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using is_always_equal = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;

    NodeAllocator() noexcept { NodeMgr<sizeof(T)>::AddRef(); }
    NodeAllocator(const NodeAllocator&) noexcept { NodeMgr<sizeof(T)>::AddRef(); }
    template <typename U> NodeAllocator(const NodeAllocator<U>&) noexcept { NodeMgr<sizeof(T)>::AddRef(); }
    NodeAllocator& operator=(const NodeAllocator&) noexcept { return *this; }
    ~NodeAllocator() { NodeMgr<sizeof(T)>::Release(); }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= 16, "the program's allocator aligns to 16 bytes");
        if (n == 1)
        {
            NodeMgr<sizeof(T)>* pool = NodeMgr<sizeof(T)>::Instance();
            if (pool == nullptr)
                throw std::bad_alloc(); // the pool itself could not be made
            return static_cast<T*>(pool->Allocate());
        }
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        void* p = MemAllocAligned(n * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        NodeMgr<sizeof(T)>* pool = NodeMgr<sizeof(T)>::Instance();
        if (n == 1 && pool != nullptr)
            pool->Free(p);
        else
            MemFreeAligned(p);
    }

    template <typename U> bool operator==(const NodeAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const NodeAllocator<U>&) const noexcept { return false; }
};

} // namespace QF
