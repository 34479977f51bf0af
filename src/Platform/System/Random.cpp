/*
 * Advances one shared state; restoring a saved one replays its sequence.
 */
#include "Platform/System/Random.h"

namespace plat
{
namespace
{
std::uint32_t g_state = 1;
}

void SRand(std::uint32_t seed)
{
    g_state = seed;
}

int Rand()
{
    // From state 1: 2745024, so 41 is returned.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

std::uint32_t GetRandState()
{
    return g_state;
}
void SetRandState(std::uint32_t state)
{
    g_state = state;
}

} // namespace plat
