#include "Game/World/RandomTable.h"

#include "Game/World/MultiplyWithCarryRNG.h"

#include <array>

namespace zr
{
namespace
{

// Filled from a fixed seed of our own generator, so the table needs no data file and never
// changes between builds.
std::array<float, RandomTable::kSize> MakeTable()
{
    std::array<float, RandomTable::kSize> table{};
    MultiplyWithCarryRNG rng(0x2F6Bu);
    for (float& value : table)
        value = float(rng.Next() >> 8) * (1.0f / 16777216.0f);
    return table;
}

const std::array<float, RandomTable::kSize>& Table()
{
    static const std::array<float, RandomTable::kSize> table = MakeTable();
    return table;
}

} // namespace

float RandomTable::Value(std::uint32_t index)
{
    return Table()[index & kMask];
}

} // namespace zr
