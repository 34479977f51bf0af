/*
 * Checks that a packed vertex format code yields the right vertex size and the right list of
 * elements, with no device involved. Sizes are compared with known totals first; then codes are
 * expanded into elements, whose offsets must add up to the size computed straight from the code.
 */
#include "Platform/Graphics/VertexFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace plat
{
namespace
{

TEST(VertexFormat, SizesOfTheFormatsTheRendererUses)
{
    // Sizes are sums of the parts in bytes. The skinned vertex is 12 for the position, 12 for
    // three weights, 4 for the packed indices, 12 for the normal and 8 for the texture
    // coordinates, 48 in all. A texture set has two floats unless a size flag for that set says
    // otherwise.
    struct Case
    {
        std::uint32_t fvf;
        std::uint32_t size;
    } cases[] = {
        {kFvfXyz | kFvfTex1, 20},                                     // screen quad, lake surface
        {kFvfXyz | kFvfDiffuse, 16},                                  // debug lines
        {kFvfXyzRhw | kFvfDiffuse | kFvfTex1, 28},                    // pre-transformed quads
        {kFvfXyz | kFvfNormal | kFvfTex1, 32},                        // static meshes
        {kFvfXyzB4 | kFvfLastBetaUByte4 | kFvfNormal | kFvfTex1, 48}, // skinned meshes
        {kFvfXyz | kFvfTex2 | FvfTexCoordSize3(1), 32},               // a 3-float second set
        {kFvfXyz | kFvfPointSize | kFvfDiffuse, 20},                  // point sprites
        {kFvfXyz | kFvfTex1 | FvfTexCoordSize1(0), 16},
        {kFvfNormal | kFvfTex1, 0}, // no position: invalid
    };
    for (const Case& c : cases)
        EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST(VertexFormat, DeclarationFromFormatMatchesItsLayout)
{
    std::vector<VertexElement> e;
    // Of the four blend values the last holds the indices, so only three floats are left as
    // weights. Five elements and the end marker make six.
    ASSERT_TRUE(DeclarationFromFvf(kFvfXyzB4 | kFvfLastBetaUByte4 | kFvfNormal | kFvfTex1, e));
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0], (VertexElement{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0}));
    EXPECT_EQ(e[1], (VertexElement{0, 12, DeclType::Float3, 0, DeclUsage::BlendWeight, 0}));
    EXPECT_EQ(e[2], (VertexElement{0, 24, DeclType::UByte4, 0, DeclUsage::BlendIndices, 0}));
    EXPECT_EQ(e[3], (VertexElement{0, 28, DeclType::Float3, 0, DeclUsage::Normal, 0}));
    EXPECT_EQ(e[4], (VertexElement{0, 40, DeclType::Float2, 0, DeclUsage::TexCoord, 0}));
    EXPECT_TRUE(IsDeclEnd(e[5]));
    EXPECT_EQ(DeclarationVertexSize(e.data(), 0), 48u);

    // The vector still holds the first declaration, so this call must replace its contents and not
    // append. A transformed position takes 16 bytes, which puts the colours at 16 and 20, the
    // first texture set at 24 and the second at 32.
    ASSERT_TRUE(
        DeclarationFromFvf(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex2 | FvfTexCoordSize3(1), e));
    EXPECT_EQ(e[0].usage, DeclUsage::PositionT);
    EXPECT_EQ(e[1], (VertexElement{0, 16, DeclType::Color, 0, DeclUsage::Color, 0}));
    EXPECT_EQ(e[2], (VertexElement{0, 20, DeclType::Color, 0, DeclUsage::Color, 1}));
    EXPECT_EQ(e[4], (VertexElement{0, 32, DeclType::Float3, 0, DeclUsage::TexCoord, 1}));
    EXPECT_EQ(DeclarationVertexSize(e.data(), 0),
              FvfVertexSize(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex2 | FvfTexCoordSize3(1)));

    // Five blend weights cannot be written as elements.
    EXPECT_FALSE(DeclarationFromFvf(kFvfXyzB5, e));
    // A refused format also clears the earlier elements, so a caller cannot go on with a stale
    // declaration.
    EXPECT_TRUE(e.empty());
}

} // namespace
} // namespace plat
