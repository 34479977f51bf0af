#pragma once
// A ring of the most recent entries, such as the console's last lines: an entry array, its
// capacity and the index the next entry is written to. Entries never written are T's default.
#include <cstddef>
#include <utility>
#include <vector>

namespace QF
{

template <typename T> class HistoryVector
{
public:
    HistoryVector() = default;
    explicit HistoryVector(std::size_t capacity) { SetCapacity(capacity); }

    // Keeps the newest entries that fit, oldest first and newest last, then empty ones; the next
    // write goes after the newest.
    void SetCapacity(std::size_t capacity)
    {
        std::vector<T> kept;
        kept.reserve(capacity);
        const std::size_t old = entries_.size();
        const std::size_t keep = old < capacity ? old : capacity;
        for (std::size_t i = keep; i > 0; --i)
            kept.push_back(std::move(entries_[(head_ + old - i) % old]));
        head_ = capacity == 0 ? 0 : keep % capacity;
        kept.resize(capacity);
        entries_ = std::move(kept);
    }

    // Writes at the head and moves it on; nothing without capacity.
    void Push(T entry)
    {
        if (entries_.empty())
            return;
        entries_[head_] = std::move(entry);
        head_ = (head_ + 1) % entries_.size();
    }

    // `steps` entries back from the head: 1 is the newest. Wraps around the ring; a ring without
    // capacity holds only the empty entry.
    const T& Back(std::size_t steps) const
    {
        static const T kEmpty{};
        const std::size_t n = entries_.size();
        if (n == 0)
            return kEmpty;
        return entries_[(head_ + n - steps % n) % n];
    }

    std::size_t GetCapacity() const { return entries_.size(); }
    std::size_t GetHead() const { return head_; }
    const T& operator[](std::size_t i) const { return entries_[i]; }

private:
    std::vector<T> entries_;
    std::size_t head_ = 0;
};

} // namespace QF
