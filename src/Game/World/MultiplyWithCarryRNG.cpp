#include "Game/World/MultiplyWithCarryRNG.h"

namespace zr
{

void MultiplyWithCarryRNG::Seed(std::uint32_t seed)
{
    multiplier_ = kMultiplier;
    multiplierHigh_ = kMultiplierHigh;
    multiplierLow_ = kMultiplierLow;
    carry_ = 0;
    state_ = seed;
}

std::uint32_t MultiplyWithCarryRNG::Next()
{
    return Advance(state_, carry_, multiplier_, multiplierHigh_, multiplierLow_);
}

} // namespace zr

// Constant-initialised, so it holds its seed before any other static initialiser can draw.
constinit zr::MultiplyWithCarryRNG SharedRNG{716u};
