/*
 * Runs each channel of a stereo signal through two filters in series, sums the squared output over
 * tenths of a second, joins four neighbouring sums into overlapping blocks and averages the blocks
 * that pass a gate. The mean from the first gate sets the level of the second.
 */
#include "Loudness.h"

#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace contentgen
{

namespace
{

struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values must move on first, or x1 and y1 would be overwritten before they reach
        // x2 and y2.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two K-weighting stages, made for `rate` from their analogue prototypes by the bilinear
// transform: a +4 dB shelf above about 1.7 kHz (the head), and a high-pass near 38 Hz.
Biquad Shelf(int rate)
{
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(int rate)
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double Lufs(double meanSquare)
{
    // The floor keeps the logarithm finite for digital silence, which comes out near -200.7.
    return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20));
}

} // namespace

double IntegratedLoudness(const std::vector<float>& x, int rate)
{
    const std::size_t frames = x.size() / 2;
    const auto hop = static_cast<std::size_t>(rate / 10);
    if (hop == 0 || frames < hop * 4)
        return -70.0;
    // Weighted energy per 100 ms quarter-block, both channels summed.
    std::vector<double> quarters(frames / hop, 0.0);
    for (int c = 0; c < 2; ++c)
    {
        // Fresh filters per channel, so the right one starts without the left one's memory.
        Biquad shelf = Shelf(rate), high = HighPass(rate);
        for (std::size_t i = 0; i < quarters.size() * hop; ++i)
        {
            const double y = high(shelf(x[i * 2 + static_cast<std::size_t>(c)]));
            quarters[i / hop] += y * y;
        }
    }
    std::vector<double> blocks;
    // The window slides by one quarter, so 7 quarters give 4 blocks.
    for (std::size_t q = 0; q + 4 <= quarters.size(); ++q)
        blocks.push_back((quarters[q] + quarters[q + 1] + quarters[q + 2] + quarters[q + 3]) /
                         static_cast<double>(hop * 4));
    auto gatedMean = [&](double gate)
    {
        double sum = 0.0;
        std::size_t n = 0;
        for (double b : blocks)
        {
            if (Lufs(b) > gate)
                sum += b, ++n;
        }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0)
        return -70.0;
    // The loudest block is at least as loud as the mean, so something always clears a gate 10
    // below it.
    return Lufs(gatedMean(Lufs(absolute) - 10.0));
}

} // namespace contentgen
