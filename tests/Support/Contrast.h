#pragma once
// How well a text reads on a rendered frame: its letters are the pixels of its colour inside its
// box, and what lies behind them every other pixel of the letters' own box more than two pixels
// from a letter. The contrast ratio is relative luminance's, as the web's accessibility rules
// measure it, taken against the least distinct twentieth of the pixels behind the letters.
#include "Support/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace test
{

inline constexpr double kLeastContrast = 4.5;

inline double LuminanceChannel(std::uint32_t value)
{
    const double c = static_cast<double>(value & 0xFFu) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(std::uint32_t argb)
{
    return 0.2126 * LuminanceChannel(argb >> 16) + 0.7152 * LuminanceChannel(argb >> 8) +
           0.0722 * LuminanceChannel(argb);
}

inline double Contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextMeasure
{
    bool seen = false;       // some of its pixels have the text's colour
    double letters = 0.0;    // the share of the letters' box in the text's colour
    double contrast = 0.0;   // against the least distinct twentieth of the pixels around its letters
    std::uint32_t worst = 0; // a pixel of that twentieth
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // the letters' box, in pixels, ends included
};

// The text of that colour inside the box [left, right) x [top, bottom), in pixels.
inline TextMeasure MeasureText(const Picture& frame, int left, int top, int right, int bottom,
                               std::uint32_t textColour)
{
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    left = std::clamp(left, 0, w), right = std::clamp(right, 0, w);
    top = std::clamp(top, 0, h), bottom = std::clamp(bottom, 0, h);
    const std::uint32_t colour = textColour | 0xFF000000u;
    std::vector<std::uint8_t> letter(static_cast<std::size_t>(w) * h, 0);
    TextMeasure m;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ChannelDifference(frame.At(x, y), colour) < 40)
            {
                letter[static_cast<std::size_t>(y) * w + x] = 1;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return m;
    m.seen = true;
    m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
    x0 = std::max(0, x0 - 3), y0 = std::max(0, y0 - 3), x1 = std::min(w - 1, x1 + 3),
    y1 = std::min(h - 1, y1 + 3);
    const auto nearLetter = [&](int x, int y)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h && letter[static_cast<std::size_t>(v) * w + u] != 0)
                    return true;
            }
        return false;
    };
    int letters = 0, area = 0;
    std::vector<std::pair<double, std::uint32_t>> around;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            ++area;
            letters += letter[static_cast<std::size_t>(y) * w + x];
            if (!nearLetter(x, y))
                around.emplace_back(Contrast(colour, frame.At(x, y)), frame.At(x, y));
        }
    m.letters = static_cast<double>(letters) / area;
    if (around.empty())
        return m;
    std::sort(around.begin(), around.end());
    const auto& twentieth = around[around.size() / 20];
    m.contrast = twentieth.first;
    m.worst = twentieth.second;
    return m;
}

} // namespace test
