#pragma once
// The pool's free blocks by size, kept inside their own payloads so that the pool needs no memory
// besides itself. Which block serves a request is a fixed rule, on which saved memory reports and
// tests rely: the oldest free block of exactly the size asked for, otherwise the newest free block
// of the smallest larger size. A block's age counts from when it went into the index: a released
// block, a split remainder and a merged block are all the newest of their size.
//
// Each size has its own list, oldest first, linked both ways through the payloads. Small sizes
// index their lists directly (first and last block), with a bitmap of the lists that hold blocks;
// the larger sizes hang their lists in a balanced tree ordered by size, one node per size: the
// list's oldest block, whose link back is closed into a ring to reach the newest. Requests and
// releases cost a bit search or a walk down a tree of height O(log sizes), however the pool is
// used.
//
// The index reads a block's payload size from its header (int32 at +1) and writes its links from
// the payload's start (+5), byte-wise: they sit unaligned. Links are 32-bit offsets from the pool
// base; 0 is none (offset 0 is the Head sentinel, never free).
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class FreeBlockIndex
{
public:
    using Offset = std::uint32_t;

    static constexpr unsigned kSizeOffset = 1;
    static constexpr unsigned kPayloadOffset = 5;
    // Payloads of blocks up to this length (header and footer included) have a list of their own.
    static constexpr unsigned kSmallMaxLength = 4096;

    // Forgets every block: the index is empty and reads the given pool from now on.
    void Reset(unsigned char* pool);
    // Adds a free block as the newest of its size, given as its header holds it (at least 11
    // bytes: a block of 20).
    void Insert(Offset block, std::int32_t payload);
    // Takes out a block that is in the index.
    void Remove(Offset block);
    // Takes out and returns the block the rule picks for this payload size, or 0 when none is
    // large enough.
    Offset Take(std::int32_t payload);

    // Every list is well formed and holds blocks of its size, the bitmap matches the lists, the
    // tree is in size order and balanced, and the index holds each of the given free blocks
    // (address order) exactly once. Fills what and at for the first problem.
    bool Check(const std::vector<Offset>& freeBlocks, const char** what, Offset* at) const;

private:
    static constexpr unsigned kMinLength = 20;
    static constexpr unsigned kSmallLists = (kSmallMaxLength - kMinLength) / 4 + 1;
    static constexpr unsigned kBitmapWords = (kSmallLists + 63) / 64;
    static_assert(kBitmapWords <= 64, "one summary word covers the bitmap");
    // The tree never grows taller than this: an AVL tree of height 64 would need more nodes than
    // a 32-bit pool can hold.
    static constexpr int kMaxDepth = 64;

    // Payload fields: every block has its list links; a tree node adds its children and its
    // height (non-zero only in a node).
    enum Field
    {
        kNewer = 0,
        kOlder = 4,
        kSmaller = 8,
        kLarger = 12,
        kHeight = 16,
    };
    static_assert(kSmallMaxLength - 9 >= kHeight + 4, "a tree node's fields fit its payload");

    unsigned char* FieldOf(Offset block, Field field) const
    {
        return pool_ + block + kPayloadOffset + unsigned(field);
    }
    Offset Get(Offset block, Field field) const { return Load(FieldOf(block, field)); }
    void Set(Offset block, Field field, Offset value) { Store(FieldOf(block, field), value); }
    static Offset Load(const unsigned char* link);
    static void Store(unsigned char* link, Offset value);
    std::int32_t PayloadAt(Offset block) const;
    static unsigned SmallList(std::int32_t payload) { return (unsigned(payload) + 9 - kMinLength) / 4; }
    static bool IsSmall(std::int32_t payload) { return unsigned(payload) + 9 <= kSmallMaxLength; }

    // The small lists: open at both ends.
    void AppendSmall(unsigned list, Offset block);
    void UnlinkSmall(unsigned list, Offset block);
    // The rings of the tree's sizes: head is the link that holds the oldest block.
    void AppendRing(Offset& head, Offset block);
    void UnlinkRing(Offset& head, Offset block);
    // The first list at or above this one that holds blocks, or kSmallLists.
    unsigned FirstListFrom(unsigned list) const;
    void MarkList(unsigned list, bool filled);

    // The size tree.
    unsigned char* RootLink() { return reinterpret_cast<unsigned char*>(&root_); }
    unsigned HeightOf(Offset node) const { return node != 0 ? Get(node, kHeight) : 0; }
    void FixHeight(Offset node);
    // The child on that side rises into the node's place; the node becomes its other child.
    Offset Rotate(Offset node, Field side);
    Offset Rebalance(Offset node);
    void RebalancePath(unsigned char* const* path, int depth);
    Offset LowerBound(std::int32_t payload) const;
    Offset TakeLarge(std::int32_t payload);
    // The link that holds the node of this size (it may hold 0), and the links above it.
    unsigned char* FindLink(std::int32_t payload, unsigned char** path, int* depth);
    void InsertLarge(Offset block, std::int32_t payload);
    void RemoveLarge(Offset block);
    void EraseNode(Offset node);

    // Walks a list from its oldest block to its newest (0 for a small list, the oldest for a ring).
    bool CheckList(Offset head, Offset newest, std::int32_t payload, const std::vector<Offset>& freeBlocks,
                   std::vector<bool>& seen, std::size_t& count, const char** what, Offset* at) const;

    unsigned char* pool_ = nullptr;
    Offset root_ = 0;
    std::uint64_t summary_ = 0; // bit w: bitmap word w is not zero
    std::uint64_t bitmap_[kBitmapWords] = {};
    Offset oldest_[kSmallLists] = {};
    Offset newest_[kSmallLists] = {};
};

// The small lists' paths are inline: the pool takes one on nearly every request and release.
inline FreeBlockIndex::Offset FreeBlockIndex::Load(const unsigned char* link)
{
    Offset value;
    std::memcpy(&value, link, sizeof value);
    return value;
}

inline void FreeBlockIndex::Store(unsigned char* link, Offset value)
{
    std::memcpy(link, &value, sizeof value);
}

inline std::int32_t FreeBlockIndex::PayloadAt(Offset block) const
{
    std::int32_t size;
    std::memcpy(&size, pool_ + block + kSizeOffset, sizeof size);
    return size;
}

// The ends of a small list are known from oldest_ and newest_, so the oldest block's link back and
// the newest's link forward are never read and go stale: taking either end touches no other
// block.
inline void FreeBlockIndex::AppendSmall(unsigned list, Offset block)
{
    const Offset newest = newest_[list];
    Set(block, kOlder, newest);
    if (newest != 0)
    {
        Set(newest, kNewer, block);
    }
    else
    {
        oldest_[list] = block;
        MarkList(list, true);
    }
    newest_[list] = block;
}

inline void FreeBlockIndex::UnlinkSmall(unsigned list, Offset block)
{
    const bool oldest = block == oldest_[list];
    const bool newest = block == newest_[list];
    if (oldest && newest)
    {
        oldest_[list] = 0;
        newest_[list] = 0;
        MarkList(list, false);
        return;
    }
    if (oldest)
    {
        oldest_[list] = Get(block, kNewer);
        return;
    }
    if (newest)
    {
        newest_[list] = Get(block, kOlder);
        return;
    }
    const Offset newer = Get(block, kNewer);
    const Offset older = Get(block, kOlder);
    Set(older, kNewer, newer);
    Set(newer, kOlder, older);
}

inline unsigned FreeBlockIndex::FirstListFrom(unsigned list) const
{
    unsigned word = list / 64;
    const std::uint64_t here = bitmap_[word] & (~std::uint64_t(0) << (list % 64));
    if (here != 0)
        return word * 64 + unsigned(std::countr_zero(here));
    const std::uint64_t above = word + 1 < 64 ? summary_ & (~std::uint64_t(0) << (word + 1)) : 0;
    if (above == 0)
        return kSmallLists;
    word = unsigned(std::countr_zero(above));
    return word * 64 + unsigned(std::countr_zero(bitmap_[word]));
}

inline void FreeBlockIndex::MarkList(unsigned list, bool filled)
{
    const unsigned word = list / 64;
    const std::uint64_t bit = std::uint64_t(1) << (list % 64);
    if (filled)
    {
        bitmap_[word] |= bit;
        summary_ |= std::uint64_t(1) << word;
    }
    else
    {
        bitmap_[word] &= ~bit;
        if (bitmap_[word] == 0)
            summary_ &= ~(std::uint64_t(1) << word);
    }
}

inline void FreeBlockIndex::Insert(Offset block, std::int32_t payload)
{
    if (!IsSmall(payload))
    {
        InsertLarge(block, payload);
        return;
    }
    AppendSmall(SmallList(payload), block);
}

inline void FreeBlockIndex::Remove(Offset block)
{
    const std::int32_t payload = PayloadAt(block);
    if (!IsSmall(payload))
    {
        RemoveLarge(block);
        return;
    }
    UnlinkSmall(SmallList(payload), block);
}

inline FreeBlockIndex::Offset FreeBlockIndex::Take(std::int32_t payload)
{
    if (IsSmall(payload))
    {
        const unsigned wanted = SmallList(payload);
        const unsigned list = FirstListFrom(wanted);
        if (list < kSmallLists)
        {
            const Offset block = list == wanted ? oldest_[list] : newest_[list];
            UnlinkSmall(list, block);
            return block;
        }
    }
    return TakeLarge(payload);
}
