#pragma once
// Sample synthesis for the generated content: a seeded generator of our own (the same bytes on
// every run), simple oscillators, filters and envelopes, and 16-bit mono WAV writing.
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen
{

constexpr double kPi = 3.14159265358979323846;

// xorshift32: fixed sequence for a given seed, independent of the C library.
class Rng
{
public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1).
    double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Uniform in [-1, 1).
    double Noise() { return Unit() * 2.0 - 1.0; }

private:
    std::uint32_t state_;
};

// FNV-1a: a stable seed from a name.
std::uint32_t HashName(const std::string& name);

using Samples = std::vector<float>;

// Crossfades the last `overlap` samples into the first ones and drops them, so the buffer loops
// without a click, then turns the loop round to start where its wave crosses zero.
void MakeLoop(Samples& s, std::size_t overlap);
// Scales to a peak of `peak` (a silent buffer stays silent).
void Normalise(Samples& s, double peak);
// Short linear ramps at both ends against clicks on one-shot sounds.
void Declick(Samples& s, std::size_t ramp);

// Rounds to 16 bits (clamped) and writes a mono PCM WAV; false on an I/O failure.
bool WriteWav(const std::string& path, const Samples& s, int rate);
// Rounds to 16 bits as WriteWav does (the OGG writer takes the same samples).
std::vector<std::int16_t> ToPcm16(const Samples& s);

} // namespace contentgen
