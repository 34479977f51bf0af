#pragma once
// A small memory bitmap with the few drawing calls the game makes on its off-screen masks: filled
// rectangles, filled and outlined ellipses and pixel reads. Coverage follows the desktop drawing
// conventions the masks were made with: a rectangle (left, top, right, bottom) covers columns
// left to right - 1 and rows top to bottom - 1; an ellipse covers the pixels of its bounding
// rectangle whose centres lie inside or on the ellipse inscribed in that rectangle, outline
// included (outline and fill are one colour in every use).
#include <cstdint>
#include <vector>

namespace plat
{

// Colours are 0x00BBGGRR values, as the game stores them.
using RasterColor = std::uint32_t;
constexpr RasterColor kRasterInvalidColor = 0xFFFFFFFFu; // read outside the bitmap

class RasterBitmap
{
public:
    // A new bitmap is black, as a fresh display-compatible bitmap is. Negative sizes count as 0.
    RasterBitmap(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Rectangles with right <= left or bottom <= top draw nothing; everything is clipped.
    void FillRect(int left, int top, int right, int bottom, RasterColor color);
    // The corners may come in either order; an empty rectangle draws nothing. Coordinates beyond
    // +-2^27 are clamped to it.
    void Ellipse(int left, int top, int right, int bottom, RasterColor color);

    RasterColor GetPixel(int x, int y) const;

private:
    int width_;
    int height_;
    std::vector<RasterColor> pixels_;
};

} // namespace plat
