#include "MusicInstruments.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace contentgen
{

namespace
{

constexpr int kTableBits = 12;
constexpr std::size_t kTableSize = std::size_t(1) << kTableBits;

// One cycle of a wave, read with linear interpolation by a phase in cycles.
class Table
{
public:
    template <typename Wave> explicit Table(Wave wave)
    {
        for (std::size_t i = 0; i <= kTableSize; ++i)
            v_[i] = static_cast<float>(wave(2.0 * kPi * static_cast<double>(i) / kTableSize));
    }
    float operator()(double cycles) const
    {
        const double x = (cycles - std::floor(cycles)) * kTableSize;
        const auto i = static_cast<std::size_t>(x);
        const double f = x - static_cast<double>(i);
        return static_cast<float>(v_[i] + (v_[i + 1] - v_[i]) * f);
    }

private:
    std::array<float, kTableSize + 1> v_{};
};

const Table& Sine()
{
    static const Table t([](double p) { return std::sin(p); });
    return t;
}

// A soft sawtooth: fourteen harmonics, rolled off above the sixth, so the pad stays below the
// Nyquist limit over its whole range.
const Table& SoftSaw()
{
    static const Table t(
        [](double p)
        {
            double v = 0.0;
            for (int n = 1; n <= 14; ++n)
                v += std::sin(n * p) / n / (1.0 + (n / 6.0) * (n / 6.0));
            return v * 0.8;
        });
    return t;
}

std::size_t Frames(double seconds, int rate)
{
    return static_cast<std::size_t>(std::max(0.0, seconds) * rate);
}

// A smooth rise from 0 to 1 over `t` in 0..1.
double Ease(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Fades the last `seconds` of a note's buffer to silence, so a cut tail never clicks.
void FadeTail(std::vector<float>& s, double seconds, int rate)
{
    const std::size_t n = std::min(s.size(), Frames(seconds, rate));
    for (std::size_t i = 0; i < n; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(Ease(static_cast<double>(i) / static_cast<double>(n)));
}

// Karplus-Strong: a burst of filtered noise circulating in a delay line one period long, each
// pass averaged with its neighbour (the string losing its highs) and tuned to the exact period by
// a first-order allpass. `position` plucks closer to the bridge when small (brighter).
std::vector<float> PluckedString(double hz, double held, double velocity, double brightness, double position,
                                 double ring, int rate, Rng& rng)
{
    const double period = rate / hz;
    const auto delay = static_cast<std::size_t>(std::max(2.0, std::floor(period - 0.5 - 0.1)));
    const double frac = period - 0.5 - static_cast<double>(delay);
    const double c = (1.0 - frac) / (1.0 + frac);
    std::vector<float> line(delay);
    double lp = 0.0, mean = 0.0;
    const double cut = std::clamp(brightness * (0.5 + 0.5 * velocity), 0.05, 1.0);
    for (float& v : line)
    {
        lp += cut * (rng.Noise() - lp);
        v = static_cast<float>(lp);
        mean += lp;
    }
    mean /= static_cast<double>(delay);
    // Plucking at a point along the string cancels the harmonics that have a node there.
    const auto comb =
        std::max<std::size_t>(1, static_cast<std::size_t>(position * static_cast<double>(delay)));
    std::vector<float> burst(line);
    for (std::size_t i = 0; i < delay; ++i)
        line[i] = static_cast<float>((burst[i] - mean) - (i >= comb ? burst[i - comb] - mean : 0.0));
    double peak = 1e-9;
    for (float v : line)
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    for (float& v : line)
        v = static_cast<float>(v / peak * velocity);

    // The string rings `ring` seconds to -60 dB, then is damped once the note is let go.
    const double keep = std::pow(10.0, -3.0 / (hz * ring));
    const double muted = std::pow(10.0, -3.0 / (hz * 0.25));
    const std::size_t heldFrames = Frames(held, rate);
    std::vector<float> out(heldFrames + Frames(0.4, rate));
    std::size_t at = 0;
    double previous = 0.0, apIn = 0.0, apOut = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double cur = line[at];
        const double avg = 0.5 * (cur + previous);
        previous = cur;
        const double ap = c * avg + apIn - c * apOut;
        apIn = avg;
        apOut = ap;
        line[at] = static_cast<float>(ap * (i < heldFrames ? keep : muted));
        out[i] = static_cast<float>(cur);
        if (++at == delay)
            at = 0;
    }
    FadeTail(out, 0.05, rate);
    return out;
}

// Attack, hold and release around a held note, eased at both ends.
double Swell(double t, double held, double attack, double release)
{
    if (t < attack)
        return Ease(t / attack);
    if (t < held)
        return 1.0;
    return 1.0 - Ease((t - held) / release);
}

std::vector<float> Pad(double hz, double held, double velocity, bool bass, int rate)
{
    const double attack = bass ? 0.6 : std::min(1.2, std::max(0.3, held * 0.35));
    const double release = bass ? 1.0 : 1.4;
    std::vector<float> out(Frames(held + release, rate));
    const double detune[3] = {-0.0045, 0.0, 0.0052}; // cents apart, for a slow beating
    double phase[3] = {0.0, 0.31, 0.67};
    double low = 0.0;
    const double cut = 1.0 - std::exp(-2.0 * kPi * (bass ? 400.0 : 1600.0) / rate);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            phase[k] += hz * (1.0 + detune[k]) / rate;
            v += bass ? Sine()(phase[k]) + 0.3 * Sine()(2.0 * phase[k]) : SoftSaw()(phase[k]);
        }
        low += cut * (v - low);
        out[i] = static_cast<float>(low * velocity * Swell(t, held, attack, release) / 3.0);
    }
    return out;
}

// FM: a sine carrier whose phase a second sine bends by an index that falls as the note sounds.
// Celesta: modulator at four times the pitch (odd partials, glassy), short bright strike; bell: an
// inharmonic 1.4, a long ring and a low hum.
std::vector<float> Struck(double hz, double held, double velocity, bool bell, int rate)
{
    const double ringSeconds = bell ? 5.0 : 2.2;
    const double length = std::min(ringSeconds, std::max(held + 0.8, bell ? 3.0 : 1.2));
    std::vector<float> out(Frames(length, rate));
    const double ratio = bell ? 1.4 : 4.0;
    const double index = (bell ? 2.4 : 1.3) * (0.6 + 0.4 * velocity);
    const double strike = bell ? 0.7 : 0.22;
    const double decay = bell ? 1.3 : 0.7;
    double pc = 0.0, pm = 0.0, hum = 0.0, bright = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        pc += hz / rate;
        pm += hz * ratio / rate;
        hum += hz * 0.5 / rate;
        bright += hz * 2.0 / rate;
        const double idx = index * std::exp(-t / strike) + 0.12;
        const double v = Sine()(pc + idx * Sine()(pm) / (2.0 * kPi));
        double s = v * std::exp(-t / decay);
        if (bell)
            s += 0.18 * Sine()(hum) * std::exp(-t / 2.5);
        else
            s += 0.25 * Sine()(bright) * std::exp(-t / 0.15);
        const double attack = std::min(1.0, t / 0.0015);
        out[i] = static_cast<float>(s * attack * velocity);
    }
    FadeTail(out, 0.3, rate);
    return out;
}

// A flute: a sine with a little second and third harmonic, vibrato that grows in after the
// attack, and breath noise.
std::vector<float> Flute(double hz, double held, double velocity, int rate, Rng& rng)
{
    const double release = 0.14;
    std::vector<float> out(Frames(held + release, rate));
    double phase = 0.0, lp = 0.0, lp2 = 0.0;
    const double vibratoRate = 5.0 + rng.Range(-0.3, 0.3);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double vibrato = 1.0 + 0.0035 * Ease(t / 0.5) * Sine()(vibratoRate * t);
        phase += hz * vibrato / rate;
        const double tone = Sine()(phase) + 0.22 * Sine()(2.0 * phase) + 0.07 * Sine()(3.0 * phase);
        lp += 0.25 * (rng.Noise() - lp);
        lp2 += 0.05 * (lp - lp2);
        const double breath = (lp - lp2) * (0.5 + 1.5 * std::exp(-t / 0.08));
        const double env = Swell(t, held, 0.07, release) * (1.0 - 0.15 * Ease(t / 2.0));
        out[i] = static_cast<float>((tone + 0.35 * breath) * env * velocity);
    }
    return out;
}

std::vector<float> Kick(double velocity, int rate)
{
    std::vector<float> out(Frames(0.45, rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        phase += (48.0 + 60.0 * std::exp(-t / 0.035)) / rate;
        out[i] =
            static_cast<float>(Sine()(phase) * std::exp(-t / 0.11) * std::min(1.0, t / 0.002) * velocity);
    }
    FadeTail(out, 0.05, rate);
    return out;
}

// Noise, high-passed for the shaker and band-passed for the brush.
std::vector<float> Noise(double velocity, bool brush, int rate, Rng& rng)
{
    const double length = brush ? 0.35 : 0.12;
    const double attack = brush ? 0.012 : 0.003;
    const double decay = brush ? 0.09 : 0.028;
    std::vector<float> out(Frames(length, rate));
    double low = 0.0, band = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double x = rng.Noise();
        low += (brush ? 0.08 : 0.35) * (x - low);
        double v = x - low;
        if (brush)
        {
            band += 0.35 * (v - band);
            v = band;
        }
        out[i] = static_cast<float>(v * std::min(1.0, t / attack) * std::exp(-t / decay) * velocity);
    }
    FadeTail(out, 0.02, rate);
    return out;
}

struct Channel
{
    double gain;
    double send;
    LoopMix::Bus bus;
};

Channel ChannelOf(Instrument instrument)
{
    switch (instrument)
    {
    case Instrument::Pluck:
        return {0.55, 0.25, LoopMix::kChorus};
    case Instrument::PluckBass:
        return {0.55, 0.08, LoopMix::kDry};
    case Instrument::Pad:
        return {0.22, 0.35, LoopMix::kChorus};
    case Instrument::PadBass:
        return {0.2, 0.1, LoopMix::kDry};
    case Instrument::Celesta:
        return {0.3, 0.35, LoopMix::kDry};
    case Instrument::Bell:
        return {0.26, 0.45, LoopMix::kDry};
    case Instrument::Flute:
        return {0.21, 0.3, LoopMix::kDry};
    case Instrument::Kick:
        return {0.55, 0.04, LoopMix::kDry};
    case Instrument::Shaker:
        return {0.3, 0.12, LoopMix::kDry};
    case Instrument::Brush:
        return {0.45, 0.2, LoopMix::kDry};
    }
    return {0.0, 0.0, LoopMix::kDry};
}

} // namespace

std::vector<float> RenderNote(const Note& n, int rate, Rng& rng)
{
    const double hz = MidiToHz(n.midi);
    switch (n.instrument)
    {
    case Instrument::Pluck:
        return PluckedString(hz, std::max(n.length, 0.6), n.velocity, 0.4, 0.14, 2.5, rate, rng);
    case Instrument::PluckBass:
        return PluckedString(hz, n.length, n.velocity, 0.22, 0.25, 3.5, rate, rng);
    case Instrument::Pad:
        return Pad(hz, n.length, n.velocity, false, rate);
    case Instrument::PadBass:
        return Pad(hz, n.length, n.velocity, true, rate);
    case Instrument::Celesta:
        return Struck(hz, n.length, n.velocity, false, rate);
    case Instrument::Bell:
        return Struck(hz, n.length, n.velocity, true, rate);
    case Instrument::Flute:
        return Flute(hz, n.length, n.velocity, rate, rng);
    case Instrument::Kick:
        return Kick(n.velocity, rate);
    case Instrument::Shaker:
        return Noise(n.velocity, false, rate, rng);
    case Instrument::Brush:
        return Noise(n.velocity, true, rate, rng);
    }
    return {};
}

void Play(const Note& n, LoopMix& mix, Rng& rng)
{
    std::vector<float> sound = RenderNote(n, mix.Rate(), rng);
    const Channel ch = ChannelOf(n.instrument);
    for (float& v : sound)
        v = static_cast<float>(v * ch.gain);
    mix.Add(ch.bus, static_cast<std::size_t>(std::llround(n.start * mix.Rate())), sound, n.pan, ch.send);
}

} // namespace contentgen
