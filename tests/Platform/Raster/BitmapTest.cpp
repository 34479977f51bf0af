/*
 * Draws ellipses and rectangles on small bitmaps and compares the outcome with pictures written as
 * text. Blank prepares a white canvas, the drawing call puts ink on it, and Picture turns the
 * pixels back into rows of characters. The large circle is checked pixel by pixel for symmetry and
 * bounds instead, and the last test covers reads outside a bitmap and drawing on one without
 * width.
 */
#include "Platform/Raster/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr plat::RasterColor kWhite = 0xFFFFFFu;
constexpr plat::RasterColor kInk = 0x000000u;

// The bitmap as rows of '#' (ink) and '.' (white).
std::vector<std::string> Picture(const plat::RasterBitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        std::string row;
        // Whatever is not exactly white becomes '#', so a pixel of some wrong colour looks like
        // ink here.
        for (int x = 0; x < bitmap.Width(); ++x)
            row += bitmap.GetPixel(x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// The fill is needed because a new bitmap is black, the same value as kInk, and would read as
// covered all over.
plat::RasterBitmap Blank(int w, int h)
{
    plat::RasterBitmap bitmap(w, h);
    bitmap.FillRect(0, 0, w, h, kWhite);
    return bitmap;
}

struct EllipseCase
{
    const char* what;
    int left, top, right, bottom;
    std::vector<std::string> expected;
};

TEST(RasterBitmapTest, EllipsesCoverPixelCentresInsideTheInscribedEllipse)
{
    // A pixel is inked when its centre lies inside. In the even circle the centre is 2,2 and the
    // radius 2: pixel 0,0 has its centre 1.5 away on both axes, and 2.25 + 2.25 = 4.5 exceeds 4,
    // while pixel 1,0 gives 0.25 + 2.25 = 2.5 and is covered. The widest box is 2^32 - 1 across,
    // so its width does not fit an int.
    const EllipseCase cases[] = {
        {"single pixel", 1, 1, 2, 2, {"....", ".#..", "....", "...."}},
        {"even circle", 0, 0, 4, 4, {".##.", "####", "####", ".##."}},
        {"odd circle", 0, 0, 5, 5, {".###.", "#####", "#####", "#####", ".###."}},
        {"wide ellipse", 0, 0, 6, 4, {".####.", "######", "######", ".####."}},
        {"corners reversed", 4, 4, 0, 0, {".##.", "####", "####", ".##."}},
        {"clipped at the top left", -2, -2, 2, 2, {"##..", "#...", "....", "...."}},
        {"right and bottom edges excluded", 0, 0, 2, 2, {"##..", "##..", "....", "...."}},
        {"empty width", 1, 0, 1, 4, {"....", "....", "....", "...."}},
        {"whole coordinate range", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {"####", "####", "####", "####"}},
    };
    for (const EllipseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The canvas takes its size from the expected picture, whose rows must therefore have
        // equal length.
        const int w = static_cast<int>(c.expected[0].size());
        const int h = static_cast<int>(c.expected.size());
        plat::RasterBitmap bitmap = Blank(w, h);
        bitmap.Ellipse(c.left, c.top, c.right, c.bottom, kInk);
        EXPECT_EQ(Picture(bitmap), c.expected);
    }
}

TEST(RasterBitmapTest, LargeCircleStaysInsideItsBoxAndIsSymmetric)
{
    plat::RasterBitmap bitmap = Blank(256, 256);
    // Right and bottom are exclusive, so the circle covers at most pixels 19 to 235. The mirror
    // image of x is therefore 19 + 235 - x = 254 - x.
    bitmap.Ellipse(19, 19, 236, 236, kInk);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const bool ink = bitmap.GetPixel(x, y) == kInk;
            if (x < 19 || x >= 236 || y < 19 || y >= 236)
                ASSERT_FALSE(ink) << x << "," << y;
            else
            {
                // Mirror images about the box centre (19 + 236) / 2 and the diagonal agree.
                ASSERT_EQ(ink, bitmap.GetPixel(254 - x, y) == kInk) << x << "," << y;
                // Swapping x and y is a fair test because the box is square and starts at the same
                // offset on both axes.
                ASSERT_EQ(ink, bitmap.GetPixel(y, x) == kInk) << x << "," << y;
            }
        }
    EXPECT_EQ(bitmap.GetPixel(127, 19), kInk); // the top of the circle touches its box
    EXPECT_EQ(bitmap.GetPixel(19, 127), kInk);
    EXPECT_EQ(bitmap.GetPixel(235, 127), kInk);
    EXPECT_EQ(bitmap.GetPixel(19, 19), kWhite);
}

TEST(RasterBitmapTest, FillRectCoversLeftTopUpToRightBottomExclusive)
{
    plat::RasterBitmap bitmap(5, 4);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0u); // a new bitmap is black
    bitmap.FillRect(0, 0, 5, 4, kWhite);
    bitmap.FillRect(1, 1, 3, 3, kInk);
    bitmap.FillRect(3, 0, 3, 4, kInk);   // zero width
    bitmap.FillRect(4, 3, 2, 1, kInk);   // inverted: nothing
    bitmap.FillRect(4, -5, 99, 1, kInk); // clipped
    // Of the clipped rectangle only pixel 4,0 is left, which is the mark at the end of the first
    // row.
    const std::vector<std::string> expected = {"....#", ".##..", ".##..", "....."};
    EXPECT_EQ(Picture(bitmap), expected);
}

TEST(RasterBitmapTest, ReadsOutsideTheBitmapAreInvalid)
{
    plat::RasterBitmap bitmap(3, 2);
    // One step beyond each of the four edges, then the extreme values.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MAX, INT_MIN}})
        EXPECT_EQ(bitmap.GetPixel(x, y), plat::kRasterInvalidColor);
    // A negative width gives a bitmap of width 0, on which the drawing calls must do nothing.
    plat::RasterBitmap empty(-4, 7);
    EXPECT_EQ(empty.Width(), 0);
    empty.Ellipse(0, 0, 5, 5, kInk);
    empty.FillRect(0, 0, 5, 5, kInk);
    EXPECT_EQ(empty.GetPixel(0, 0), plat::kRasterInvalidColor);
}

} // namespace
