// The music cues in the staged game folder, decoded as the game decodes them: long stereo loops
// at full rate, matched in loudness, clear of clipping, joining end to start without a click, and
// four different pieces. The loudness meter is checked first against signals of known loudness.
#include "Loudness.h"
#include "MusicMix.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
const char* const kCues[] = {"MUSIC_INDOOR", "MUSIC_MORNING", "MUSIC_EVENING", "MUSIC_NIGHT"};

double Db(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

// Interleaved stereo: a sine of `peakDb` dBFS in both channels for each (seconds, peakDb) piece.
std::vector<float> Tones(const std::vector<std::pair<double, double>>& pieces, double hz = 1000.0)
{
    std::vector<float> out;
    std::size_t n = 0;
    for (const auto& [seconds, peakDb] : pieces)
    {
        const double amp = std::pow(10.0, peakDb / 20.0);
        for (int i = 0; i < static_cast<int>(seconds * kRate); ++i, ++n)
        {
            const auto v =
                static_cast<float>(amp * std::sin(2.0 * kPi * hz * static_cast<double>(n) / kRate));
            out.push_back(v);
            out.push_back(v);
        }
    }
    return out;
}

TEST(LoudnessMeter, ReadsSignalsOfKnownLoudness)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> pieces;
        double hz;
        double lufs;
        double tolerance;
    };
    const Case cases[] = {
        // A 1 kHz sine in both channels reads its peak level.
        {"1 kHz at -23 dBFS", {{20.0, -23.0}}, 1000.0, -23.0, 0.1},
        {"1 kHz at -33 dBFS", {{20.0, -33.0}}, 1000.0, -33.0, 0.1},
        // The relative gate drops the quiet ends, so this reads as its loud middle.
        {"quiet, loud, quiet", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, 1000.0, -23.0, 0.1},
        // The absolute gate ignores near-silence altogether.
        {"silence around a tone", {{20.0, -120.0}, {20.0, -23.0}, {20.0, -120.0}}, 1000.0, -23.0, 0.1},
        // K-weighting: the lows count for less (a high-pass at 38 Hz, Q 0.5: -5.6 dB at 40 Hz),
        // the highs for more (a shelf nearly +4 dB up by 8 kHz), both against +0.7 dB at 1 kHz.
        {"40 Hz", {{20.0, -23.0}}, 40.0, -29.3, 0.5},
        {"8 kHz", {{20.0, -23.0}}, 8000.0, -19.75, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contentgen::IntegratedLoudness(Tones(c.pieces, c.hz), kRate), c.lufs, c.tolerance)
            << c.what;
    EXPECT_LE(contentgen::IntegratedLoudness(std::vector<float>(kRate * 10, 0.0f), kRate), -70.0);
    EXPECT_LE(contentgen::IntegratedLoudness({}, kRate), -70.0);
}

// A loop has no start: the same sound placed later around the loop comes out the same, only
// later, whether or not it (or its reverb) runs over the end, so nothing is cut at the join.
TEST(LoopMix, SoundsAndTheirReverbWrapAroundTheLoop)
{
    constexpr int kLoopRate = 8000;
    constexpr std::size_t kFrames = 3 * kLoopRate;
    const contentgen::RoomSettings room{1.0, 0.6, 0.4, 0.5, 0.0};
    std::vector<float> burst(kLoopRate / 5);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<float>(0.5 * std::sin(0.3 * static_cast<double>(i)) *
                                      std::sin(kPi * i / burst.size()));
    struct Case
    {
        const char* what;
        std::size_t at;
        contentgen::LoopMix::Bus bus;
        double pan;
    };
    const Case cases[] = {
        {"the sound over the end", kFrames - burst.size() / 2, contentgen::LoopMix::kDry, 0.0},
        {"the reverb over the end", kFrames - burst.size() - 10, contentgen::LoopMix::kDry, -0.7},
        {"the chorus bus over the end", kFrames - burst.size() / 3, contentgen::LoopMix::kChorus, 0.5},
    };
    const std::size_t early = kLoopRate / 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        contentgen::LoopMix late(kFrames, kLoopRate), first(kFrames, kLoopRate);
        late.Add(c.bus, c.at, burst, c.pan, 0.8);
        first.Add(c.bus, early, burst, c.pan, 0.8);
        const std::vector<float> a = late.Render(room), b = first.Render(room);
        ASSERT_EQ(a.size(), kFrames * 2);
        const std::size_t shift = c.at - early;
        double worst = 0.0, top = 0.0;
        for (std::size_t i = 0; i < kFrames * 2; ++i)
        {
            const std::size_t j = (i + shift * 2) % (kFrames * 2);
            worst = std::max(worst, static_cast<double>(std::fabs(a[j] - b[i])));
            top = std::max(top, static_cast<double>(std::fabs(b[i])));
        }
        EXPECT_GT(top, 0.1);
        EXPECT_LT(worst, top * 1e-4);
    }
}

TEST(LoopMix, TheLimiterHoldsPeaksAndLetsGoAcrossTheJoin)
{
    constexpr int kLoopRate = 8000;
    constexpr std::size_t kFrames = 2 * kLoopRate;
    // Quiet throughout, swelling into a loud burst over the loop's last 50 ms.
    std::vector<float> x(kFrames * 2);
    const std::size_t swell = kFrames - kLoopRate / 20;
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        const double loud =
            i < swell ? 0.2 : 0.2 + 1.4 * std::min(1.0, static_cast<double>(i - swell) / 80.0);
        x[i * 2] = x[i * 2 + 1] = static_cast<float>(loud * std::sin(0.05 * static_cast<double>(i)));
    }
    const std::vector<float> in = x;
    contentgen::LimitLoop(x, 0.8, kLoopRate);
    EXPECT_LE(contentgen::Peak(x), 0.8 + 1e-6);
    auto gain = [&](std::size_t frame)
    {
        // The gain over a cycle of the sine, where it is not near a zero crossing.
        double num = 0.0, den = 0.0;
        for (std::size_t k = 0; k < 126; ++k)
        {
            const std::size_t i = (frame + k) % kFrames;
            num += std::fabs(x[i * 2]);
            den += std::fabs(in[i * 2]);
        }
        return num / den;
    };
    // Still held down just after the join, let go by the middle of the loop, and the left and
    // right sides move together.
    EXPECT_LT(gain(0), 0.9);
    EXPECT_NEAR(gain(kFrames / 2), 1.0, 1e-3);
    for (std::size_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(x[i * 2], x[i * 2 + 1]) << i;
    // The gain never jumps: no step of the limited loop, join included, is larger than the
    // largest of the signal it was given.
    double stepIn = 0.0, stepOut = 0.0;
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        const std::size_t j = (i + 1) % kFrames;
        stepIn = std::max(stepIn, static_cast<double>(std::fabs(in[j * 2] - in[i * 2])));
        stepOut = std::max(stepOut, static_cast<double>(std::fabs(x[j * 2] - x[i * 2])));
    }
    EXPECT_LE(stepOut, stepIn);
}

struct Cue
{
    std::string name;
    int rate = 0, channels = 0;
    std::vector<float> pcm; // interleaved
    std::size_t Frames() const { return channels ? pcm.size() / static_cast<std::size_t>(channels) : 0; }
    float At(std::size_t frame, int channel) const
    {
        return pcm[frame * static_cast<std::size_t>(channels) + channel];
    }
};

Cue Decode(const std::string& name)
{
    Cue cue;
    cue.name = name;
    const std::string path = std::string(GLIMRA_GAME_DIR) + "/Resources/Music/" + name + ".ogg";
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return cue;
    cue.rate = info.samplerate;
    cue.channels = info.channels;
    cue.pcm.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, cue.pcm.data(), info.frames);
    cue.pcm.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) *
                   static_cast<std::size_t>(info.channels));
    sf_close(f);
    return cue;
}

// Band levels of the long-term spectrum: Hann-windowed FFTs of 4096 frames once a second,
// averaged, summed into third-octave bands from 50 Hz to 16 kHz, in dB.
std::vector<double> BandLevels(const Cue& cue)
{
    constexpr std::size_t kSize = 4096;
    std::vector<double> power(kSize / 2, 0.0);
    for (std::size_t at = 0; at + kSize <= cue.Frames(); at += static_cast<std::size_t>(cue.rate))
    {
        std::vector<std::complex<double>> x(kSize);
        for (std::size_t i = 0; i < kSize; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / kSize);
            x[i] = w * 0.5 * (cue.At(at + i, 0) + cue.At(at + i, 1));
        }
        // Iterative radix-2.
        for (std::size_t i = 1, j = 0; i < kSize; ++i)
        {
            std::size_t bit = kSize >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(x[i], x[j]);
        }
        for (std::size_t len = 2; len <= kSize; len <<= 1)
        {
            const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
            for (std::size_t i = 0; i < kSize; i += len)
            {
                std::complex<double> w = 1.0;
                for (std::size_t k = 0; k < len / 2; ++k, w *= step)
                {
                    const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        for (std::size_t k = 0; k < kSize / 2; ++k)
            power[k] += std::norm(x[k]);
    }
    std::vector<double> bands;
    for (double lo = 50.0; lo < 16000.0; lo *= std::pow(2.0, 1.0 / 3.0))
    {
        const double hi = lo * std::pow(2.0, 1.0 / 3.0);
        double sum = 1e-20;
        for (std::size_t k = 0; k < kSize / 2; ++k)
        {
            const double hz = static_cast<double>(k) * cue.rate / kSize;
            if (hz >= lo && hz < hi)
                sum += power[k];
        }
        bands.push_back(10.0 * std::log10(sum));
    }
    return bands;
}

// The frequency under which half the power lies.
double MedianFrequency(const std::vector<double>& bands)
{
    double total = 0.0;
    for (double b : bands)
        total += std::pow(10.0, b / 10.0);
    double run = 0.0;
    double lo = 50.0;
    for (double b : bands)
    {
        run += std::pow(10.0, b / 10.0);
        if (run >= total / 2.0)
            return lo;
        lo *= std::pow(2.0, 1.0 / 3.0);
    }
    return lo;
}

class MusicContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const char* name : kCues)
            cues_.push_back(Decode(name));
    }
    static void TearDownTestSuite() { cues_.clear(); }
    static std::vector<Cue> cues_;
};

std::vector<Cue> MusicContentTest::cues_;

TEST_F(MusicContentTest, EveryCueIsALongStereoLoopAtMatchedLoudnessBelowClipping)
{
    double quietest = 1e9, loudest = -1e9;
    for (const Cue& cue : cues_)
    {
        SCOPED_TRACE(cue.name);
        ASSERT_EQ(cue.rate, 44100);
        ASSERT_EQ(cue.channels, 2);
        const double seconds = static_cast<double>(cue.Frames()) / cue.rate;
        EXPECT_GE(seconds, 120.0);
        EXPECT_LE(seconds, 240.0);

        const double lufs = contentgen::IntegratedLoudness(cue.pcm, cue.rate);
        double peak = 0.0, mid = 0.0, side = 0.0;
        for (std::size_t i = 0; i < cue.Frames(); ++i)
        {
            const double l = cue.At(i, 0), r = cue.At(i, 1);
            peak = std::max({peak, std::fabs(l), std::fabs(r)});
            mid += (l + r) * (l + r);
            side += (l - r) * (l - r);
        }
        std::printf("%-14s %6.1f s  %6.2f LUFS  peak %6.2f dBFS  side/mid %6.1f dB\n", cue.name.c_str(),
                    seconds, lufs, Db(peak), 10.0 * std::log10(side / mid));
        EXPECT_LT(Db(peak), -1.0);
        // Loud enough to carry at the music volume a player sets, with the headroom above kept
        // for the effects.
        EXPECT_GT(lufs, -24.0);
        EXPECT_LT(lufs, -14.0);
        // Panned across the field, not the same sound in both ears.
        EXPECT_GT(10.0 * std::log10(side / mid), -25.0);
        quietest = std::min(quietest, lufs);
        loudest = std::max(loudest, lufs);
    }
    EXPECT_LE(loudest - quietest, 1.5);
}

TEST_F(MusicContentTest, EveryCueJoinsItsEndToItsStartWithoutAStep)
{
    const std::size_t window = kRate / 100; // 10 ms each side of the join
    for (const Cue& cue : cues_)
    {
        SCOPED_TRACE(cue.name);
        ASSERT_GT(cue.Frames(), 4 * window);
        for (int c = 0; c < cue.channels; ++c)
        {
            // The last 10 ms and the first 10 ms as they play in a loop.
            std::vector<double> x;
            for (std::size_t i = cue.Frames() - window; i < cue.Frames(); ++i)
                x.push_back(cue.At(i, c));
            for (std::size_t i = 0; i < window; ++i)
                x.push_back(cue.At(i, c));
            // The step across the join against the largest step inside the two windows: a cut
            // note or a reverb tail that stops at the end would jump further than the music does.
            double step = 0.0;
            for (std::size_t i = 1; i < x.size(); ++i)
            {
                if (i != window)
                    step = std::max(step, std::fabs(x[i] - x[i - 1]));
            }
            const double joinStep = std::fabs(x[window] - x[window - 1]);
            std::printf("%-14s ch %d  join step %.5f, largest around it %.5f\n", cue.name.c_str(), c,
                        joinStep, step);
            EXPECT_LE(joinStep, step) << "channel " << c;
            // Music, not silence, runs through the join.
            EXPECT_GT(step, 1e-4) << "channel " << c;
        }
    }
}

TEST_F(MusicContentTest, TheFourCuesAreDifferentPieces)
{
    std::vector<std::vector<double>> spectra;
    for (const Cue& cue : cues_)
    {
        ASSERT_EQ(cue.channels, 2) << cue.name;
        spectra.push_back(BandLevels(cue));
    }
    // Pairwise, the long-term spectra (each set to its own mean level) differ by more than a
    // change of volume or an encoder's noise would make.
    for (std::size_t a = 0; a < spectra.size(); ++a)
    {
        for (std::size_t b = a + 1; b < spectra.size(); ++b)
        {
            double meanA = 0.0, meanB = 0.0;
            for (std::size_t k = 0; k < spectra[a].size(); ++k)
                meanA += spectra[a][k], meanB += spectra[b][k];
            meanA /= static_cast<double>(spectra[a].size());
            meanB /= static_cast<double>(spectra[b].size());
            double sum = 0.0;
            for (std::size_t k = 0; k < spectra[a].size(); ++k)
            {
                const double d = (spectra[a][k] - meanA) - (spectra[b][k] - meanB);
                sum += d * d;
            }
            const double rms = std::sqrt(sum / static_cast<double>(spectra[a].size()));
            std::printf("%-14s vs %-14s  spectra differ by %5.2f dB\n", kCues[a], kCues[b], rms);
            EXPECT_GT(rms, 2.0) << kCues[a] << " and " << kCues[b];
        }
    }
    // The characters: the morning is the brightest, the night the darkest.
    double median[4];
    for (int i = 0; i < 4; ++i)
    {
        median[i] = MedianFrequency(spectra[static_cast<std::size_t>(i)]);
        std::printf("%-14s half the power below %6.0f Hz\n", kCues[i], median[i]);
    }
    EXPECT_GT(median[1], median[3]);
    EXPECT_GE(median[1], std::max(median[0], median[2]));
    EXPECT_LE(median[3], std::min(median[0], median[2]));
}

} // namespace
