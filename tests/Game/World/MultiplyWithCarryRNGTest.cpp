/*
 * Pins the generator to known number sequences, so that a change to its arithmetic shows up as a
 * changed value. Seed sets the state and clears the carry, Next advances both, and Step does the
 * same to a bare pair held by the caller. The carry feeds the following step, so the tests check
 * it beside the values.
 */
#include "Game/World/MultiplyWithCarryRNG.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

struct SequenceCase
{
    std::uint32_t seed;
    std::vector<std::uint32_t> values;
    // The carry once the last of the values has been drawn, not after the first step.
    std::uint32_t carryAfter;
};

// Reference sequences computed outside the game from the step's definition. The second seed
// drives the carry through its non-trivial branch.
const SequenceCase kSequences[] = {
    {1u, {1791398085u, 1721382810u, 2778231656u, 2893463385u, 2699747539u}, 1206841497u},
    {0u, {1791398085u, 1721382810u, 2778231656u, 2893463385u, 2699747539u}, 1206841497u},
    {0xDEADBEEFu, {3119799787u, 3699580723u, 4285865290u, 483294970u}, 1787601707u},
};

TEST(MultiplyWithCarryRNGTest, SeededSequencesMatchTheReference)
{
    for (const SequenceCase& c : kSequences)
    {
        SCOPED_TRACE(c.seed);
        zr::MultiplyWithCarryRNG rng;
        rng.Seed(c.seed);
        for (std::uint32_t expected : c.values)
            EXPECT_EQ(rng.Next(), expected);
        EXPECT_EQ(rng.GetCarry(), c.carryAfter);
        // Next returns the state it leaves behind, so the last number drawn is still the state.
        EXPECT_EQ(rng.GetState(), c.values.back());
    }
}

TEST(MultiplyWithCarryRNGTest, FirstStepFromZeroOrOneLeavesCarryOne)
{
    for (std::uint32_t seed : {0u, 1u})
    {
        zr::MultiplyWithCarryRNG rng;
        rng.Seed(seed);
        EXPECT_EQ(rng.Next(), 1791398085u);
        EXPECT_EQ(rng.GetCarry(), 1u);
    }
}

TEST(MultiplyWithCarryRNGTest, ReseedingThroughTheInterfaceRestartsTheSequence)
{
    zr::MultiplyWithCarryRNG concrete;
    zr::RandomNumberGenerator& rng = concrete;
    rng.Seed(0xDEADBEEFu);
    for (int k = 0; k < 10; ++k)
        rng.Next();
    rng.Seed(1u);
    // A carry left over from the ten draws would spoil the first value of the new sequence.
    EXPECT_EQ(concrete.GetCarry(), 0u);
    EXPECT_EQ(rng.Next(), 1791398085u);
    EXPECT_EQ(rng.Max(), 0xFFFFFFFFu);
}

TEST(MultiplyWithCarryRNGTest, BarePairStepsLikeNext)
{
    for (std::uint32_t seed : {0u, 7u, 0xDEADBEEFu, 0xFFFFFFFFu})
    {
        zr::MultiplyWithCarryRNG rng;
        rng.Seed(seed);
        // Seed 0 goes into Step unchanged, so Step itself must treat a zero state as the seeded
        // generator does.
        std::uint32_t state = seed;
        std::uint32_t carry = 0;
        for (int k = 0; k < 1000; ++k)
        {
            ASSERT_EQ(zr::MultiplyWithCarryRNG::Step(state, carry), rng.Next()) << "seed " << seed;
            ASSERT_EQ(carry, rng.GetCarry());
        }
    }
}

TEST(MultiplyWithCarryRNGTest, SharedGeneratorStartsAtState716)
{
    // A copy, so this test does not move the program's generator.
    zr::MultiplyWithCarryRNG copy = SharedRNG;
    EXPECT_EQ(copy.GetState(), 716u);
    EXPECT_EQ(copy.GetCarry(), 0u);
    for (std::uint32_t expected : {2740774652u, 4149444886u, 2198201293u, 2640447142u})
        EXPECT_EQ(copy.Next(), expected);
}

} // namespace
