/*
 * Keeps everything but the root link in one byte vector: blocks lie end to end between a head and
 * a tail sentinel, and offset 0 serves as the null link. Allocate takes the best fit out of the
 * tree and puts back what a split leaves over; Release joins a block with its free neighbours and
 * inserts the result. A free block must leave the tree before its length changes, because it is
 * found again by its size.
 */
#include "FreeTreeOracle.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kBlockHead = 0;
constexpr int kBlockTail = 1;
constexpr int kBlockFree = 2;
constexpr int kBlockUsed = 3;
// One type byte and a four-byte payload size in front, and the four-byte total length at the end.
constexpr std::uint32_t kOverhead = 9;
constexpr std::uint32_t kSentinel = 12;
// Overhead 9 plus two four-byte links is 17, rounded up to a multiple of 4.
constexpr std::uint32_t kMinBlock = 20;
} // namespace

// For 1024 bytes the head takes 0 to 11, the tail starts at 1012, and one free block of 1000 bytes
// lies between.
FreeTreeOracle::FreeTreeOracle(unsigned size) : pool_(size & ~3u)
{
    const Offset tail = Offset(pool_.size()) - kSentinel;
    WriteBlock(0, kBlockHead, kSentinel);
    WriteBlock(kSentinel, kBlockFree, tail - kSentinel);
    WriteBlock(tail, kBlockTail, kSentinel);
    InsertFreeBlock(kSentinel);
}

std::uint32_t FreeTreeOracle::ReadU32(Offset at) const
{
    std::uint32_t value;
    std::memcpy(&value, pool_.data() + at, sizeof value);
    return value;
}

void FreeTreeOracle::WriteU32(Offset at, std::uint32_t value)
{
    std::memcpy(pool_.data() + at, &value, sizeof value);
}

FreeTreeOracle::Offset FreeTreeOracle::LoadLink(const unsigned char* link)
{
    Offset value;
    std::memcpy(&value, link, sizeof value);
    return value;
}

void FreeTreeOracle::StoreLink(unsigned char* link, Offset value)
{
    std::memcpy(link, &value, sizeof value);
}

void FreeTreeOracle::WriteBlock(Offset block, int type, std::uint32_t totalLength)
{
    pool_[block] = static_cast<unsigned char>(type);
    WriteU32(block + 1, totalLength - kOverhead);
    WriteU32(block + totalLength - 4, totalLength);
}

void FreeTreeOracle::InsertFreeBlock(Offset block)
{
    const std::int32_t size = PayloadAt(block);
    unsigned char* link = reinterpret_cast<unsigned char*>(&root_);
    // Walks from link to link, not node to node, so an empty tree and a free child slot end in the
    // same store. RemoveFreeBlock must turn the same way on equal sizes.
    for (Offset node = LoadLink(link); node != 0; node = LoadLink(link))
        link = LinkOf(node, size <= PayloadAt(node) ? 0 : 1);
    StoreLink(link, block);
    StoreLink(LinkOf(block, 0), 0);
    StoreLink(LinkOf(block, 1), 0);
}

void FreeTreeOracle::RemoveFreeBlock(Offset block)
{
    const std::int32_t size = PayloadAt(block);
    unsigned char* link = reinterpret_cast<unsigned char*>(&root_);
    for (Offset node = LoadLink(link); node != block; node = LoadLink(link))
        link = LinkOf(node, size <= PayloadAt(node) ? 0 : 1);
    const Offset smaller = ChildOf(block, 0);
    const Offset larger = ChildOf(block, 1);
    if (larger != 0)
    {
        // The larger subtree takes the node's place; everything smaller hangs below its
        // smallest element.
        StoreLink(link, larger);
        Offset node = larger;
        while (ChildOf(node, 0) != 0)
            node = ChildOf(node, 0);
        StoreLink(LinkOf(node, 0), smaller);
    }
    else
    {
        StoreLink(link, smaller);
    }
}

// A node that fits is noted and the search goes on among smaller ones: of payloads 23, 43 and 91,
// a need of 31 gets 43. The result is already out of the tree; 0 means none.
FreeTreeOracle::Offset FreeTreeOracle::FindBestFit(std::uint32_t totalLength)
{
    const std::int32_t needed = std::int32_t(totalLength - kOverhead);
    Offset best = 0;
    for (Offset node = root_; node != 0;)
    {
        const std::int32_t size = PayloadAt(node);
        if (size < needed)
        {
            node = ChildOf(node, 1);
        }
        else
        {
            best = node;
            if (size == needed)
                break;
            node = ChildOf(node, 0);
        }
    }
    if (best != 0)
        RemoveFreeBlock(best);
    return best;
}

std::optional<std::uint32_t> FreeTreeOracle::Allocate(std::size_t n)
{
    // Once freed, the payload must hold both links.
    n = std::max<std::size_t>(n, 8);
    // Also keeps the rounding below from overflowing on a huge request.
    if (n > pool_.size() - 2 * kSentinel - kOverhead)
        return std::nullopt;
    const std::uint32_t length = std::uint32_t((n + kOverhead + 3) & ~std::size_t(3));
    const Offset block = FindBestFit(length);
    if (block == 0)
        return std::nullopt;
    const std::uint32_t total = std::uint32_t(PayloadAt(block)) + kOverhead;
    // A remainder under 20 bytes could not stand as a free block, so it stays with the allocation:
    // a length of 40 splits a block of 60 but takes all of one of 56.
    if (total >= length + kMinBlock)
    {
        WriteBlock(block, kBlockUsed, length);
        WriteBlock(block + length, kBlockFree, total - length);
        InsertFreeBlock(block + length);
    }
    else
    {
        WriteBlock(block, kBlockUsed, total);
    }
    return block + 5;
}

void FreeTreeOracle::Release(std::uint32_t payloadOffset)
{
    const Offset block = payloadOffset - 5;
    // The left neighbour's total length sits just before this block. The sentinels give each block
    // two neighbours and are not of the free type, so merging stops at the pool's ends.
    const Offset left = block - ReadU32(block - 4);
    const Offset right = block + std::uint32_t(PayloadAt(block)) + kOverhead;
    Offset start = block;
    std::uint32_t total = std::uint32_t(PayloadAt(block)) + kOverhead;
    if (pool_[left] == kBlockFree)
    {
        RemoveFreeBlock(left);
        total += std::uint32_t(PayloadAt(left)) + kOverhead;
        start = left;
    }
    if (pool_[right] == kBlockFree)
    {
        RemoveFreeBlock(right);
        total += std::uint32_t(PayloadAt(right)) + kOverhead;
    }
    WriteBlock(start, kBlockFree, total);
    InsertFreeBlock(start);
}
