// The game's face names reach the free families through fontconfig, to the very files the other
// tests pin.
#include "Platform/Text/PinnedFonts.h"

#include "Platform/Text/FontFaces.h"

#include <gtest/gtest.h>

namespace plat
{
namespace
{

TEST(FontFacesTest, EveryFaceOfTheGameResolvesToItsFreeFamilyInEveryStyle)
{
    const std::pair<const char*, const char*> kFaces[] = {
        {"ARIAL", "Liberation Sans"},
        {"TIMES", "Liberation Serif"},
        {"SANS SERIF", "DejaVu Sans"},
        {"IMPACT", "DejaVu Sans Condensed"},
        {"BOOKMAN OLD STYLE", "DejaVu Serif"},
        {"COURIER", "Liberation Mono"},
        {"COURIER NEW", "Liberation Mono"},
        {"GARAMOND", "Liberation Serif"},
        {"GEORGIA", "DejaVu Serif"},
        {"LETTER GOTHIC", "DejaVu Sans Mono"},
        {"TAHOMA", "DejaVu Sans"},
        {"VERDANA", "DejaVu Sans"},
        {"PALATINO LINOTYPE", "DejaVu Serif"},
    };
    for (const auto& [face, family] : kFaces)
    {
        EXPECT_EQ(FamilyForFace(face), family) << face;
        for (int style = 0; style < 4; ++style)
        {
            bool bold = (style & 1) != 0, italic = (style & 2) != 0;
            FontFile file;
            ASSERT_TRUE(CurrentFontResolver().Resolve(FamilyForFace(face), bold, italic, &file)) << face;
            EXPECT_EQ(file.path, texttest::PinnedFontPath(family, bold, italic))
                << face << " bold " << bold << " italic " << italic;
        }
    }
}

TEST(FontFacesTest, FaceNamesMatchWithoutCaseAndUnknownNamesPassThrough)
{
    EXPECT_EQ(FamilyForFace("Courier New"), "Liberation Mono");
    EXPECT_EQ(FamilyForFace("arial"), "Liberation Sans");
    EXPECT_EQ(FamilyForFace("COURIER_NEW"), "COURIER_NEW");
    EXPECT_EQ(FamilyForFace("Wingdings"), "Wingdings");
    // fontconfig still finds some file for a family it does not know.
    FontFile file;
    EXPECT_TRUE(CurrentFontResolver().Resolve("Wingdings", false, false, &file));
    EXPECT_FALSE(file.path.empty());
}

} // namespace
} // namespace plat
