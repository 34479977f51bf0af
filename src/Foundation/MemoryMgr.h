#pragma once
// The game's own heap: one 40 MB block carved into blocks with a 5-byte header and a 4-byte
// footer. Free blocks are indexed by size inside their own payloads (FreeBlockIndex.h, which also
// states which block serves a request); allocation splits, release merges with free neighbours.
// The game reaches it through the entry points of Memory.h; everything else (the C++ runtime,
// libraries) never sees it.
//
// Block layout (little-endian, no gaps): type (1 byte), payload size (int32), payload, footer
// (uint32, payload size + 9). Block lengths are multiples of 4. Free-block links are 32-bit
// offsets from the pool base, so a 64-bit build keeps the block sizes of the 32-bit game.
#include "Foundation/FreeBlockIndex.h"
#include "Foundation/Singleton.h"
#include "Foundation/SpinMutex.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

class MemoryMgr : public QF::Singleton<MemoryMgr>
{
public:
    enum BlockType : std::uint8_t
    {
        kBlockHead = 0,
        kBlockTail = 1,
        kBlockFree = 2,
        kBlockUsed = 3,
    };

    static constexpr unsigned kDefaultPoolSize = 40u * 1024u * 1024u;
    static constexpr unsigned kSizeOffset = FreeBlockIndex::kSizeOffset;
    static constexpr unsigned kPayloadOffset = FreeBlockIndex::kPayloadOffset;
    static constexpr unsigned kBlockOverhead = 9;
    static constexpr unsigned kSentinelLength = 12;
    static constexpr unsigned kMinBlockLength = 20;

    struct Stats
    {
        unsigned poolSize = 0;
        unsigned freeBlocks = 0;
        unsigned usedBlocks = 0;
        std::uint64_t freeBytes = 0; // payload bytes
        std::uint64_t usedBytes = 0;
    };

    // The size is cut down to a multiple of 4. Below 41 bytes, or when the C heap refuses the
    // pool, there is no pool and every request falls back to the C heap. GLIMRA_POOL=off in the
    // environment keeps the pool but serves nothing from it (sanitizer and valgrind runs).
    explicit MemoryMgr(unsigned size);
    ~MemoryMgr() override;
    MemoryMgr(const MemoryMgr&) = delete;
    MemoryMgr& operator=(const MemoryMgr&) = delete;

    // n bytes (raised to 8) from the pool, or null when the pool cannot serve it: no pool,
    // disabled, busy, larger than the pool, or no free block large enough. The caller then goes
    // to the C heap.
    void* Allocate(std::size_t n);
    // False when p lies outside the pool (the caller frees it to the C heap). A pointer inside
    // the pool that is not the payload of a block in use is logged on the memory channel and
    // ignored, so a stray or repeated release never corrupts the pool.
    bool Deallocate(void* p);
    bool Contains(const void* p) const;
    // Logs a release that cannot be honoured (used by the aligned entry point too).
    static void LogRejectedRelease(const void* p);

    // Pointers into a pool that has been released: late releases of them are ignored.
    static bool IsInRetiredPool(const void* p);
    // A C-heap block that reuses the address range of a released pool is the C heap's again.
    static void NoteHeapBlock(std::uintptr_t address);

    bool HasPool() const { return pool_ != nullptr; }
    bool IsPoolEnabled() const { return enabled_; }
    unsigned GetPoolSize() const { return poolSize_; }
    const unsigned char* GetPoolBase() const { return pool_; }
    Stats GetStats() const;

    // The lock is re-entrant; the busy count sends new requests to the C heap while raised
    // (around the final memory report, whose own allocations must not disturb the pool).
    void Lock() { mutex_.Lock(); }
    void Unlock() { mutex_.Unlock(); }
    void AddBusy();
    void RemoveBusy();
    int GetBusyCount() const { return busy_; }

    // The block list and totals written into "Final_Mem_Dump.txt".
    void Dump(std::ostream& out);
    static const char* GetBlockTypeName(int type);

    // Full walk for tests and debugging: every footer matches, no two free blocks touch, the
    // free-block index holds exactly the free blocks and is in order, the lengths add up to the
    // pool and the running statistics agree. Returns false with a description of the first problem.
    bool CheckIntegrity(std::string* problem) const;

private:
    using Offset = std::uint32_t;

    int TypeAt(Offset block) const { return pool_[block]; }
    std::uint32_t ReadU32(Offset at) const;
    void WriteU32(Offset at, std::uint32_t value);
    std::int32_t PayloadAt(Offset block) const { return std::int32_t(ReadU32(block + kSizeOffset)); }

    void WriteBlock(Offset block, int type, std::uint32_t totalLength);
    bool IsReleasable(Offset block) const;
    void DumpBlock(std::ostream& out, Offset block) const;

    mutable QF::SpinMutex mutex_;
    int busy_ = 0;
    unsigned char* pool_ = nullptr;
    unsigned poolSize_ = 0;
    Offset head_ = 0;
    Offset tail_ = 0;
    FreeBlockIndex free_;
    bool enabled_ = true;

    // Kept up to date by every operation so that the statistics cost nothing.
    unsigned freeBlocks_ = 0;
    unsigned usedBlocks_ = 0;
    std::uint64_t freeBytes_ = 0;
    std::uint64_t usedBytes_ = 0;
};
