#pragma once
// The interface of the game's reproducible generators: everything generation draws must come
// from a seed, never from the clock.
#include <cstdint>

namespace zr
{

class RandomNumberGenerator
{
public:
    constexpr RandomNumberGenerator() = default;
    virtual ~RandomNumberGenerator();

    virtual void Seed(std::uint32_t seed) = 0;
    virtual std::uint32_t Next() = 0;
    virtual std::uint32_t Max() = 0;

protected:
    RandomNumberGenerator(const RandomNumberGenerator&) = default;
    RandomNumberGenerator& operator=(const RandomNumberGenerator&) = default;
};

} // namespace zr
