#include "Game/World/VillageBorderMask.h"

#include "Game/World/TerrainHeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

void ExpectBox(const MaskBox& actual, const MaskBox& expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

bool Black(const MaskTexels& mask, int row, int column)
{
    return mask[static_cast<std::size_t>(row * kMaskSize + column)] == 0;
}

struct BorderCase
{
    const char* name;
    MaskBox border[5];
    MaskBox lakeAtSouth[3]; // site (75, 30)
};

// Computed outside the game from the circle definitions.
const BorderCase kBorders[] = {
    {"Snowfield",
     {{19, 19, 236, 236}, {39, 26, 104, 94}, {149, 41, 220, 112}, {16, 145, 104, 233}, {152, 159, 218, 230}},
     {{115, 192, 140, 217}, {112, 196, 139, 223}, {109, 189, 140, 220}}},
    {"Igloo Hollow",
     {{19, 19, 236, 236}, {31, 21, 101, 99}, {149, 32, 217, 100}, {17, 139, 104, 227}, {151, 150, 218, 219}},
     {{115, 192, 140, 217}, {110, 192, 136, 218}, {112, 192, 139, 218}}},
    {"A",
     {{19, 19, 236, 236}, {43, 44, 106, 109}, {148, 42, 213, 107}, {46, 148, 107, 209}, {149, 146, 212, 211}},
     {{115, 192, 140, 217}, {114, 192, 143, 222}, {115, 194, 142, 220}}},
};

TEST(VillageBorderMaskTest, CirclesMatchTheReference)
{
    for (const BorderCase& c : kBorders)
    {
        SCOPED_TRACE(c.name);
        const auto border = BorderCircles(c.name);
        for (int k = 0; k < 5; ++k)
            ExpectBox(CircleBox(border[k]), c.border[k]);
        const auto lake = LakeCircles(c.name, 75.0f, 30.0f, 150);
        for (int k = 0; k < 3; ++k)
            ExpectBox(CircleBox(lake[k]), c.lakeAtSouth[k]);
        // The first lake circle sits on the site, mirrored in z.
        EXPECT_EQ(lake[0].x, 0.5f);
        EXPECT_EQ(lake[0].y, 0.8f);
        EXPECT_EQ(lake[0].rx, 0.05f);
    }
}

TEST(VillageBorderMaskTest, BorderIsBlackRoundTheCentreAndWhiteInTheCorners)
{
    for (const char* name : {"Snowfield", "Igloo Hollow", "A", ""})
    {
        SCOPED_TRACE(name);
        auto mask = std::make_unique<MaskTexels>();
        DrawBorderMask(name, *mask);
        // C0 never moves: everything within its radius (less the pixel snapping) is open land.
        const float inner = 0.425f * 256.0f - 2.0f;
        for (int row = 0; row < kMaskSize; ++row)
            for (int column = 0; column < kMaskSize; ++column)
            {
                const float dx = static_cast<float>(column) + 0.5f - 128.0f;
                const float dy = static_cast<float>(row) + 0.5f - 128.0f;
                if (std::sqrt(dx * dx + dy * dy) <= inner)
                {
                    ASSERT_TRUE(Black(*mask, row, column)) << row << "," << column;
                }
            }
        EXPECT_FALSE(Black(*mask, 0, 0));
        EXPECT_FALSE(Black(*mask, 255, 255));
        EXPECT_FALSE(Black(*mask, 0, 255));
        EXPECT_FALSE(Black(*mask, 255, 0));

        auto again = std::make_unique<MaskTexels>();
        DrawBorderMask(name, *again);
        EXPECT_TRUE(*again == *mask);
    }
}

TEST(VillageBorderMaskTest, MaskRowsFollowTheCirclesVertically)
{
    // A corner circle of "Snowfield" reaches column 16 only in rows 145..232 (its box), and the
    // texel at (row, column) is the bitmap's pixel (column, row).
    auto mask = std::make_unique<MaskTexels>();
    DrawBorderMask("Snowfield", *mask);
    EXPECT_TRUE(Black(*mask, 189, 16));
    EXPECT_FALSE(Black(*mask, 16, 189));
    EXPECT_FALSE(Black(*mask, 144, 16));

    // The lake at (75, 30) lies round row 204 (v = 0.8), column 128.
    DrawLakeMask("Snowfield", 75.0f, 30.0f, 150, *mask);
    EXPECT_TRUE(Black(*mask, 204, 127));
    EXPECT_FALSE(Black(*mask, 51, 127));
    EXPECT_FALSE(Black(*mask, 128, 128));

    const auto texels = MaskToX8R8G8B8(*mask);
    EXPECT_EQ(texels[204 * kMaskSize + 127], 0u);
    EXPECT_EQ(texels[0], 0x00FFFFFFu);
}

TEST(VillageBorderMaskTest, DegenerateSiteDrawsNoLakeAndDoesNotFail)
{
    auto mask = std::make_unique<MaskTexels>();
    DrawLakeMask("Snowfield", 75.0f, 30.0f, 0, *mask); // size 0: the site goes to infinity
    for (std::uint8_t texel : *mask)
        ASSERT_EQ(texel, 255);
}

TEST(VillageBorderMaskTest, HeightsFromTheDrawnMasksCutALake)
{
    const TerrainParams params;
    auto border = std::make_unique<MaskTexels>();
    DrawBorderMask("Snowfield", *border);
    TerrainVertices vertices = MakeTerrainVertices();
    ApplyBorderHeights(vertices, *border, params);
    ApplyBowl(vertices, params);
    ApplyNoiseHeights(vertices, "Snowfield", params);
    const LakeSite site = ComputeLakeSite("Snowfield", params);
    auto lakeMask = std::make_unique<MaskTexels>();
    DrawLakeMask("Snowfield", site.x, site.z, 150, *lakeMask);
    const LakeResult lake = ApplyLake(vertices, *lakeMask, params);
    ASSERT_TRUE(lake.found);
    ASSERT_TRUE(lake.hasBounds);
    // Read back the same way the mask is mirrored, so the lake comes out round (site x, 150 - site z).
    EXPECT_NEAR(lake.centreX, site.x, 12.0f);
    EXPECT_NEAR(lake.centreZ, 150.0f - site.z, 12.0f);
}

} // namespace
