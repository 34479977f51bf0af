/*
 * Pins plat::SRand and plat::Rand to fixed values for two seeds, replays a stretch from a saved
 * state, and holds ten thousand further draws between 0 and kRandMax.
 */
#include "Platform/System/Random.h"

#include <gtest/gtest.h>

namespace
{

TEST(RandomTest, MatchesTheClassicRuntimeSequence)
{
    plat::SRand(716);
    const int expected[] = {2376, 3098, 32465, 28569, 21290};
    for (int e : expected)
        EXPECT_EQ(plat::Rand(), e);

    // The state can be saved and put back to replay a stretch.
    const std::uint32_t saved = plat::GetRandState();
    const int a = plat::Rand();
    const int b = plat::Rand();
    // This rewinds to just before a was drawn, so the same two values must follow.
    plat::SetRandState(saved);
    EXPECT_EQ(plat::Rand(), a);
    EXPECT_EQ(plat::Rand(), b);

    plat::SRand(1);
    EXPECT_EQ(plat::Rand(), 41);
    for (int i = 0; i < 10000; ++i)
    {
        const int r = plat::Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, plat::kRandMax);
    }
}

} // namespace
