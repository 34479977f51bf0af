/*
 * Holds the noise functions and their tables to exact values, mostly bit for bit, because a
 * difference in the last place already counts as a change here. Gradient noise reads a permutation
 * that InitNoiseTables shuffles, fractal noise sums gradient noise under octave weights, and the
 * lattice hash reads two fixed tables. The octave weights are shared by the whole run and are set
 * by the first fractal call, so a test that reads or sums with them has to start with the
 * village's parameters.
 */
#include "Game/World/Noise.h"
#include "Game/World/MultiplyWithCarryRNG.h"
#include "Platform/System/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace
{

// The village's own noise parameters. Every test that sums fractal noise passes these first, so
// the run-wide octave weights are the village's whichever test runs first.
constexpr double kH = 0.5;
constexpr float kLacunarity = 1.7f;
constexpr double kOffset = 1.0;
constexpr double kGain = 2.0;

// Fixes z at 0 and leaves only the octave count free. Going through here also makes sure that the
// run's weights come from kH and kLacunarity.
double VillageFractal(float x, float y, double octaves)
{
    return FractalNoise(x, y, 0.0f, kH, kLacunarity, octaves, kOffset, kGain);
}

// Comparing bits tells 0.0 from -0.0 and shows a failure as the exact pattern, which a float
// comparison would not.
std::uint32_t Bits(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Takes the word's bytes lowest first by shifting, so the hash does not depend on the machine's
// byte order. The product wraps modulo 2^32. Callers feed each result back in as the next hash,
// which makes the order of the words count.
std::uint32_t Fnv1a(std::uint32_t hash, std::uint32_t word)
{
    for (int b = 0; b < 4; ++b)
    {
        hash ^= (word >> (8 * b)) & 0xFFu;
        hash *= 0x01000193u;
    }
    return hash;
}

TEST(NoiseTest, ZeroAtEveryLatticePoint)
{
    // Covers both signs, multiples of 256 and their neighbours, and values below -4096. 3.0e9 is
    // beyond the range of a 32-bit int, so it checks whole numbers that such an int cannot hold.
    const float points[] = {0.0f,     1.0f,     -1.0f,     7.0f,   255.0f, 256.0f,
                            -4096.0f, -4097.0f, -70000.0f, 1.0e6f, 3.0e9f};
    for (float x : points)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(GradientNoise(x), 0.0f);
        for (float y : points)
        {
            EXPECT_EQ(GradientNoise2(x, y), 0.0f);
            EXPECT_EQ(GradientNoise3(x, y, -x), 0.0f);
        }
    }
}

struct Noise1Case
{
    float x;
    std::uint32_t bits;
};
struct Noise2Case
{
    float x, y;
    std::uint32_t bits;
};
struct Noise3Case
{
    float x, y, z;
    std::uint32_t bits;
};

// Reference values computed outside the game from the noise's definition; they must come out
// bit for bit in every build.
TEST(NoiseTest, ValuesMatchTheReferenceBitForBit)
{
    // The simplest entries can be read by eye: 0xbe800000 is -0.25, so the noise at 0.5 is exactly
    // -0.25.
    const Noise1Case cases1[] = {{0.5f, 0xbe800000u}, {0.25f, 0xbd9f0000u},     {-0.75f, 0x3e658000u},
                                 {3.3f, 0x3de97c80u}, {1234.567f, 0x3e8a5bbfu}, {-5000.25f, 0xbe658000u}};
    for (const Noise1Case& c : cases1)
        EXPECT_EQ(Bits(GradientNoise(c.x)), c.bits) << c.x;

    const Noise2Case cases2[] = {{0.5f, 0.5f, 0xbe000000u},
                                 {1.25f, -2.75f, 0x3d3e0e00u},
                                 {-5000.5f, -4097.25f, 0xbf1b9000u},
                                 {100.1f, 200.2f, 0x3db12331u}};
    for (const Noise2Case& c : cases2)
        EXPECT_EQ(Bits(GradientNoise2(c.x, c.y)), c.bits) << c.x << ", " << c.y;

    const Noise3Case cases3[] = {{0.5f, 0.5f, 0.5f, 0xbf200000u},
                                 {1.25f, -2.75f, 3.125f, 0xbe0a4a4fu},
                                 {-6000.5f, 10.25f, -4500.75f, 0xbe5dd120u}};
    for (const Noise3Case& c : cases3)
        EXPECT_EQ(Bits(GradientNoise3(c.x, c.y, c.z)), c.bits) << c.x << ", " << c.y << ", " << c.z;
}

// Far below -4096 (offsets of names with high bytes) the noise must repeat every 256 units like it
// does everywhere else, not jump because a truncated coordinate left a negative fraction.
TEST(NoiseTest, RepeatsEvery256UnitsBelowTheShift)
{
    const float fractions[] = {0.125f, 0.25f, 0.5f, 0.75f, 0.9375f};
    for (float whole : {-4097.0f, -5000.0f, -10000.0f, -80440.0f})
    {
        for (float f : fractions)
        {
            const float x = whole + f;
            // Enough whole periods to bring the twin above zero. For -4097 this is ceil(16.004) +
            // 1 = 18, and 18 x 256 = 4608 carries -4096.5 to 511.5.
            const float periods = std::ceil(-whole / 256.0f) + 1.0f;
            const float twin = x + periods * 256.0f; // exact: both are small multiples of 1/16
            SCOPED_TRACE(x);
            EXPECT_EQ(GradientNoise(x), GradientNoise(twin));
            // Each call moves one coordinate far out and keeps the others at f, so a failure names
            // the axis that does not repeat.
            EXPECT_EQ(GradientNoise2(x, f), GradientNoise2(twin, f));
            EXPECT_EQ(GradientNoise2(f, x), GradientNoise2(f, twin));
            EXPECT_EQ(GradientNoise3(f, f, x), GradientNoise3(f, f, twin));
        }
    }
}

TEST(NoiseTest, OutlandishCoordinatesStayDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Huge floats are whole numbers: lattice points.
    EXPECT_EQ(GradientNoise(1.0e30f), 0.0f);
    EXPECT_EQ(GradientNoise2(-1.0e30f, 3.0e38f), 0.0f);
    // A NaN is unequal to itself, so these results need isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(GradientNoise(nan)));
    EXPECT_TRUE(std::isnan(GradientNoise3(0.5f, inf, 0.5f)));
}

TEST(NoiseTest, PermutationIsTheSeeded716Shuffle)
{
    // Puts the generator in some other state first, so that the values below depend on
    // InitNoiseTables seeding it again and not on what ran before.
    plat::SetRandState(12345u);
    InitNoiseTables();
    // Other users of the CRT-style generator draw on from the reseeded state.
    EXPECT_EQ(plat::GetRandState(), 885103869u);

    const std::array<int, kGradientPermutationSize>& perm = GradientPermutation();
    const int first[] = {226, 114, 237, 82, 175, 193, 118, 153, 199, 80, 49, 159};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(perm[k], first[k]) << k;
    // The twelve entries above make a failure readable; the hash covers the whole array, repeated
    // part included.
    std::uint32_t hash = 0x811C9DC5u;
    for (int v : perm)
        hash = Fnv1a(hash, static_cast<std::uint32_t>(v));
    EXPECT_EQ(hash, 0x1f35e0f5u);

    // Sorted, a permutation of 0 to 255 equals its own indices. A duplicate would push some value
    // out of its place.
    std::vector<int> sorted(perm.begin(), perm.begin() + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(sorted[k], k);
    // The table goes on past 256 with a copy of its start. The last two rounds compare entries 512
    // and 513 with 256 and 257, so the array must hold at least 514 entries.
    for (int k = 0; k <= 257; ++k)
        ASSERT_EQ(perm[256 + k], perm[k]) << k;
}

TEST(NoiseTest, FractalOctaveWeightsComeFromTheFirstCall)
{
    VillageFractal(0.3f, 0.7f, 4.0);
    const std::array<double, kFractalExponentCount>& exponents = FractalExponents();
    // Weight k is the lacunarity to the power -H x k: 1, then 1 / sqrt(1.7) = 0.767, then 1 / 1.7
    // = 0.588. The lacunarity is the float 1.7f, not exactly 1.7, and that shows in the low
    // digits, so widening the constant to double would break these patterns.
    const std::uint64_t expected[kFractalExponentCount] = {
        0x3ff0000000000000u, 0x3fe88afa23427fccu, 0x3fe2d2d2c9f72456u, 0x3fdcdfbcd099a6e8u,
        0x3fd625342e7aa8c7u, 0x3fd0fc14aef2d0ebu, 0x3fca0da6c10259f9u, 0x3fc3fb63973df418u};
    EXPECT_EQ(exponents[0], 1.0);
    for (int k = 0; k < kFractalExponentCount; ++k)
        EXPECT_EQ(Bits(exponents[k]), expected[k]) << k;

    // Changing H or the lacunarity later keeps the weights of the run.
    FractalNoise(0.3f, 0.7f, 0.0f, 0.9, 3.0f, 4.0, kOffset, kGain);
    // This relies on exponents referring to the live table. A copy taken before the call above
    // would pass whatever that call did.
    for (int k = 0; k < kFractalExponentCount; ++k)
        EXPECT_EQ(Bits(exponents[k]), expected[k]) << k;
}

struct FractalCase
{
    float x, y;
    double octaves;
    std::uint64_t bits;
};

TEST(NoiseTest, FractalSumMatchesTheReferenceBitForBit)
{
    // Each point appears with 4 and with 4.5 octaves, so an error in the partial octave alone
    // fails just the second of the pair.
    const FractalCase cases[] = {
        {0.3f, 0.7f, 4.0, 0x40044805ffeedf8eu},    {0.3f, 0.7f, 4.5, 0x400702828c826742u},
        {12.5f, -3.25f, 4.0, 0x4005121c1bab01eau}, {12.5f, -3.25f, 4.5, 0x4007cbb93ad4d07du},
        {5.1f, 5.2f, 4.0, 0x400afd5717900cbau},    {5.1f, 5.2f, 4.5, 0x400dc2a366a7491du},
    };
    for (const FractalCase& c : cases)
        EXPECT_EQ(Bits(VillageFractal(c.x, c.y, c.octaves)), c.bits)
            << c.x << ", " << c.y << " x" << c.octaves;
}

TEST(NoiseTest, FractalFirstOctaveAndPartialOctave)
{
    // Run for its effect on the weights: FractalExponents()[1] is read below and must already be
    // the village's.
    VillageFractal(0.0f, 0.0f, 4.0);
    const float x = 0.3f, y = 0.7f, z = 0.4f;
    // One whole octave is the 2-D noise plus the offset; z plays no part in it.
    const double one = FractalNoise(x, y, z, kH, kLacunarity, 1.0, kOffset, kGain);
    EXPECT_EQ(one, GradientNoise2(x, y) + kOffset);
    // Half an octave alone adds the 3-D noise one lacunarity step up, at half its weight.
    const double partial = FractalNoise(x, y, z, kH, kLacunarity, 0.5, kOffset, kGain);
    // The first octave is counted whole even when only 0.5 is asked for, so the half goes to the
    // second weight. The coordinates are scaled in float, because a double product could round
    // differently and miss the exact comparison.
    const double extra =
        GradientNoise3(x * kLacunarity, y * kLacunarity, z * kLacunarity) * FractalExponents()[1] * 0.5;
    EXPECT_EQ(partial, one + extra);
}

TEST(NoiseTest, OctavesBeyondTheWeightTableAreClamped)
{
    for (float x : {0.3f, 5.1f, 12.5f})
    {
        SCOPED_TRACE(x);
        const double eight = VillageFractal(x, x + 0.4f, 8.0);
        // Two infinities would compare equal, so the comparisons below mean something only once
        // this value is known to be finite.
        EXPECT_TRUE(std::isfinite(eight));
        EXPECT_EQ(VillageFractal(x, x + 0.4f, 20.0), eight);
        // 1.0e300 fits no integer type, so the count has to be limited before it is converted.
        EXPECT_EQ(VillageFractal(x, x + 0.4f, 1.0e300), eight);
        // The partial eighth octave would need a ninth weight: it is dropped.
        EXPECT_EQ(VillageFractal(x, x + 0.4f, 7.5), eight);
    }
    EXPECT_TRUE(std::isnan(VillageFractal(0.3f, 0.7f, std::numeric_limits<double>::quiet_NaN())));
}

TEST(NoiseTest, LatticeHashIndexesAsTheGameDoes)
{
    const std::array<int, 2 * kLatticeSize>& perm = LatticePermutation();
    const std::array<float, kLatticeSize>& values = LatticeValues();
    struct Case
    {
        float a, b;
        int ia, ib;
    };
    // Negative inputs step down by one before truncating: -3 reads 2044, -0.5 reads 2047.
    const Case cases[] = {{0.0f, 0.0f, 0, 0},         {-3.0f, 0.0f, 2044, 0},
                          {-0.5f, 2.9f, 2047, 2},     {2047.9f, -1.0f, 2047, 2046},
                          {2048.0f, 5000.0f, 0, 904}, {-128.0f, 127.0f, 1919, 127}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        const LatticeHashPair h = LatticeHash(c.a, c.b);
        EXPECT_EQ(h.first, values[perm[c.ia]]);
        // The second index can reach 2047 + 2047 = 4094, which is why the permutation is stored
        // twice over instead of being wrapped again.
        EXPECT_EQ(h.second, values[perm[c.ib + perm[perm[c.ia]]]]);
    }
    // The loop compares the hash only with the tables themselves; these two literals tie it to
    // fixed numbers.
    const LatticeHashPair zero = LatticeHash(0.0f, 0.0f);
    EXPECT_EQ(Bits(zero.first), Bits(0.1501750946044922f));
    EXPECT_EQ(Bits(zero.second), Bits(0.4091002941131592f));

    for (float wild :
         {1.0e20f, -1.0e20f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        // No particular entry is expected for such input, only one from the table's range of 0 up
        // to but not including 1. A NaN would fail either comparison.
        const LatticeHashPair h = LatticeHash(wild, wild);
        EXPECT_GE(h.first, 0.0f);
        EXPECT_LT(h.second, 1.0f);
    }
}

// Rebuilds the lattice tables from the recipe they were made with (see Noise.cpp) and pins their
// checksums, so that neither the data nor the recipe can drift unnoticed.
TEST(NoiseTest, LatticeTablesAreTheFrozenRecipe)
{
    const std::array<int, 2 * kLatticeSize>& perm = LatticePermutation();
    const std::array<float, kLatticeSize>& values = LatticeValues();

    // One stream serves both shuffles and then the low bits of the values, so the three must draw
    // in this order. An extra or missing draw would change everything after it.
    zr::MultiplyWithCarryRNG rng;
    rng.Seed(2048u);
    // Walks down from the last slot and swaps each with a slot at or below it, which takes one
    // draw per slot, 2047 in all, and loses no value.
    auto shuffle = [&rng](std::vector<int>& a)
    {
        for (int k = kLatticeSize - 1; k >= 1; --k)
            std::swap(a[k], a[rng.Next() % static_cast<std::uint32_t>(k + 1)]);
    };
    std::vector<int> order(kLatticeSize);
    std::iota(order.begin(), order.end(), 0);
    shuffle(order);
    const int pinned[] = {672, 625, 458, 751, 272};
    // Swapping, rather than writing, keeps the order a permutation. The pinned values differ from
    // each other, so a later swap never disturbs a slot already set.
    for (int t = 0; t < 5; ++t)
        std::swap(order[t], *std::find(order.begin(), order.end(), pinned[t]));
    std::vector<int> q(kLatticeSize);
    std::iota(q.begin(), q.end(), 0);
    shuffle(q);
    std::vector<float> rebuilt(kLatticeSize);
    // q supplies the upper 11 bits and the draw's top 11 bits the lower ones. The largest sum is
    // 2047 x 2048 + 2047 = 4194303, so values stay below 1, and 22 bits fit a float exactly. As q
    // has no duplicates, no two values built here are equal.
    for (int k = 0; k < kLatticeSize; ++k)
        rebuilt[k] = static_cast<float>(q[k] * 2048 + static_cast<int>(rng.Next() >> 21)) / 4194304.0f;
    const float firstValues[] = {0.47291106f, 0.73854136f, 0.0084840646f, 0.40976653f};
    // Overwritten after all the draws, so the fixed values do not shift the stream for the rest.
    std::copy(std::begin(firstValues), std::end(firstValues), rebuilt.begin());

    std::uint32_t permHash = 0x811C9DC5u;
    std::uint32_t valueHash = 0x811C9DC5u;
    for (int k = 0; k < kLatticeSize; ++k)
    {
        ASSERT_EQ(perm[k], order[k]) << k;
        ASSERT_EQ(perm[kLatticeSize + k], perm[k]) << k;
        ASSERT_EQ(Bits(values[k]), Bits(rebuilt[k])) << k;
        ASSERT_GE(values[k], 0.0f);
        ASSERT_LT(values[k], 1.0f);
        permHash = Fnv1a(permHash, static_cast<std::uint32_t>(perm[k]));
        valueHash = Fnv1a(valueHash, Bits(values[k]));
    }
    // If the tables and the recipe above were changed together, the loop would still pass; the
    // checksums would not.
    EXPECT_EQ(permHash, 0xb977cc69u);
    EXPECT_EQ(valueHash, 0x2e718cafu);

    std::vector<int> sorted(perm.begin(), perm.begin() + kLatticeSize);
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < kLatticeSize; ++k)
        ASSERT_EQ(sorted[k], k);
}

} // namespace
