#pragma once
// The pool's placement as its first free structure made it: a size-ordered binary tree inside
// the free payloads (equal sizes to the smaller side), best fit by one walk down. Saved memory
// reports and tests rely on the offsets it chose, so the pool's faster structures are replayed
// against it request by request. Same block layout, split and merge as the pool; none of its
// checks, statistics or locking.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class FreeTreeOracle
{
public:
    explicit FreeTreeOracle(unsigned size);

    // The payload's offset from the pool base, or nothing when no free block is large enough.
    std::optional<std::uint32_t> Allocate(std::size_t n);
    // Takes only payload offsets that Allocate gave and that are still in use.
    void Release(std::uint32_t payloadOffset);

private:
    using Offset = std::uint32_t;

    std::uint32_t ReadU32(Offset at) const;
    void WriteU32(Offset at, std::uint32_t value);
    std::int32_t PayloadAt(Offset block) const { return std::int32_t(ReadU32(block + 1)); }
    // Links sit unaligned inside payloads (root_ is the link above the root).
    unsigned char* LinkOf(Offset node, int which) { return pool_.data() + node + 5 + 4 * which; }
    Offset ChildOf(Offset node, int which) const { return ReadU32(node + 5 + 4 * which); }
    static Offset LoadLink(const unsigned char* link);
    static void StoreLink(unsigned char* link, Offset value);

    void WriteBlock(Offset block, int type, std::uint32_t totalLength);
    void InsertFreeBlock(Offset block);
    void RemoveFreeBlock(Offset block);
    Offset FindBestFit(std::uint32_t totalLength);

    std::vector<unsigned char> pool_;
    Offset root_ = 0;
};
