#pragma once
// The fixed table of 2048 values in [0, 1) that particles, lights and menus draw cheap random
// numbers from. It is the same in every run; each user keeps its own running index, so one
// user's draws never shift another's.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zr
{

class RandomTable
{
public:
    static constexpr std::uint32_t kSize = 2048;
    static constexpr std::uint32_t kMask = kSize - 1;

    explicit RandomTable(std::uint32_t start = 0) : index_(start) {}

    // The value at the running index, which then moves on (wrapping at the table's end).
    float Next() { return Value(index_++); }
    // The next n values in order, as one particle takes them.
    template <std::size_t N> std::array<float, N> NextValues()
    {
        std::array<float, N> values;
        for (float& value : values)
            value = Next();
        return values;
    }
    std::uint32_t GetIndex() const { return index_ & kMask; }

    // The value at index & 0x7ff.
    static float Value(std::uint32_t index);

private:
    std::uint32_t index_;
};

} // namespace zr
