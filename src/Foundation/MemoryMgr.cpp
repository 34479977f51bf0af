/*
 * Carves one malloc'd pool into blocks laid end to end between a Head and a Tail sentinel, and
 * serves allocations from the free ones. Each block states its length at both ends, so a release
 * reaches both neighbours and merges with free ones without a search. Allocate and Deallocate
 * change the free list, block headers and counters together under one mutex; CheckIntegrity
 * compares them with a fresh walk. A null from Allocate sends Memory.cpp to the C heap. The
 * destroyed pool's address range is remembered so that late releases into it are recognised.
 */
#include "Foundation/MemoryMgr.h"

#include "Foundation/Log.h"
#include "Platform/System/Environment.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

namespace
{

// Payload sizes are signed 32-bit: a pool above this could not describe its own free block.
constexpr unsigned kMaxPoolSize = 0x7FFFFFF0u;
// Head + smallest free block + Tail + the free-block links.
constexpr unsigned kMinPoolSize = 12 + 9 + 12 + 8;

// The address range of the last pool that was released; late releases into it are ignored.
std::atomic<std::uintptr_t> g_retiredBegin{0};
std::atomic<std::uintptr_t> g_retiredEnd{0};

// Leaves the empty range 0..0, which no address falls into.
void ForgetRetiredPool()
{
    g_retiredBegin.store(0);
    g_retiredEnd.store(0);
}

// Holds the busy count raised for a scope (the caller holds the lock).
struct BusyGuard
{
    explicit BusyGuard(int& busy) : busy_(busy) { ++busy_; }
    ~BusyGuard() { --busy_; }
    int& busy_;
};

} // namespace

MemoryMgr::MemoryMgr(unsigned size)
{
    std::string pool = plat::GetEnv("GLIMRA_POOL");
    std::transform(pool.begin(), pool.end(), pool.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // "off" in any letter case only makes Allocate refuse; the pool itself is still set up.
    enabled_ = pool != "off";

    // Rounding down to a multiple of 4 keeps the tail, and so every block boundary, on a 4-byte
    // offset. With the minimum of 41, the smallest pool accepted is therefore 44 bytes.
    size = std::min(size, kMaxPoolSize) & ~3u;
    if (size < kMinPoolSize)
        return;
    pool_ = static_cast<unsigned char*>(std::malloc(size));
    if (pool_ == nullptr)
        return;
    poolSize_ = size;

    const auto begin = reinterpret_cast<std::uintptr_t>(pool_);
    // The new pool overlaps the retired range, so an address in there no longer proves a late
    // release.
    if (begin < g_retiredEnd.load() && g_retiredBegin.load() < begin + size)
        ForgetRetiredPool();

    // A pool of 1000 bytes gets its head at 0, one free block of 976 bytes at 12 and its tail at
    // 988. The byte counters leave out the 9 bytes of overhead per block, so freeBytes_ starts at
    // 967.
    head_ = 0;
    tail_ = size - kSentinelLength;
    WriteBlock(head_, kBlockHead, kSentinelLength);
    WriteBlock(kSentinelLength, kBlockFree, size - 2 * kSentinelLength);
    WriteBlock(tail_, kBlockTail, kSentinelLength);
    free_.Reset(pool_);
    free_.Insert(kSentinelLength, PayloadAt(kSentinelLength));
    freeBlocks_ = 1;
    freeBytes_ = size - 2 * kSentinelLength - kBlockOverhead;
}

MemoryMgr::~MemoryMgr()
{
    {
        QF::SpinMutexLock lock(mutex_);
        // Never lowered again: an Allocate that gets the lock after this returns null.
        ++busy_;
    }
    if (pool_ != nullptr)
    {
        // Retire the range before the memory goes, so that a release racing the shutdown is
        // ignored rather than handed to the C heap.
        g_retiredBegin.store(reinterpret_cast<std::uintptr_t>(pool_));
        g_retiredEnd.store(reinterpret_cast<std::uintptr_t>(pool_) + poolSize_);
        std::free(pool_);
        pool_ = nullptr;
    }
}

// Copies the bytes, so the offset needs no alignment.
std::uint32_t MemoryMgr::ReadU32(Offset at) const
{
    std::uint32_t value;
    std::memcpy(&value, pool_ + at, sizeof value);
    return value;
}

void MemoryMgr::WriteU32(Offset at, std::uint32_t value)
{
    std::memcpy(pool_ + at, &value, sizeof value);
}

// Writes the type and payload length at the front and the total length into the last four bytes,
// where the block to the right finds it. The payload between them is left alone, and neither the
// free list nor the counters are updated; callers do that.
void MemoryMgr::WriteBlock(Offset block, int type, std::uint32_t totalLength)
{
    pool_[block] = static_cast<unsigned char>(type);
    WriteU32(block + kSizeOffset, totalLength - kBlockOverhead);
    WriteU32(block + totalLength - 4, totalLength);
}

void* MemoryMgr::Allocate(std::size_t n)
{
    if (pool_ == nullptr || !enabled_)
        return nullptr;
    n = std::max<std::size_t>(n, 8);
    // Larger than the pool's one free block could ever be: also keeps the length arithmetic
    // below inside 32 bits.
    if (n > poolSize_ - 2 * kSentinelLength - kBlockOverhead)
        return nullptr;
    // Room for the overhead, rounded up to a multiple of 4: a request of 100 becomes 109, then a
    // length of 112 with a payload of 103.
    const std::uint32_t length = std::uint32_t((n + kBlockOverhead + 3) & ~std::size_t(3));

    QF::SpinMutexLock lock(mutex_);
    if (busy_ > 0)
        return nullptr;
    // Offset 0 can mean "nothing fits" because the head sentinel sits there and is never in the
    // free list.
    const Offset block = free_.Take(std::int32_t(length - kBlockOverhead));
    if (block == 0)
        return nullptr;

    const std::uint32_t total = std::uint32_t(PayloadAt(block)) + kBlockOverhead;
    freeBytes_ -= total - kBlockOverhead;
    // Split only if the rest can stand as a block of its own. Taking 112 from a free block of 976
    // leaves one of 864: freeBytes_ goes from 967 to 855, and freeBlocks_ stays as it is because
    // the rest replaces the block taken. A rest of 16 is too short, so the caller gets all 128
    // bytes and one free block disappears.
    if (total >= length + kMinBlockLength)
    {
        WriteBlock(block, kBlockUsed, length);
        WriteBlock(block + length, kBlockFree, total - length);
        free_.Insert(block + length, std::int32_t(total - length - kBlockOverhead));
        freeBytes_ += total - length - kBlockOverhead;
        usedBytes_ += length - kBlockOverhead;
    }
    else
    {
        WriteBlock(block, kBlockUsed, total);
        --freeBlocks_;
        usedBytes_ += total - kBlockOverhead;
    }
    ++usedBlocks_;
    return pool_ + block + kPayloadOffset;
}

// Tests the address range only; it says nothing about whether p starts a block or is in use.
bool MemoryMgr::Contains(const void* p) const
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    return pool_ != nullptr && bytes >= pool_ && bytes < pool_ + poolSize_;
}

// Decides from the pool's bytes alone whether a block may be released; the caller holds the lock.
// The order matters: each length is checked against the pool before it is used to find the next
// thing to read.
bool MemoryMgr::IsReleasable(Offset block) const
{
    // A block in use between the sentinels, whose header, footer and neighbours agree.
    if (block < kSentinelLength || block % 4 != 0 || block + kMinBlockLength > tail_)
        return false;
    if (TypeAt(block) != kBlockUsed)
        return false;
    const std::int32_t size = PayloadAt(block);
    // The signed comparison rejects negative sizes, and the 64-bit sum cannot wrap past the tail
    // check.
    if (size < std::int32_t(kMinBlockLength - kBlockOverhead) || (size + kBlockOverhead) % 4 != 0 ||
        std::uint64_t(block) + std::uint32_t(size) + kBlockOverhead > tail_)
        return false;
    const Offset right = block + std::uint32_t(size) + kBlockOverhead;
    if (ReadU32(right - 4) != std::uint32_t(size) + kBlockOverhead)
        return false;

    // The four bytes before this block are the left neighbour's footer. A value greater than the
    // block's own offset would put that neighbour before the pool.
    const std::uint32_t leftLength = ReadU32(block - 4);
    if (leftLength < kSentinelLength || leftLength % 4 != 0 || leftLength > block)
        return false;
    const Offset left = block - leftLength;
    if (std::uint32_t(PayloadAt(left)) + kBlockOverhead != leftLength)
        return false;
    const int leftType = TypeAt(left);
    // The head type must appear at the head's offset and nowhere else; the tail can never be a
    // left neighbour.
    if ((left == head_) != (leftType == kBlockHead) || leftType == kBlockTail)
        return false;

    const int rightType = TypeAt(right);
    if ((right == tail_) != (rightType == kBlockTail) || rightType == kBlockHead)
        return false;
    if (rightType == kBlockFree)
    {
        // Deallocate adds a free right neighbour's length to the merged block, so that length must
        // stay within the tail.
        const std::int32_t rightSize = PayloadAt(right);
        if (rightSize < std::int32_t(kMinBlockLength - kBlockOverhead) ||
            std::uint64_t(right) + std::uint32_t(rightSize) + kBlockOverhead > tail_)
            return false;
    }
    return true;
}

// Returns false only for addresses outside the pool. A rejected release still returns true,
// because the caller would otherwise pass a pool address to the C heap. The busy count does not
// stop releases.
bool MemoryMgr::Deallocate(void* p)
{
    if (!Contains(p))
        return false;
    bool released = false;
    {
        QF::SpinMutexLock lock(mutex_);
        const std::size_t at = static_cast<unsigned char*>(p) - pool_;
        // An address too close to the pool's start has no room for a header before it; the test
        // keeps the subtraction from wrapping.
        const Offset block = at >= kPayloadOffset ? Offset(at - kPayloadOffset) : 0;
        if (at >= kPayloadOffset && IsReleasable(block))
        {
            const std::int32_t size = PayloadAt(block);
            const Offset left = block - ReadU32(block - 4);
            const Offset right = block + std::uint32_t(size) + kBlockOverhead;
            --usedBlocks_;
            usedBytes_ -= std::uint32_t(size);
            // Its header may end up inside a merged free block: it must never pass for a block
            // in use again (a second release of the same pointer).
            pool_[block] = kBlockFree;

            Offset start = block;
            std::uint32_t total = std::uint32_t(size) + kBlockOverhead;
            // Merging both sides keeps free blocks from ever lying side by side, so one neighbour
            // each way is enough. Releasing 112 bytes between free blocks of 40 and 60 gives one
            // of 212: freeBytes_ goes from 31 + 51 to 203, and freeBlocks_ drops by one. Each
            // neighbour leaves the free list and the counters before WriteBlock replaces the
            // lengths they are based on.
            if (TypeAt(left) == kBlockFree)
            {
                free_.Remove(left);
                --freeBlocks_;
                freeBytes_ -= std::uint32_t(PayloadAt(left));
                total += std::uint32_t(PayloadAt(left)) + kBlockOverhead;
                start = left;
            }
            if (TypeAt(right) == kBlockFree)
            {
                free_.Remove(right);
                --freeBlocks_;
                freeBytes_ -= std::uint32_t(PayloadAt(right));
                total += std::uint32_t(PayloadAt(right)) + kBlockOverhead;
            }
            WriteBlock(start, kBlockFree, total);
            free_.Insert(start, std::int32_t(total - kBlockOverhead));
            ++freeBlocks_;
            freeBytes_ += total - kBlockOverhead;
            released = true;
        }
    }
    // Logged after the lock is gone, since logging may itself allocate or release pool memory.
    if (!released)
        LogRejectedRelease(p);
    return true;
}

void MemoryMgr::LogRejectedRelease(const void* p)
{
    QF::LogLine(QF::kLogMemory, QF::kLogError)
        << "MemoryMgr: ignored the release of " << p << ", which is not a block in use";
}

// Half-open range, so the address just past the old pool does not match.
bool MemoryMgr::IsInRetiredPool(const void* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return at >= g_retiredBegin.load() && at < g_retiredEnd.load();
}

// Called for blocks the C heap hands out. One starting inside the retired range shows that the
// memory is in use again; if the range were kept, MemFree would ignore the release of that block
// and leak it.
void MemoryMgr::NoteHeapBlock(std::uintptr_t address)
{
    if (address >= g_retiredBegin.load() && address < g_retiredEnd.load())
        ForgetRetiredPool();
}

// Calls nest: Allocate refuses until every AddBusy has been matched by a RemoveBusy.
void MemoryMgr::AddBusy()
{
    QF::SpinMutexLock lock(mutex_);
    ++busy_;
}

void MemoryMgr::RemoveBusy()
{
    QF::SpinMutexLock lock(mutex_);
    // Stops at zero, so a surplus call cannot cancel a later AddBusy.
    if (busy_ > 0)
        --busy_;
}

// Copies the counters under one lock, so they belong to the same moment. Bytes are payload only:
// with one block of 103 in use in a pool of 1000, used and free add up to 958.
MemoryMgr::Stats MemoryMgr::GetStats() const
{
    QF::SpinMutexLock lock(mutex_);
    Stats stats;
    stats.poolSize = poolSize_;
    stats.freeBlocks = freeBlocks_;
    stats.usedBlocks = usedBlocks_;
    stats.freeBytes = freeBytes_;
    stats.usedBytes = usedBytes_;
    return stats;
}

const char* MemoryMgr::GetBlockTypeName(int type)
{
    switch (type)
    {
    case kBlockHead:
        return "Head";
    case kBlockTail:
        return "Tail";
    case kBlockFree:
        return "Free";
    case kBlockUsed:
        return "Used";
    default:
        return "Unknown";
    }
}

void MemoryMgr::DumpBlock(std::ostream& out, Offset block) const
{
    const std::int32_t size = PayloadAt(block);
    out << "Block Type: " << GetBlockTypeName(TypeAt(block)) << "\n";
    out << "Data Size: " << size << " bytes\n";
    // Added in 64 bits, so a damaged size near the 32-bit limit prints without overflowing.
    out << "Total Size: " << std::int64_t(size) + kBlockOverhead << " bytes\n\n";
}

// Counts blocks and bytes afresh while walking instead of printing the counters, so a difference
// from GetStats points to damage.
void MemoryMgr::Dump(std::ostream& out)
{
    QF::SpinMutexLock lock(mutex_);
    BusyGuard busy(busy_);

    unsigned freeBlocks = 0;
    unsigned usedBlocks = 0;
    std::uint64_t freeBytes = 0;
    std::uint64_t usedBytes = 0;
    out << "------------------------\nBlock List\n------------------------\n";
    if (pool_ != nullptr)
    {
        for (Offset block = head_;;)
        {
            DumpBlock(out, block);
            const int type = TypeAt(block);
            const std::int32_t size = PayloadAt(block);
            if (type == kBlockFree)
            {
                ++freeBlocks;
                freeBytes += std::uint32_t(size);
            }
            else if (type == kBlockUsed)
            {
                ++usedBlocks;
                usedBytes += std::uint32_t(size);
            }
            const std::uint64_t next = std::uint64_t(block) + std::uint32_t(size) + kBlockOverhead;
            // Besides the tail, a size below the sentinels' payload of 3 or a step beyond the tail
            // ends the walk, so damaged lengths cannot lead it out of the pool.
            if (type == kBlockTail || size < 3 || next > tail_)
                break;
            block = Offset(next);
        }
    }
    out << "------------------------\nGeneral Info\n------------------------\n\n";
    out << "  Heap Size: " << poolSize_ << "\n\n";
    out << "  Num Free Blocks: " << freeBlocks << "\n";
    out << "  Num Used Blocks: " << usedBlocks << "\n";
    out << "  Free Memory Size: " << freeBytes << " bytes\n";
    out << "  Used Memory Size: " << usedBytes << " bytes\n";
}

// Walks the blocks from head to tail and stops at the first contradiction, describing it in
// problem if given; problem is left untouched on success. Without a pool there is nothing to
// contradict.
bool MemoryMgr::CheckIntegrity(std::string* problem) const
{
    QF::SpinMutexLock lock(mutex_);
    std::ostringstream why;
    auto fail = [&](Offset at, const char* what)
    {
        if (problem != nullptr)
        {
            why << what << " at offset " << at;
            *problem = why.str();
        }
        return false;
    };
    if (pool_ == nullptr)
        return true;

    // Uses the C++ runtime's allocator, so growing it under the lock does not come back to this
    // pool.
    std::vector<Offset> freeList; // address order
    unsigned usedBlocks = 0;
    std::uint64_t freeBytes = 0;
    std::uint64_t usedBytes = 0;
    if (TypeAt(head_) != kBlockHead || PayloadAt(head_) + kBlockOverhead != kSentinelLength)
        return fail(head_, "bad head block");
    int previousType = kBlockHead;
    Offset block = kSentinelLength;
    for (;;)
    {
        const int type = TypeAt(block);
        const std::int32_t size = PayloadAt(block);
        const std::uint64_t total = std::int64_t(size) + kBlockOverhead;
        // Comes before the footer is read: it keeps the footer inside the pool, and a negative
        // size fails the first test before its wrapped total matters.
        if (size < 3 || total % 4 != 0 || block + total > poolSize_)
            return fail(block, "bad block length");
        if (ReadU32(Offset(block + total - 4)) != total)
            return fail(block, "footer does not match the header");
        if (type == kBlockTail)
        {
            if (block != tail_ || total != kSentinelLength)
                return fail(block, "misplaced tail");
            break;
        }
        if (type != kBlockFree && type != kBlockUsed)
            return fail(block, "bad block type");
        if (total < kMinBlockLength)
            return fail(block, "block below the smallest length");
        if (type == kBlockFree)
        {
            // Deallocate merges free neighbours, so two in a row mean a missed merge or an
            // overwritten header.
            if (previousType == kBlockFree)
                return fail(block, "two free blocks side by side");
            freeList.push_back(block);
            freeBytes += std::uint32_t(size);
        }
        else
        {
            ++usedBlocks;
            usedBytes += std::uint32_t(size);
        }
        previousType = type;
        block = Offset(block + total);
    }
    // Only meaningful after the whole walk, when the sums cover all blocks between the sentinels.
    if (freeList.size() != freeBlocks_ || usedBlocks != usedBlocks_ || freeBytes != freeBytes_ ||
        usedBytes != usedBytes_)
        return fail(0, "statistics disagree with the blocks");

    const char* what = nullptr;
    Offset at = 0;
    // The list must agree with the free blocks the walk found, which catches damage in its links
    // that the headers do not show.
    if (!free_.Check(freeList, &what, &at))
        return fail(at, what);
    return true;
}
