/*
 * Shapes float sample buffers in place and stores them as 16-bit WAV. Scaling belongs before the
 * conversion, which clips whatever lies beyond -1..1. MakeLoop suits sounds that repeat and
 * Declick those that play once, since Declick's fades to zero would be heard as a dip at a loop's
 * seam.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace contentgen
{

std::uint32_t HashName(const std::string& name)
{
    std::uint32_t h = 2166136261u;
    // Reading bytes as unsigned gives the same hash whether plain char is signed or not; the
    // multiplication wraps modulo 2^32.
    for (unsigned char c : name)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void MakeLoop(Samples& s, std::size_t overlap)
{
    // A longer buffer guarantees that the head and the tail being blended don't overlap; anything
    // shorter is left as it was, without rotation.
    if (overlap == 0 || s.size() <= 2 * overlap)
        return;
    const std::size_t body = s.size() - overlap;
    for (std::size_t i = 0; i < overlap; ++i)
    {
        const double t = static_cast<double>(i) / static_cast<double>(overlap);
        // At i = 0 the result is purely s[body], the sample that originally followed s[body - 1],
        // so the wrap from last to first is continuous. With an overlap of 4 the head's weights
        // are 0, 0.25, 0.5 and 0.75.
        s[i] = static_cast<float>(s[i] * t + s[body + i] * (1.0 - t));
    }
    s.resize(body);
    // A loop starts sounding at full volume from silence: begin it where its wave crosses zero
    // going up, at the crossing nearest zero, or a slow swell of wind starts with a thump.
    std::size_t start = body;
    for (std::size_t i = 0; i < body; ++i)
    {
        // Adding body before the modulo lets sample 0 compare with the last one without unsigned
        // underflow.
        const bool up = s[(i + body - 1) % body] < 0.0f && s[i] >= 0.0f;
        if (up && (start == body || s[i] < s[start]))
            start = i;
    }
    if (start == body) // never below zero: the quietest sample
        start = static_cast<std::size_t>(std::min_element(s.begin(), s.end(),
                                                          [](float a, float b)
                                                          { return std::fabs(a) < std::fabs(b); }) -
                                         s.begin());
    std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start), s.end());
}

void Normalise(Samples& s, double peak)
{
    float top = 0.0f;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    if (top <= 0.0f)
        return;
    // Quiet buffers are raised as well: a top of 0.25 and a peak of 0.5 doubles every sample.
    const double k = peak / top;
    for (float& v : s)
        v = static_cast<float>(v * k);
}

void Declick(Samples& s, std::size_t ramp)
{
    // Capping at half the length keeps the two ramps from overlapping; a ramp of 0 skips the loop
    // and its division.
    ramp = std::min(ramp, s.size() / 2);
    for (std::size_t i = 0; i < ramp; ++i)
    {
        const float k = static_cast<float>(i) / static_cast<float>(ramp);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

std::vector<std::int16_t> ToPcm16(const Samples& s)
{
    std::vector<std::int16_t> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        // Scaling by 32767 keeps both signs symmetric, so -32768 is never produced; 0.5 becomes
        // 16383.5 and rounds to 16384.
        const double v = std::clamp(static_cast<double>(s[i]), -1.0, 1.0) * 32767.0;
        out[i] = static_cast<std::int16_t>(std::lround(v));
    }
    return out;
}

namespace
{
void Put16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
void PutTag(std::vector<unsigned char>& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}
} // namespace

bool WriteWav(const std::string& path, const Samples& s, int rate)
{
    // Written by hand: a library's writer may add chunks we do not control.
    const std::vector<std::int16_t> pcm = ToPcm16(s);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<unsigned char> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out the 8 bytes of tag and size before it, hence 36 rather than the
    // full 44 header bytes.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1); // PCM
    Put16(b, 1); // mono
    Put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second: one channel of 2-byte samples, so 44100 Hz gives 88200.
    Put32(b, static_cast<std::uint32_t>(rate) * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    // The unsigned cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (std::int16_t v : pcm)
        Put16(b, static_cast<std::uint16_t>(v));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace contentgen
