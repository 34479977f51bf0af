#pragma once
// A colour ramp of the sky: columns run through the day from midnight, rows from a clear sky
// (row 0) to full cloud. The weather keeps a copy of the ramp's texels instead of locking the
// texture every time it relights.
#include <cstdint>
#include <vector>

namespace zr
{

struct RampColor
{
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
};

class ColorRamp
{
public:
    // Texels row by row, each blue, green, red as the texture keeps them; a size of 0 or too few
    // texels leaves the ramp unloaded.
    void Assign(unsigned width, unsigned height, const std::vector<std::uint8_t>& bgr);
    void Clear();
    bool IsLoaded() const { return width_ > 0 && height_ > 0; }
    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }

    // The texel of the day fraction's column and the cloud cover's row; white when unloaded.
    RampColor Sample(float dayFraction, float cloudCover) const;

private:
    unsigned width_ = 0;
    unsigned height_ = 0;
    std::vector<std::uint8_t> bgr_;
};

} // namespace zr
