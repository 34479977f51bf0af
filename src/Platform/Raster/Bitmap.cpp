/*
 * Keeps a picture in memory as one row-by-row array of colours and paints solid rectangles and
 * ellipses into it. Both drawing calls clip their bounds to the bitmap before looping, so y *
 * width_ + x stays inside the array with no check per pixel, while pixel reads test their own
 * coordinates.
 */
#include "Platform/Raster/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace plat
{

namespace
{

// Drawing coordinates live in a 28-bit signed space, as on the desktop; clamping there keeps the
// ellipse test's products inside 128 bits.
constexpr int kCoordLimit = 1 << 27;

inline int ClampCoord(int v)
{
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

using Wide = __int128;

} // namespace

// The array size is computed from the clamped members, which works because width_ and height_ are
// declared before pixels_ and so are initialised first.
RasterBitmap::RasterBitmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u)
{
}

void RasterBitmap::FillRect(int left, int top, int right, int bottom, RasterColor color)
{
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, width_);
    const int y1 = std::min(bottom, height_);
    // A rectangle that is empty or wholly outside gives x0 >= x1 or y0 >= y1, and nothing is
    // painted.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)] = color;
}

void RasterBitmap::Ellipse(int left, int top, int right, int bottom, RasterColor color)
{
    left = ClampCoord(left);
    top = ClampCoord(top);
    right = ClampCoord(right);
    bottom = ClampCoord(bottom);
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right == left || bottom == top)
        return;

    // In doubled coordinates the pixel centre (x + 0.5) becomes 2x + 1 and the ellipse centre the
    // sum of the edges, so the whole test is exact integer arithmetic.
    const Wide w = static_cast<Wide>(right) - left;
    const Wide h = static_cast<Wide>(bottom) - top;
    const Wide cx = static_cast<Wide>(left) + right;
    const Wide cy = static_cast<Wide>(top) + bottom;
    // A centre is inside when (dx/w)^2 + (dy/h)^2 <= 1; multiplying through by w*w*h*h avoids
    // division. For the rectangle 0, 0, 4, 4 the limit is 256: pixel (0,0) has dx = dy = -3 and
    // gives 288, so it is left out, while (1,0) gives 16 + 144 = 160 and is painted.
    const Wide limit = w * w * h * h;

    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, width_);
    const int y1 = std::min(bottom, height_);
    for (int y = y0; y < y1; ++y)
    {
        const Wide dy = 2 * static_cast<Wide>(y) + 1 - cy;
        const Wide rowTerm = dy * dy * w * w;
        for (int x = x0; x < x1; ++x)
        {
            const Wide dx = 2 * static_cast<Wide>(x) + 1 - cx;
            if (dx * dx * h * h + rowTerm <= limit)
                pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(x)] = color;
        }
    }
}

RasterColor RasterBitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return kRasterInvalidColor;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

} // namespace plat
