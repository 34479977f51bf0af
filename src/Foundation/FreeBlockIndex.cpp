/*
 * Maintains the balanced tree and the rings of the larger sizes, and checks the whole index. An
 * insert or removal finds the link that holds the size's node, changes the ring or the tree there,
 * and where the tree's shape changed repairs heights upward along the recorded links. Ring members
 * behind the node have height 0, so they come and go without touching the tree. Sizes are read
 * from the block headers during every search, so a block has to leave the index before its header
 * or payload changes.
 */
#include "Foundation/FreeBlockIndex.h"

#include <algorithm>
#include <cstring>

// Only the members are cleared. Old links stay in the payloads, but nothing reaches them once the
// root and the list ends are 0.
void FreeBlockIndex::Reset(unsigned char* pool)
{
    *this = FreeBlockIndex();
    pool_ = pool;
}

void FreeBlockIndex::AppendRing(Offset& head, Offset block)
{
    if (head == 0)
    {
        // A lone block is its own neighbour on both sides, which is the state UnlinkRing tests
        // for.
        head = block;
        Set(block, kNewer, block);
        Set(block, kOlder, block);
        return;
    }
    const Offset oldest = head;
    const Offset newest = Get(oldest, kOlder);
    Set(block, kNewer, oldest);
    Set(block, kOlder, newest);
    Set(newest, kNewer, block);
    Set(oldest, kOlder, block);
}

// Leaves the block's own fields intact, so RemoveLarge can still copy them afterwards. The callers
// pass a local copy as head and update the tree's link themselves.
void FreeBlockIndex::UnlinkRing(Offset& head, Offset block)
{
    const Offset newer = Get(block, kNewer);
    if (newer == block)
    {
        head = 0;
        return;
    }
    const Offset older = Get(block, kOlder);
    Set(older, kNewer, newer);
    Set(newer, kOlder, older);
    if (head == block)
        head = newer;
}

FreeBlockIndex::Offset FreeBlockIndex::TakeLarge(std::int32_t payload)
{
    const Offset node = LowerBound(payload);
    if (node == 0)
        return 0;
    // An exact fit takes the oldest block; a larger size takes its newest, one step back round the
    // ring. With payloads 4991 and 5991 free, a request for 5491 gets the newest block of 5991.
    const Offset block = PayloadAt(node) == payload ? node : Get(node, kOlder);
    RemoveLarge(block);
    return block;
}

void FreeBlockIndex::FixHeight(Offset node)
{
    Set(node, kHeight, 1 + std::max(HeightOf(Get(node, kSmaller)), HeightOf(Get(node, kLarger))));
}

FreeBlockIndex::Offset FreeBlockIndex::Rotate(Offset node, Field side)
{
    const Field other = side == kSmaller ? kLarger : kSmaller;
    const Offset child = Get(node, side);
    Set(node, side, Get(child, other));
    Set(child, other, node);
    // The node now lies below the child, so its height must be settled first. The caller has to
    // store the returned child in the link that held the node.
    FixHeight(node);
    FixHeight(child);
    return child;
}

FreeBlockIndex::Offset FreeBlockIndex::Rebalance(Offset node)
{
    const unsigned smallerHeight = HeightOf(Get(node, kSmaller));
    const unsigned largerHeight = HeightOf(Get(node, kLarger));
    // Heights are unsigned, so the test adds 1 to each side; a subtraction could wrap.
    if (smallerHeight <= largerHeight + 1 && largerHeight <= smallerHeight + 1)
    {
        FixHeight(node);
        return node;
    }
    const Field tall = smallerHeight > largerHeight ? kSmaller : kLarger;
    const Field other = tall == kSmaller ? kLarger : kSmaller;
    // A tall child that leans the other way is first turned to lean outward.
    const Offset child = Get(node, tall);
    // With outer height 1 and inner height 2, a single rotation would hand the inner subtree to
    // the node and leave sides of 1 and 3. Equal heights need no first turn.
    if (HeightOf(Get(child, tall)) < HeightOf(Get(child, other)))
        Set(node, tall, Rotate(child, other));
    return Rotate(node, tall);
}

// The path holds addresses of links, not nodes, so a new subtree top can be stored in its parent
// or in the root alike. Going from the deepest link up, each step finds the heights below already
// correct.
void FreeBlockIndex::RebalancePath(unsigned char* const* path, int depth)
{
    for (int i = depth - 1; i >= 0; --i)
    {
        const Offset node = Load(path[i]);
        const unsigned before = HeightOf(node);
        const Offset top = Rebalance(node);
        if (top != node)
            Store(path[i], top);
        // A subtree as tall as before leaves everything above it as it was.
        if (HeightOf(top) == before)
            break;
    }
}

FreeBlockIndex::Offset FreeBlockIndex::LowerBound(std::int32_t payload) const
{
    Offset best = 0;
    for (Offset node = root_; node != 0;)
    {
        const std::int32_t size = PayloadAt(node);
        if (size < payload)
        {
            node = Get(node, kLarger);
            continue;
        }
        // Large enough, but a smaller node may still fit. For 5491 in a tree of 4991, 5991 and
        // 6991 rooted at 5991, best becomes 5991, the step to 4991 is too small, and 5991 is
        // returned.
        best = node;
        if (size == payload)
            break;
        node = Get(node, kSmaller);
    }
    return best;
}

// The returned link is not itself put on the path. Both path and depth may be null when the caller
// needs only the link; a given path must have room for kMaxDepth entries.
unsigned char* FreeBlockIndex::FindLink(std::int32_t payload, unsigned char** path, int* depth)
{
    unsigned char* link = RootLink();
    int d = 0;
    for (Offset node = Load(link); node != 0; node = Load(link))
    {
        const std::int32_t size = PayloadAt(node);
        if (size == payload)
            break;
        if (path != nullptr)
            path[d++] = link;
        link = FieldOf(node, size > payload ? kSmaller : kLarger);
    }
    if (depth != nullptr)
        *depth = d;
    return link;
}

void FreeBlockIndex::InsertLarge(Offset block, std::int32_t payload)
{
    unsigned char* path[kMaxDepth];
    int depth = 0;
    unsigned char* link = FindLink(payload, path, &depth);
    Offset node = Load(link);
    if (node != 0)
    {
        AppendRing(node, block);
        // Marks the block as a plain ring member. Its child fields stay unset, and are filled only
        // if it later takes over as the node.
        Set(block, kHeight, 0);
        return;
    }
    AppendRing(node, block);
    Set(block, kSmaller, 0);
    Set(block, kLarger, 0);
    Set(block, kHeight, 1);
    Store(link, block);
    // The new leaf already has its height of 1, so the repair starts at its parent.
    RebalancePath(path, depth);
}

void FreeBlockIndex::RemoveLarge(Offset block)
{
    if (Get(block, kHeight) == 0)
    {
        // A later block of its size: the list's node stays where it is.
        Offset head = 0;
        // A 0 head matches no block, and the node is still in the ring, so only the two neighbours
        // change.
        UnlinkRing(head, block);
        return;
    }
    const Offset next = Get(block, kNewer);
    if (next == block)
    {
        EraseNode(block);
        return;
    }
    // The next oldest takes the node's place in the tree.
    Offset head = block;
    UnlinkRing(head, block);
    Set(next, kSmaller, Get(block, kSmaller));
    Set(next, kLarger, Get(block, kLarger));
    // The copied height also turns the successor from a ring member into a node. The tree keeps
    // its shape, so nothing needs rebalancing.
    Set(next, kHeight, Get(block, kHeight));
    // The search still works here because the link above leads to the old block, whose header
    // holds the same size.
    Store(FindLink(PayloadAt(block), nullptr, nullptr), next);
}

void FreeBlockIndex::EraseNode(Offset node)
{
    unsigned char* path[kMaxDepth];
    int depth = 0;
    unsigned char* link = FindLink(PayloadAt(node), path, &depth);
    const Offset smaller = Get(node, kSmaller);
    const Offset larger = Get(node, kLarger);
    if (smaller == 0 || larger == 0)
    {
        // With at most one child, that child or 0 moves up into the link.
        Store(link, smaller != 0 ? smaller : larger);
        RebalancePath(path, depth);
        return;
    }
    // The smallest node of the larger side takes the node's place.
    path[depth++] = link;
    // Marks the path slot that may receive the address of a field inside the node being removed.
    const int below = depth;
    unsigned char* at = FieldOf(node, kLarger);
    Offset next = Load(at);
    while (Get(next, kSmaller) != 0)
    {
        path[depth++] = at;
        at = FieldOf(next, kSmaller);
        next = Load(at);
    }
    // If next is the node's direct larger child, this writes the node's own field, so kLarger is
    // read again below; the earlier copy would make next its own child.
    Store(at, Get(next, kLarger));
    Set(next, kSmaller, smaller);
    Set(next, kLarger, Get(node, kLarger));
    // RebalancePath compares against the stored height, so next must start with the height of the
    // node it replaces.
    Set(next, kHeight, Get(node, kHeight));
    Store(link, next);
    // That slot pointed into the removed node. Removing 5991, with 7991 on its larger side and
    // 6991 below that, puts 6991 in place, and the slot must name its larger link, which now holds
    // 7991.
    if (depth > below)
        path[below] = FieldOf(next, kLarger);
    RebalancePath(path, depth);
}

bool FreeBlockIndex::CheckList(Offset head, Offset newest, std::int32_t payload,
                               const std::vector<Offset>& freeBlocks, std::vector<bool>& seen,
                               std::size_t& count, const char** what, Offset* at) const
{
    auto fail = [&](Offset block, const char* problem)
    {
        *what = problem;
        *at = block;
        return false;
    };
    const bool ring = !IsSmall(payload);
    Offset older = newest;
    Offset block = head;
    do
    {
        // The binary search relies on address order, and rejects a stray link before anything is
        // read through it.
        const auto found = std::lower_bound(freeBlocks.begin(), freeBlocks.end(), block);
        if (found == freeBlocks.end() || *found != block)
            return fail(block, "listed block is not a free block");
        const std::size_t index = std::size_t(found - freeBlocks.begin());
        // This also ends the walk when damaged links form a loop that misses the head.
        if (seen[index])
            return fail(block, "block listed twice");
        seen[index] = true;
        ++count;
        if (PayloadAt(block) != payload)
            return fail(block, "block in the list of another size");
        // The oldest block of a small list has a stale link back, so only rings are tested at the
        // head.
        if ((ring || block != head) && Get(block, kOlder) != older)
            return fail(block, "list links disagree");
        if (ring && block != head && Get(block, kHeight) != 0)
            return fail(block, "list block marked as a tree node");
        older = block;
        // A small list has to stop here, since its newest block's forward link is stale.
        if (!ring && block == newest)
            break;
        block = Get(block, kNewer);
    } while (block != head);
    if (older != newest)
        return fail(head, "list ends at another block");
    return true;
}

bool FreeBlockIndex::Check(const std::vector<Offset>& freeBlocks, const char** what, Offset* at) const
{
    auto fail = [&](Offset block, const char* problem)
    {
        *what = problem;
        *at = block;
        return false;
    };
    // Shared by all lists and the tree, so a block found in two of them is reported.
    std::vector<bool> seen(freeBlocks.size(), false);
    std::size_t count = 0;
    for (unsigned list = 0; list < kSmallLists; ++list)
    {
        const bool marked = (bitmap_[list / 64] >> (list % 64) & 1) != 0;
        if (marked != (oldest_[list] != 0) || (oldest_[list] == 0) != (newest_[list] == 0))
            return fail(oldest_[list], "bitmap disagrees with the lists");
        // Inverts SmallList: list 0 holds payload 20 - 9 = 11, and the last list, 1019, holds
        // 4087.
        const std::int32_t payload = std::int32_t(kMinLength + 4 * list - 9);
        if (oldest_[list] != 0 &&
            !CheckList(oldest_[list], newest_[list], payload, freeBlocks, seen, count, what, at))
            return false;
    }
    for (unsigned word = 0; word < kBitmapWords; ++word)
    {
        if ((bitmap_[word] != 0) != ((summary_ >> word & 1) != 0))
            return fail(0, "bitmap summary disagrees with the bitmap");
    }

    // Sizes strictly inside the bounds set by the ancestors; heights as stored and balanced.
    // Returns the subtree's height, 0 for a problem (a real node is at least 1 high).
    auto bad = [&](Offset node, const char* problem) -> unsigned
    {
        fail(node, problem);
        return 0;
    };
    auto walk = [&](auto& self, Offset node, std::int64_t above, std::int64_t below, int depth) -> unsigned
    {
        if (node == 0)
            return 0;
        // Bounds the recursion even if damaged child links form a cycle.
        if (depth >= kMaxDepth)
            return bad(node, "tree too deep");
        const std::int32_t size = PayloadAt(node);
        if (size <= above || size >= below || IsSmall(size))
            return bad(node, "tree out of size order");
        if (!CheckList(node, Get(node, kOlder), size, freeBlocks, seen, count, what, at))
            return 0;
        const Offset smaller = Get(node, kSmaller);
        const Offset larger = Get(node, kLarger);
        const unsigned smallerHeight = self(self, smaller, above, size, depth + 1);
        // Height 0 is normal for an absent child, but means a reported problem for a real one.
        if (smaller != 0 && smallerHeight == 0)
            return 0;
        const unsigned largerHeight = self(self, larger, size, below, depth + 1);
        if (larger != 0 && largerHeight == 0)
            return 0;
        const unsigned height = 1 + std::max(smallerHeight, largerHeight);
        if (Get(node, kHeight) != height)
            return bad(node, "tree height out of date");
        if (smallerHeight > largerHeight + 1 || largerHeight > smallerHeight + 1)
            return bad(node, "tree out of balance");
        return height;
    };
    // The 64-bit bounds lie outside every valid payload size, so the root is not restricted.
    if (root_ != 0 && walk(walk, root_, -1, INT64_MAX, 0) == 0)
        return false;
    // Each counted block was found in freeBlocks and seen once, so equal totals mean that none is
    // missing.
    if (count != freeBlocks.size())
        return fail(0, "free blocks missing from the index");
    return true;
}
