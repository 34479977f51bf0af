#pragma once
// A cache of released fixed-size container nodes, one pool per node size. Released nodes are
// kept (newest first) and handed out again before the allocator is asked for more, so lists
// that grow and shrink every step settle into a steady state with no allocator traffic. The
// bookkeeping lives in separate cells so the cached nodes themselves are never written to.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <cstddef>
#include <new>

namespace QF
{

template <std::size_t N> class NodeMgr : public Singleton<NodeMgr<N>>
{
public:
    static constexpr std::size_t kNodeSize = N;

    NodeMgr() = default;
    NodeMgr(const NodeMgr&) = delete;
    NodeMgr& operator=(const NodeMgr&) = delete;

    ~NodeMgr() override
    {
        while (free_ != nullptr)
        {
            Cell* cell = free_;
            free_ = cell->next;
            MemFreeAligned(cell->node);
            MemFreeAligned(cell);
        }
        while (spare_ != nullptr)
        {
            Cell* cell = spare_;
            spare_ = cell->next;
            MemFreeAligned(cell);
        }
    }

    // Never null: a container must not be handed a null node, so exhaustion throws.
    void* Allocate()
    {
        if (free_ != nullptr)
        {
            Cell* cell = free_;
            free_ = cell->next;
            void* node = cell->node;
            cell->node = nullptr;
            cell->next = spare_;
            spare_ = cell;
            return node;
        }
        void* node = MemAllocAligned(N);
        if (node == nullptr)
            throw std::bad_alloc();
        return node;
    }

    void Free(void* node) noexcept
    {
        if (node == nullptr)
            return;
        Cell* cell = spare_;
        if (cell != nullptr)
        {
            spare_ = cell->next;
        }
        else
        {
            try
            {
                cell = static_cast<Cell*>(MemAllocAligned(sizeof(Cell)));
            }
            catch (const std::bad_alloc&)
            {
                cell = nullptr;
            }
            if (cell == nullptr)
            {
                // No room to remember it: give it back instead of losing it.
                MemFreeAligned(node);
                return;
            }
        }
        cell->node = node;
        cell->next = free_;
        free_ = cell;
    }

    std::size_t FreeCount() const { return Count(free_); }
    std::size_t SpareCount() const { return Count(spare_); }
    // The node the next Allocate hands out, or null when it has to ask the allocator.
    const void* NextFree() const { return free_ != nullptr ? free_->node : nullptr; }

private:
    struct Cell
    {
        void* node;
        Cell* next;
    };

    static std::size_t Count(const Cell* cell)
    {
        std::size_t n = 0;
        for (; cell != nullptr; cell = cell->next)
            ++n;
        return n;
    }

    Cell* spare_ = nullptr; // cells whose node went out again
    Cell* free_ = nullptr;  // cells holding a released node, most recent first
};

} // namespace QF
