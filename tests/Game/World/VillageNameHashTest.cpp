/*
 * The hash turns a village name and a cell size into an x and y offset, and these tests hold it to
 * fixed reference numbers. Ordinary cells check the snapped offsets, a very fine cell checks the
 * sums before snapping matters, and the remaining tests cover unusable cell sizes and long or
 * high-byte names. Comparisons with expected offsets are exact, so even a reordered float addition
 * can fail them.
 */
#include "Game/World/VillageNameHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

struct OffsetCase
{
    const char* text;
    // The offset is snapped to a multiple of this. The expected values fit adding half a cell and
    // cutting towards zero, so negative sums do not round to the nearest multiple: for "A" y is
    // about -32.37, and with a cell of 10, -3.24 + 0.5 = -2.74 is cut to -2, giving -20.
    float cell;
    float x, y;
};

// Reference offsets computed outside the game from the hash's definition and the lattice tables.
// "A" shows the descending weights ending at -1; the Icelandic name has bytes above 127.
const OffsetCase kOffsets[] = {
    {"", 10.0f, 0.0f, 0.0f},
    {"", 31.0f, 0.0f, 0.0f},
    {"", 1.0f, 0.0f, 0.0f},
    {"A", 10.0f, 40.0f, -20.0f},
    {"A", 31.0f, 31.0f, 0.0f},
    {"A", 1.0f, 35.0f, -31.0f},
    {"Iceholm", 10.0f, 960.0f, 910.0f},
    {"Iceholm", 31.0f, 961.0f, 899.0f},
    {"Iceholm", 1.0f, 964.0f, 912.0f},
    {"Iceholm igloos", 10.0f, 3870.0f, 3740.0f},
    {"Iceholm igloos", 31.0f, 3875.0f, 3751.0f},
    {"Iceholm igloos", 1.0f, 3866.0f, 3741.0f},
    {"\xc3\x8dsafj\xc3\xb6r\xc3\xb0ur", 10.0f, 1160.0f, 270.0f},
    {"\xc3\x8dsafj\xc3\xb6r\xc3\xb0ur", 31.0f, 1147.0f, 279.0f},
    {"\xc3\x8dsafj\xc3\xb6r\xc3\xb0ur", 1.0f, 1162.0f, 270.0f},
};

TEST(VillageNameHashTest, OffsetsMatchTheReference)
{
    for (const OffsetCase& c : kOffsets)
    {
        const VillageOffset o = VillageNameOffset(c.text, c.cell);
        // Exact equality is intended: the expected offsets are whole numbers that a float holds
        // without error.
        EXPECT_EQ(o.x, c.x) << '"' << c.text << "\" cell " << c.cell;
        EXPECT_EQ(o.y, c.y) << '"' << c.text << "\" cell " << c.cell;
    }
}

// A cell of 2^-14 snaps to far less than a unit, so these pin the two single-precision sums
// themselves (the order of the additions, the weights, float throughout) and not only their
// rounding to a coarse cell.
TEST(VillageNameHashTest, FineCellPinsTheSumsThemselves)
{
    // A power of two, so dividing by it and multiplying back adds no rounding error of its own.
    const float fine = 1.0f / 16384.0f;
    const OffsetCase cases[] = {
        {"A", fine, 35.061279296875f, -32.372802734375f},
        {"Iceholm", fine, 964.3729248046875f, 912.115478515625f},
        {"Iceholm igloos", fine, 3865.99267578125f, 3740.995361328125f},
        {"Iceholm Shrubs", fine, 4711.2041015625f, 3760.976318359375f},
        {"Iceholm rocks", fine, 4480.41552734375f, 2709.934326171875f},
        {"Iceholm trees", fine, 3726.01953125f, 3285.218017578125f},
        {"\xc3\x8dsafj\xc3\xb6r\xc3\xb0ur", fine, 1162.0985107421875f, 270.47021484375f},
    };
    for (const OffsetCase& c : cases)
    {
        const VillageOffset o = VillageNameOffset(c.text, c.cell);
        EXPECT_EQ(o.x, c.x) << '"' << c.text << '"';
        EXPECT_EQ(o.y, c.y) << '"' << c.text << '"';
    }
}

TEST(VillageNameHashTest, ZeroOrNaNCellActsAsTen)
{
    for (const char* text : {"", "A", "Iceholm", "Iceholm Shrubs", "\xff\x80\x7f"})
    {
        const VillageOffset ten = VillageNameOffset(text, 10.0f);
        // Negative zero compares equal to zero, but NaN compares equal to nothing, so a plain test
        // against zero would let it through into the result.
        for (float cell : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()})
        {
            const VillageOffset o = VillageNameOffset(text, cell);
            EXPECT_EQ(o.x, ten.x) << text;
            EXPECT_EQ(o.y, ten.y) << text;
        }
    }
}

TEST(VillageNameHashTest, LongAndHighByteNamesStayFinite)
{
    std::string utf8;
    // The piece is 14 bytes long, so fifteen copies make 210, which are then cut to exactly 200.
    // The reference offsets below belong to that length.
    while (utf8.size() < 200)
        utf8 += "\xc3\x8dsafj\xc3\xb6r\xc3\xb0ur ";
    utf8.resize(200);
    const VillageOffset o = VillageNameOffset(utf8, 10.0f);
    EXPECT_EQ(o.x, 208860.0f);
    EXPECT_EQ(o.y, -80440.0f);

    // These have no reference values. They drive the sums far in either direction, and only a
    // finite result is asked for.
    const std::string texts[] = {std::string(100000, '\xff'), std::string(100000, 'z'),
                                 std::string(5000, '\x80') + std::string(5000, '\x7f')};
    for (const std::string& text : texts)
    {
        for (float cell : {1.0f, 13.0f, 37.0f})
        {
            const VillageOffset v = VillageNameOffset(text, cell);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << text.size() << " cell " << cell;
        }
    }
}

} // namespace
