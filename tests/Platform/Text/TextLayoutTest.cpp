// Layout of DrawText with fixed metrics: every character 10 pixels wide, lines 20 high with the
// baseline 15 below their tops, so that every position can be worked out by hand.
#include "Platform/Text/TextLayout.h"

#include <gtest/gtest.h>

#include <sstream>

namespace plat
{
namespace
{

// One row of the table below. Rows are initialised by position, so the order of these members must
// match the order of the values in every row.
struct LayoutCase
{
    const char* name;
    const char* text;
    Rect rect;
    std::uint32_t format;
    // Blanks and tabs place no glyph and show only as a gap, as between 20 and 40 in "aaa bbb".
    const char* glyphs; // "x,baseline" of each placed glyph
    int lines;
    // Starts at the left and top of rect whatever the alignment; only its right and bottom follow
    // the text. "ab" set to the right in {10, 20, 110, 80} still gives {10, 20, 30, 40}.
    Rect bounds;
};

// Joins the positions into one string in the form of LayoutCase::glyphs, so a failed comparison
// prints the whole layout at once. A layout without glyphs gives "", which is what the empty text
// expects.
std::string Describe(const TextLayout& layout)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i)
        out << (i != 0 ? " " : "") << layout.glyphs[i].x << "," << layout.glyphs[i].baseline;
    return out.str();
}

TEST(TextLayoutTest, FormatsPlaceEveryGlyph)
{
    // The positions follow from the metrics. "abc" centred in 35 pixels leaves 5, halved and
    // rounded down to 2, so its glyphs stand at 2, 12 and 22. "ab" centred between 20 and 80
    // leaves 40 of the 60 rows, so its line starts at 40 and its baseline is 55. "ab" with two
    // blanks is 40 wide and, set to the right of 100, starts at 60. Tab stops are 8 * 10 = 80
    // apart: after eight characters the pen is already on 80, so the tab moves on to 160. In a
    // rectangle of no width every word takes its own line.
    const LayoutCase kCases[] = {
        {"left top", "ab", {10, 20, 110, 80}, kDtLeft | kDtTop, "10,35 20,35", 1, {10, 20, 30, 40}},
        {"centre", "ab", {10, 20, 110, 80}, kDtCenter, "50,35 60,35", 1, {10, 20, 30, 40}},
        {"centre odd room", "abc", {0, 0, 35, 20}, kDtCenter, "2,15 12,15 22,15", 1, {0, 0, 30, 20}},
        {"right", "ab", {10, 20, 110, 80}, kDtRight, "90,35 100,35", 1, {10, 20, 30, 40}},
        {"vertical centre", "ab", {10, 20, 110, 80}, kDtVCenter, "10,55 20,55", 1, {10, 20, 30, 40}},
        {"bottom", "ab", {10, 20, 110, 80}, kDtBottom, "10,75 20,75", 1, {10, 20, 30, 40}},
        {"bottom right", "ab", {10, 20, 110, 80}, kDtBottom | kDtRight, "90,75 100,75", 1, {10, 20, 30, 40}},
        {"line breaks", "a\r\nb\nc\rd", {0, 0, 100, 100}, 0, "0,15 0,35 0,55 0,75", 4, {0, 0, 10, 80}},
        {"a closing break opens no line", "a\n", {0, 0, 100, 100}, 0, "0,15", 1, {0, 0, 10, 20}},
        {"empty lines count", "a\n\nb", {0, 0, 100, 100}, 0, "0,15 0,55", 3, {0, 0, 10, 60}},
        {"single line drops breaks",
         "a\nb",
         {0, 0, 100, 100},
         kDtSingleLine,
         "0,15 10,15",
         1,
         {0, 0, 20, 20}},
        {"no wrap without word break",
         "aaa bbb",
         {0, 0, 35, 100},
         0,
         "0,15 10,15 20,15 40,15 50,15 60,15",
         1,
         {0, 0, 70, 20}},
        {"word break",
         "aaa bbb ccc",
         {0, 0, 75, 100},
         kDtWordBreak,
         "0,15 10,15 20,15 40,15 50,15 60,15 0,35 10,35 20,35",
         2,
         {0, 0, 70, 40}},
        {"word break fits exactly",
         "aa bb",
         {0, 0, 50, 100},
         kDtWordBreak,
         "0,15 10,15 30,15 40,15",
         1,
         {0, 0, 50, 20}},
        {"word break drops the blanks at the wrap",
         "aa   bb",
         {0, 0, 40, 100},
         kDtWordBreak,
         "0,15 10,15 0,35 10,35",
         2,
         {0, 0, 20, 40}},
        {"a long word stays whole",
         "abcdef g",
         {0, 0, 30, 100},
         kDtWordBreak,
         "0,15 10,15 20,15 30,15 40,15 50,15 0,35",
         2,
         {0, 0, 60, 40}},
        {"leading blanks indent", "  a", {0, 0, 100, 100}, kDtWordBreak, "20,15", 1, {0, 0, 30, 20}},
        {"word break centres each line",
         "aaaa bb",
         {0, 0, 60, 100},
         kDtWordBreak | kDtCenter,
         "10,15 20,15 30,15 40,15 20,35 30,35",
         2,
         {0, 0, 40, 40}},
        {"single line wins over word break",
         "aaa bbb",
         {0, 0, 35, 100},
         kDtWordBreak | kDtSingleLine,
         "0,15 10,15 20,15 40,15 50,15 60,15",
         1,
         {0, 0, 70, 20}},
        {"word break with line breaks",
         "aa bb\ncc",
         {0, 0, 30, 100},
         kDtWordBreak,
         "0,15 10,15 0,35 10,35 0,55 10,55",
         3,
         {0, 0, 20, 60}},
        {"vertical centre of a block", "a\nb", {0, 0, 100, 100}, kDtVCenter, "0,45 0,65", 2, {0, 0, 10, 40}},
        {"tabs expand to stops of eight",
         "a\tb\tc",
         {0, 0, 300, 100},
         kDtExpandTabs,
         "0,15 80,15 160,15",
         1,
         {0, 0, 170, 20}},
        {"a tab at a stop goes to the next",
         "aaaaaaaa\tb",
         {0, 0, 300, 100},
         kDtExpandTabs,
         "0,15 10,15 20,15 30,15 40,15 50,15 60,15 70,15 160,15",
         1,
         {0, 0, 170, 20}},
        {"tabs without expansion take no room", "a\tb", {0, 0, 300, 100}, 0, "0,15 10,15", 1, {0, 0, 20, 20}},
        {"trailing blanks count at the end",
         "ab  ",
         {0, 0, 100, 100},
         kDtRight,
         "60,15 70,15",
         1,
         {0, 0, 40, 20}},
        {"empty text", "", {5, 5, 100, 100}, kDtCenter, "", 0, {5, 5, 5, 5}},
        {"zero-width measuring rectangle",
         "aa bb",
         {0, 0, 0, 0},
         kDtWordBreak,
         "0,15 10,15 0,35 10,35",
         2,
         {0, 0, 20, 40}},
    };
    FontDesc desc;
    // The line height that the cases and the height check below count on.
    desc.height = 20;
    std::unique_ptr<GlyphSource> glyphs = MakeFixedGlyphs(desc);
    // Each case also laid out into one layout that every case before it used: nothing of an
    // earlier text may stay in it.
    TextLayout reused;
    // Every case goes through both forms of LayoutText, the one that returns a new layout and the
    // one that fills a given one.
    for (const LayoutCase& c : kCases)
    {
        TextLayout layout = LayoutText(*glyphs, c.text, c.rect, c.format);
        EXPECT_EQ(Describe(layout), c.glyphs) << c.name;
        EXPECT_EQ(layout.lineCount, c.lines) << c.name;
        // Also makes the empty text, with 0 lines, 0 high.
        EXPECT_EQ(layout.height, c.lines * 20) << c.name;
        EXPECT_EQ(layout.bounds, c.bounds) << c.name;
        LayoutText(*glyphs, c.text, c.rect, c.format, &reused);
        EXPECT_EQ(Describe(reused), c.glyphs) << c.name << ", laid out again";
        EXPECT_EQ(reused.lineCount, c.lines) << c.name << ", laid out again";
        // The table has no width of its own, so the fresh layout serves as the reference.
        EXPECT_EQ(reused.width, layout.width) << c.name << ", laid out again";
        EXPECT_EQ(reused.bounds, c.bounds) << c.name << ", laid out again";
    }
}

// Bytes below 0x80 and from 0xA0 up keep their value as a code point, as 0xE9 and 0xFF show. Those
// between mostly do not: 0x80 becomes U+20AC and 0x96 becomes U+2013, so widening the byte would
// not be enough.
TEST(TextLayoutTest, HighCharactersAreTheWesternCodePage)
{
    EXPECT_EQ(DecodeWestern('A'), U'A');
    EXPECT_EQ(DecodeWestern(0x80), U'\u20AC');
    EXPECT_EQ(DecodeWestern(0x96), U'\u2013');
    EXPECT_EQ(DecodeWestern(0xE9), U'\u00E9');
    EXPECT_EQ(DecodeWestern(0xFF), U'\u00FF');
}

} // namespace
} // namespace plat
