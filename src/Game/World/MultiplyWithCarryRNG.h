#pragma once
// The multiply-with-carry generator behind village generation and the weather. Its sequence is
// part of every village: the carry below is the game's own formula, not the high word of the
// 64-bit product, and must never be "fixed".
#include "Game/World/RandomNumberGenerator.h"

#include <cstdint>

namespace zr
{

class MultiplyWithCarryRNG : public RandomNumberGenerator
{
public:
    static constexpr std::uint32_t kMultiplier = 0x6AC690C5u; // 1791398085
    static constexpr std::uint32_t kMultiplierHigh = kMultiplier >> 16;
    static constexpr std::uint32_t kMultiplierLow = kMultiplier & 0xFFFFu;

    constexpr MultiplyWithCarryRNG() = default;
    constexpr explicit MultiplyWithCarryRNG(std::uint32_t seed) : state_(seed) {}

    void Seed(std::uint32_t seed) override;
    std::uint32_t Next() override;
    std::uint32_t Max() override { return 0xFFFFFFFFu; }

    // One step on a bare (state, carry) pair, for the generation code that keeps its own pair
    // instead of an object. Same sequence as Next.
    static constexpr std::uint32_t Step(std::uint32_t& state, std::uint32_t& carry)
    {
        return Advance(state, carry, kMultiplier, kMultiplierHigh, kMultiplierLow);
    }

    std::uint32_t GetState() const { return state_; }
    std::uint32_t GetCarry() const { return carry_; }

private:
    static constexpr std::uint32_t Advance(std::uint32_t& state, std::uint32_t& carry,
                                           std::uint32_t multiplier, std::uint32_t high, std::uint32_t low)
    {
        if (state == 0)
            state = 1;
        const std::uint32_t x = state;
        state = x * multiplier + carry;
        const std::uint32_t xh = x >> 16;
        const std::uint32_t xl = x & 0xFFFFu;
        const std::uint32_t c = high * xh + ((low * xh) >> 16) + ((high * xl) >> 16);
        // 0u - c is 2^32 - c modulo 2^32; with c == 0 the test always passes.
        carry = (low * xl >= 0u - c) ? c + 1u : c;
        return state;
    }

    std::uint32_t multiplier_ = kMultiplier;
    std::uint32_t multiplierHigh_ = kMultiplierHigh;
    std::uint32_t multiplierLow_ = kMultiplierLow;
    std::uint32_t carry_ = 0;
    std::uint32_t state_ = 0;
};

} // namespace zr

// The one generator the whole program shares (terrain sections draw their noise maps from it).
// Starts at state 716 before main and is never reseeded, so each village of a run draws on.
extern zr::MultiplyWithCarryRNG SharedRNG;
