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
    ASSERT_EQ(FaceFamilies().size(), 13u);
    for (const FaceFamily& entry : FaceFamilies())
    {
        EXPECT_EQ(FamilyForFace(entry.face), entry.family) << entry.face;
        for (int style = 0; style < 4; ++style)
        {
            bool bold = (style & 1) != 0, italic = (style & 2) != 0;
            FontFile file;
            ASSERT_TRUE(CurrentFontResolver().Resolve(entry.family, bold, italic, &file)) << entry.face;
            std::string pinned = texttest::PinnedFontPath(entry.family, bold, italic);
            EXPECT_FALSE(pinned.empty()) << entry.face << ": a family outside the installed packages";
            EXPECT_EQ(file.path, pinned) << entry.face << " bold " << bold << " italic " << italic;
            EXPECT_TRUE(file.ofFamily) << entry.face;
            // The fallback is of the packages always installed, in every style too.
            FontFile standIn;
            ASSERT_TRUE(CurrentFontResolver().Resolve(entry.fallback, bold, italic, &standIn)) << entry.face;
            EXPECT_TRUE(standIn.ofFamily) << entry.face << ": " << entry.fallback;
        }
    }
}

TEST(FontFacesTest, FaceNamesMatchWithoutCaseAndUnknownNamesPassThrough)
{
    EXPECT_EQ(FamilyForFace("arial"), "Liberation Sans");
    EXPECT_EQ(FamilyForFace("Times"), "Liberation Serif");
    EXPECT_EQ(FamilyForFace("COURIER"), "Liberation Mono");
    EXPECT_EQ(FamilyForFace("Courier New"), "Liberation Mono");
    EXPECT_EQ(FamilyForFace("tahoma"), "DejaVu Sans");
    EXPECT_EQ(FamilyForFace("Impact"), "Liberation Sans Narrow");
    EXPECT_EQ(FamilyForFace("garamond"), "EB Garamond");
    EXPECT_EQ(FamilyForFace("Bookman Old Style"), "URW Bookman");
    EXPECT_EQ(FamilyForFace("PALATINO LINOTYPE"), "P052");
    EXPECT_EQ(FamilyForFace("VERDANA"), "DejaVu Sans");
    EXPECT_EQ(FamilyForFace("COURIER_NEW"), "COURIER_NEW");
    EXPECT_EQ(FamilyForFace("Wingdings"), "Wingdings");
    // fontconfig still finds some file for a family it does not know, and says it is another's.
    FontFile file;
    EXPECT_TRUE(CurrentFontResolver().Resolve("Wingdings", false, false, &file));
    EXPECT_FALSE(file.path.empty());
    EXPECT_FALSE(file.ofFamily);
}

} // namespace
} // namespace plat
