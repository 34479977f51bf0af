/*
 * Sums panned mono notes into per-side buses and a mono reverb send, then turns them into one
 * interleaved stereo loop. Notes go in through Add first; Render reads the buses without changing
 * them, lays down the dry and chorused sound, and adds the reverb on top. LimitLoop is a separate
 * last step: RenderCue calls it after the loudness gain, because its ceiling is an absolute sample
 * value that a later gain would shift.
 */
#include "MusicMix.h"

#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace contentgen
{

LoopMix::LoopMix(std::size_t frames, int rate) : frames_(frames), rate_(rate)
{
    for (int c = 0; c < 2; ++c)
    {
        dry_[c].assign(frames, 0.0f);
        chorus_[c].assign(frames, 0.0f);
    }
    send_.assign(frames, 0.0f);
}

// A sound longer than the loop wraps as often as needed and adds onto itself.
void LoopMix::Add(Bus bus, std::size_t at, const std::vector<float>& mono, double pan, double send)
{
    if (frames_ == 0)
        return;
    // Maps pan -1..1 to 0..pi/2, so the squares of the two gains sum to 1: pan 0 gives about 0.707
    // on each side, pan -1 gives 1 and 0.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
    const auto left = static_cast<float>(std::cos(angle));
    const auto right = static_cast<float>(std::sin(angle));
    const auto s = static_cast<float>(send);
    std::vector<float>* out = bus == kChorus ? chorus_ : dry_;
    std::size_t i = at % frames_;
    for (float v : mono)
    {
        out[0][i] += v * left;
        out[1][i] += v * right;
        // Taken before panning, so a note's pan does not change how much reverb it gets.
        send_[i] += v * s;
        if (++i == frames_)
            i = 0;
    }
}

namespace
{

// Reads `x` at fractional `back` frames before frame `i`, around the loop.
float ReadBack(const std::vector<float>& x, std::size_t i, double back)
{
    // With 100 frames, i = 2 and back = 5.25, k is 5, a is 97 and b is 96, mixed 0.75 to 0.25.
    const std::size_t n = x.size();
    const double whole = std::floor(back);
    const auto k = static_cast<std::size_t>(whole) % n;
    const double frac = back - whole;
    const std::size_t a = i >= k ? i - k : i + n - k;
    const std::size_t b = a == 0 ? n - 1 : a - 1;
    return static_cast<float>(x[a] * (1.0 - frac) + x[b] * frac);
}

// A loop's LFO: a whole number of cycles per loop, near `hz`.
double LoopRate(double hz, std::size_t frames, int rate)
{
    const double seconds = static_cast<double>(frames) / rate;
    // A 9 s loop at 0.35 Hz has 3.15 cycles, rounded to 3, so the rate becomes 0.333 Hz. The
    // minimum of one cycle keeps the LFO moving in very short loops.
    return std::max(1.0, std::round(hz * seconds)) / seconds;
}

// Eight delay lines fed back through a Householder matrix, each line losing its highs, read out
// to left and right with different signs; two allpasses smear the input first.
class Reverb
{
public:
    Reverb(const RoomSettings& room, int rate)
    {
        static const int lengths[8] = {1103, 1327, 1559, 1801, 2039, 2269, 2521, 2753};
        for (int i = 0; i < 8; ++i)
        {
            const auto n = static_cast<std::size_t>(lengths[i] * room.size * rate / 44100.0);
            lines_[i].assign(std::max<std::size_t>(n, 16), 0.0f);
            // Longer lines lose more per pass, so all eight fade at the same rate. A line of 1103
            // frames with a 1.1 s decay at 44100 Hz passes about 44 times in that time and gets a
            // gain near 0.855.
            gain_[i] =
                std::pow(10.0, -3.0 * static_cast<double>(lines_[i].size()) / (room.decaySeconds * rate));
        }
        damp_ = 1.0 - std::clamp(room.damping, 0.0, 0.95);
        diffuse_[0].assign(static_cast<std::size_t>(142 * rate / 44100), 0.0f);
        diffuse_[1].assign(static_cast<std::size_t>(379 * rate / 44100), 0.0f);
        pre_.assign(static_cast<std::size_t>(0.018 * rate), 0.0f);
    }

    void Step(float in, float& left, float& right)
    {
        // Pre-delay.
        float x = pre_[preAt_];
        pre_[preAt_] = in;
        if (++preAt_ == pre_.size())
            preAt_ = 0;
        for (int k = 0; k < 2; ++k)
        {
            std::vector<float>& d = diffuse_[k];
            std::size_t& at = diffuseAt_[k];
            const float delayed = d[at];
            // The same 0.6 with opposite signs in feedback and output spreads the sound in time
            // while passing all frequencies equally.
            const float v = x + 0.6f * delayed;
            d[at] = v;
            if (++at == d.size())
                at = 0;
            x = delayed - 0.6f * v;
        }
        std::array<double, 8> out{};
        double sum = 0.0;
        // All eight outputs are read before any line is written, since the feedback of each needs
        // the full sum.
        for (int i = 0; i < 8; ++i)
        {
            out[i] = lines_[i][at_[i]];
            sum += out[i];
        }
        // The mix keeps the energy: a lone 1 returns as 0.75 to its own line and -0.25 to the
        // other seven, whose squares sum to 1. The decay therefore comes from gain_ and the
        // damping alone.
        const double householder = sum * (2.0 / 8.0);
        double l = 0.0, r = 0.0;
        for (int i = 0; i < 8; ++i)
        {
            l += (i & 2) ? -out[i] : out[i];
            r += (i & 1) ? -out[i] : out[i];
            double fed = (out[i] - householder) * gain_[i];
            low_[i] += damp_ * (fed - low_[i]);
            lines_[i][at_[i]] = static_cast<float>(low_[i] + ((i & 1) ? -x : x) * 0.35);
            if (++at_[i] == lines_[i].size())
                at_[i] = 0;
        }
        left = static_cast<float>(l * 0.35);
        right = static_cast<float>(r * 0.35);
    }

private:
    std::array<std::vector<float>, 8> lines_;
    std::array<std::size_t, 8> at_{};
    std::array<double, 8> gain_{}, low_{};
    double damp_ = 0.5;
    std::vector<float> diffuse_[2];
    std::size_t diffuseAt_[2] = {0, 0};
    std::vector<float> pre_;
    std::size_t preAt_ = 0;
};

} // namespace

std::vector<float> LoopMix::Render(const RoomSettings& room) const
{
    std::vector<float> out(frames_ * 2, 0.0f);
    if (frames_ == 0)
        return out;
    // The chorus: each side hears itself again 10 to 20 ms late, the two sides a quarter cycle
    // apart.
    const double lfo = LoopRate(0.35, frames_, rate_);
    for (std::size_t i = 0; i < frames_; ++i)
    {
        const double phase = 2.0 * kPi * lfo * static_cast<double>(i) / rate_;
        for (int c = 0; c < 2; ++c)
        {
            // With a chorusDepth of 0.6 the delay swings between 11.6 and 16.4 ms.
            const double ms = 14.0 + 4.0 * room.chorusDepth * std::sin(phase + c * 0.5 * kPi);
            const float wet = ReadBack(chorus_[c], i, ms * 0.001 * rate_);
            out[i * 2 + c] = dry_[c][i] + chorus_[c][i] + static_cast<float>(0.5 * room.chorusDepth) * wet;
        }
    }
    // The reverb runs two laps and keeps the second: by then the tail of the loop's end has
    // rung into its start.
    Reverb reverb(room, rate_);
    const auto wet = static_cast<float>(room.wet);
    for (int lap = 0; lap < 2; ++lap)
    {
        for (std::size_t i = 0; i < frames_; ++i)
        {
            float l, r;
            reverb.Step(send_[i], l, r);
            if (lap == 1)
            {
                out[i * 2] += wet * l;
                out[i * 2 + 1] += wet * r;
            }
        }
    }
    return out;
}

void LimitLoop(std::vector<float>& x, double ceiling, int rate)
{
    const std::size_t frames = x.size() / 2;
    if (frames == 0)
        return;
    std::vector<float> gain(frames, 1.0f);
    const auto ahead = static_cast<std::size_t>(0.004 * rate);
    bool any = false;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // The louder side sets one gain for both, so limiting does not shift the stereo image.
        const double top = std::max(std::fabs(x[i * 2]), std::fabs(x[i * 2 + 1]));
        if (top <= ceiling)
            continue;
        any = true;
        const double need = ceiling / top;
        // Lean in along a ramp over the frames before the peak.
        for (std::size_t k = 0; k <= ahead; ++k)
        {
            const std::size_t j = (i + frames - k) % frames;
            // A peak of 1.68 under a ceiling of 0.84 needs 0.5, and k = 88 of 176 gives about
            // 0.75. Where ramps overlap, the lowest gain wins.
            const double g = need + (1.0 - need) * static_cast<double>(k) / static_cast<double>(ahead + 1);
            gain[j] = std::min(gain[j], static_cast<float>(g));
        }
    }
    if (!any)
        return;
    // Let go over about 150 ms; two laps so the release carries across the loop's end.
    const double release = 1.0 - std::exp(-1.0 / (0.15 * rate));
    double g = 1.0;
    std::vector<float> smooth(frames);
    for (int lap = 0; lap < 2; ++lap)
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            // Drops at once to the ramped gain but recovers gradually, and never exceeds gain[i],
            // so the release cannot let a peak back through. The second lap overwrites the first,
            // starting from the gain reached at the loop's end.
            g = std::min(static_cast<double>(gain[i]), g + (1.0 - g) * release);
            smooth[i] = static_cast<float>(g);
        }
    }
    for (std::size_t i = 0; i < frames; ++i)
    {
        x[i * 2] *= smooth[i];
        x[i * 2 + 1] *= smooth[i];
    }
}

double Peak(const std::vector<float>& samples)
{
    double top = 0.0;
    for (float v : samples)
        top = std::max(top, static_cast<double>(std::fabs(v)));
    return top;
}

} // namespace contentgen
