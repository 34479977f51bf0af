#include "Game/World/ColorRamp.h"

namespace zr
{
namespace
{

// trunc(fraction × count) kept on the ramp: a time a hair below midnight rounds its day
// fraction up to 1.0 in float, which would read one column past the last; a fraction below 0
// or NaN reads the first.
unsigned ColumnOf(float fraction, unsigned count)
{
    const float at = fraction * float(count);
    if (!(at > 0.0f))
        return 0;
    return at >= float(count) ? count - 1 : unsigned(at);
}

} // namespace

void ColorRamp::Assign(unsigned width, unsigned height, const std::vector<std::uint8_t>& bgr)
{
    Clear();
    if (width == 0 || height == 0 || bgr.size() / 3 / width < height)
        return;
    width_ = width;
    height_ = height;
    bgr_.assign(bgr.begin(), bgr.begin() + std::ptrdiff_t(width) * height * 3);
}

void ColorRamp::Clear()
{
    width_ = height_ = 0;
    bgr_.clear();
}

RampColor ColorRamp::Sample(float dayFraction, float cloudCover) const
{
    if (!IsLoaded())
        return {};
    const unsigned column = ColumnOf(dayFraction, width_);
    // min(trunc((height − 1) × cover), height − 1).
    const float rowAt = float(height_ - 1) * cloudCover;
    const unsigned row = !(rowAt > 0.0f) ? 0u : (rowAt >= float(height_ - 1) ? height_ - 1 : unsigned(rowAt));
    const std::uint8_t* texel = &bgr_[(std::size_t(row) * width_ + column) * 3];
    return {texel[2], texel[1], texel[0]};
}

} // namespace zr
