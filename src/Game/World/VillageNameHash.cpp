#include "Game/World/VillageNameHash.h"

#include "Game/World/Noise.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

// The weights are exact integers converted once, so no text length can overflow them.
inline float Weight(std::size_t k, std::int64_t shift)
{
    return static_cast<float>(static_cast<std::int64_t>(k) + shift);
}

// Truncation toward zero on the float itself: sums of long or high-byte names need not fit an int.
inline float Snap(float sum, float cell)
{
    return std::trunc((sum + cell / 2.0f) / cell) * cell;
}

} // namespace

VillageOffset VillageNameOffset(std::string_view text, float cell)
{
    if (cell == 0.0f || std::isnan(cell))
        cell = 10.0f;

    float sumA = 0.0f;
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        const float v = static_cast<float>(static_cast<signed char>(text[k]));
        sumA += Weight(k, 1) * LatticeHash(v, 0.0f).first * v;
    }

    float sumB = 0.0f;
    for (std::size_t k = text.size(); k-- > 0;)
    {
        const float v = static_cast<float>(static_cast<signed char>(text[k]));
        sumB += Weight(k, -1) * LatticeHash(0.0f, v).second * v;
    }

    return {Snap(sumA, cell), Snap(sumB, cell)};
}
