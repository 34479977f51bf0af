#pragma once
// The program-wide pseudo-random generator, compatible with the classic C runtime's:
// state = state * 214013 + 2531011, output (state >> 16) & 0x7FFF. glibc's rand() is never used.
#include <cstdint>

namespace plat
{

constexpr int kRandMax = 0x7FFF;

void SRand(std::uint32_t seed);
int Rand(); // 0..kRandMax
std::uint32_t GetRandState();
void SetRandState(std::uint32_t state);

} // namespace plat
