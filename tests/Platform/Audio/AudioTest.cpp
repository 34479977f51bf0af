#include "Platform/Audio/Audio.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kRate = 44100;

// ctest runs every test with GLIMRA_AUDIO=null. A direct run of all tests in one process needs it
// before the first start as well: OpenAL Soft chooses its drivers only once.
const bool g_nullAudio = setenv("GLIMRA_AUDIO", "null", 0) == 0;
constexpr double kPi = 3.14159265358979323846;

// A mono tone; the amplitude runs linearly from startAmp to endAmp over the sound.
std::vector<float> Tone(double hz, double seconds, double startAmp, double endAmp, int rate = kRate)
{
    const int n = static_cast<int>(seconds * rate);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double amp = startAmp + (endAmp - startAmp) * i / n;
        out[static_cast<std::size_t>(i)] = static_cast<float>(amp * std::sin(2.0 * kPi * hz * i / rate));
    }
    return out;
}

void WriteWav(const std::string& path, const std::vector<float>& interleaved, int channels, int rate = kRate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

struct Levels
{
    double left;
    double right;
    double Sum() const { return left + right; }
};

Levels Rms(const std::vector<float>& stereo, std::size_t firstFrame, std::size_t frames)
{
    double l = 0, r = 0;
    for (std::size_t i = firstFrame; i < firstFrame + frames; ++i)
    {
        l += stereo[2 * i] * stereo[2 * i];
        r += stereo[2 * i + 1] * stereo[2 * i + 1];
    }
    return {std::sqrt(l / frames), std::sqrt(r / frames)};
}

class AudioLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::SetAudioOutput(plat::AudioOutput::Loopback);
        ASSERT_TRUE(plat::AudioInit(kRate, 128));
        // One second of a steady 1 kHz tone loops without a seam.
        WriteWav(Path("tone.wav"), Tone(1000, 1.0, 0.5, 0.5), 1);
    }
    void TearDown() override
    {
        plat::AudioClose();
        plat::SetAudioOutput(plat::AudioOutput::FromEnvironment);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::vector<float> Render(int frames)
    {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(plat::AudioRenderLoopback(out.data(), frames), frames);
        return out;
    }
    // Level after the mixer's start-up ramp has settled.
    Levels Settled(int frames = 8192)
    {
        Render(4096);
        return Rms(Render(frames), 0, static_cast<std::size_t>(frames));
    }
    static void Listen(plat::AudioVector at, plat::AudioVector forward)
    {
        const plat::AudioVector zero{0, 0, 0};
        plat::AudioSetListener(&at, &zero, forward, plat::AudioVector{0, 1, 0});
    }

    test::TempDir folder_{"audio"};
    std::string dir_ = folder_.Path().string();
};

TEST_F(AudioLoopback, DistanceFollowsTheClampedInverseLaw)
{
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), plat::kAudio3D | plat::kAudioLoop);
    ASSERT_NE(tone, nullptr);
    plat::AudioSetMinMaxDistance(plat::kAudioAllVoices, 4.0f, 1.0e9f);
    plat::AudioSetRolloffFactor(0.5f);
    Listen({0, 0, 0}, {0, 0, 1});

    struct Case
    {
        float distance;
        double ratio; // to the level at the minimum distance
    };
    const Case cases[] = {{2.0f, 1.0}, {4.0f, 1.0}, {8.0f, 2.0 / 3.0}, {20.0f, 1.0 / 3.0}};
    double reference = 0;
    for (const Case& c : cases)
    {
        plat::AudioVoice v = plat::AudioPlaySample(tone);
        ASSERT_NE(v, plat::kAudioNoVoice);
        const plat::AudioVector ahead{0, 0, c.distance};
        plat::AudioSetVoice3D(v, &ahead, nullptr);
        const double level = Settled().Sum();
        plat::AudioStopVoice(v);
        if (reference == 0)
            reference = level;
        ASSERT_GT(reference, 0.01);
        EXPECT_NEAR(level / reference, c.ratio, 0.02 * c.ratio) << "distance " << c.distance;
    }
    plat::AudioFreeSample(tone);
}

TEST_F(AudioLoopback, SidesFollowTheGameFrame)
{
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), plat::kAudio3D | plat::kAudioLoop);
    ASSERT_NE(tone, nullptr);
    struct Case
    {
        plat::AudioVector source;
        plat::AudioVector forward;
        bool rightLouder;
    };
    const Case cases[] = {
        {{5, 0, 0}, {0, 0, 1}, true},   // +x is the right of a listener facing +z
        {{-5, 0, 0}, {0, 0, 1}, false}, //
        {{5, 0, 0}, {0, 0, -1}, false}, // turned round, +x is on the left
        {{0, 0, 5}, {1, 0, 0}, false},  // facing +x, +z is on the left
        {{0, 0, -5}, {1, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        Listen({0, 0, 0}, c.forward);
        plat::AudioVoice v = plat::AudioPlaySample(tone);
        plat::AudioSetVoice3D(v, &c.source, nullptr);
        const Levels l = Settled();
        plat::AudioStopVoice(v);
        const double louder = c.rightLouder ? l.right : l.left;
        const double quieter = c.rightLouder ? l.left : l.right;
        EXPECT_GT(louder, 1.5 * quieter)
            << c.source.x << "," << c.source.z << " facing " << c.forward.x << "," << c.forward.z;
    }
    plat::AudioFreeSample(tone);
}

TEST_F(AudioLoopback, TwoDimensionalSoundIgnoresTheListener)
{
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), plat::kAudioLoop);
    ASSERT_NE(tone, nullptr);
    plat::AudioVoice v = plat::AudioPlaySample(tone);
    Listen({0, 0, 0}, {0, 0, 1});
    const Levels before = Settled();

    Listen({300, 10, -50}, {1, 0, 0});
    const plat::AudioVector far{-100, 0, 400};
    plat::AudioSetVoice3D(v, &far, nullptr);
    plat::AudioSetRolloffFactor(3.0f);
    const Levels after = Settled();

    EXPECT_GT(before.Sum(), 0.1);
    EXPECT_NEAR(before.left, before.right, 0.01 * before.Sum());
    EXPECT_NEAR(after.left, before.left, 0.01 * before.left);
    EXPECT_NEAR(after.right, before.right, 0.01 * before.right);
    plat::AudioFreeSample(tone);
}

TEST_F(AudioLoopback, PauseThenPlayResumesMidSample)
{
    // The level rises through the sample, so it tells where playback stands.
    WriteWav(Path("ramp.wav"), Tone(1000, 1.0, 0.05, 1.0), 1);
    plat::AudioSample* ramp = plat::AudioLoadSample(Path("ramp.wav"), 0);
    ASSERT_NE(ramp, nullptr);
    plat::AudioVoice v = plat::AudioPlaySample(ramp);
    const int window = 1024;
    std::vector<float> played = Render(kRate / 2);
    const double atPause = Rms(played, played.size() / 2 - window, window).Sum();

    plat::AudioSetPaused(v, true);
    EXPECT_TRUE(plat::AudioGetPaused(v));
    EXPECT_LT(Rms(Render(kRate / 5), 2048, kRate / 5 - 2048).Sum(), 1e-4);
    EXPECT_TRUE(plat::AudioIsPlaying(v));

    // What the game's "play" does on a paused voice: resume it rather than start anew.
    ASSERT_TRUE(plat::AudioGetPaused(v));
    plat::AudioSetPaused(v, false);
    EXPECT_FALSE(plat::AudioGetPaused(v));
    std::vector<float> resumed = Render(4 * window);
    const double afterResume = Rms(resumed, 2 * window, window).Sum();
    // Levels scale with the ramp's amplitude at the middle of each window; a restart would come
    // back near 0.05 of full level.
    auto amplitude = [](double frame) { return 0.05 + 0.95 * frame / kRate; };
    const double expected =
        atPause * amplitude(kRate / 2 + 2.5 * window) / amplitude(kRate / 2 - 0.5 * window);
    EXPECT_NEAR(afterResume, expected, 0.03 * expected);
    plat::AudioFreeSample(ramp);
}

TEST_F(AudioLoopback, StaleVoiceHandleIsANoOp)
{
    WriteWav(Path("blip.wav"), Tone(1000, 0.05, 0.5, 0.5), 1);
    plat::AudioSample* blip = plat::AudioLoadSample(Path("blip.wav"), 0);
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), plat::kAudioLoop);
    ASSERT_NE(blip, nullptr);
    ASSERT_NE(tone, nullptr);

    const plat::AudioVoice old = plat::AudioPlaySample(blip);
    ASSERT_TRUE(plat::AudioIsPlaying(old));
    Render(kRate / 5);
    // The blip has ended: its voice is gone, a pause does nothing and reads as not paused.
    plat::AudioSetPaused(old, true);
    EXPECT_FALSE(plat::AudioGetPaused(old));
    EXPECT_FALSE(plat::AudioIsPlaying(old));

    // The freed voice is reused; the old handle must not reach the new play.
    const plat::AudioVoice fresh = plat::AudioPlaySample(tone);
    ASSERT_NE(fresh, old);
    plat::AudioSetPaused(old, true);
    plat::AudioSetVolume(old, 0);
    plat::AudioSetFrequency(old, 11025);
    plat::AudioStopVoice(old);
    EXPECT_TRUE(plat::AudioIsPlaying(fresh));
    EXPECT_FALSE(plat::AudioGetPaused(fresh));
    EXPECT_EQ(plat::AudioGetVolume(fresh), 255);
    EXPECT_EQ(plat::AudioGetFrequency(fresh), kRate);
    EXPECT_GT(Settled().Sum(), 0.1);

    // Stopped and freed plays go stale as well.
    plat::AudioStopVoice(fresh);
    EXPECT_FALSE(plat::AudioIsPlaying(fresh));
    const plat::AudioVoice again = plat::AudioPlaySample(tone);
    plat::AudioFreeSample(tone);
    EXPECT_FALSE(plat::AudioIsPlaying(again));
    EXPECT_LT(Settled().Sum(), 1e-4); // the voice let go of the sample before it was freed
    plat::AudioFreeSample(blip);
}

TEST_F(AudioLoopback, VoiceSettingsAndAllVoices)
{
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), plat::kAudioLoop);
    ASSERT_NE(tone, nullptr);
    const plat::AudioVoice a = plat::AudioPlaySample(tone);
    const plat::AudioVoice b = plat::AudioPlaySample(tone);
    EXPECT_NE(a, b); // a sample played twice sounds on two voices
    EXPECT_EQ(plat::AudioGetPriority(a), 128);

    plat::AudioSetVolume(plat::kAudioAllVoices, 300);
    plat::AudioSetFrequency(plat::kAudioAllVoices, kRate / 2);
    plat::AudioSetVolume(a, -4);
    plat::AudioSetPriority(b, 999);
    EXPECT_EQ(plat::AudioGetVolume(a), 0);
    EXPECT_EQ(plat::AudioGetVolume(b), 255);
    EXPECT_EQ(plat::AudioGetPriority(b), 255);
    EXPECT_EQ(plat::AudioGetFrequency(a), kRate / 2);

    // Only b sounds, at half speed: the 1 kHz tone comes out at 500 Hz.
    Render(4096);
    std::vector<float> out = Render(kRate / 2);
    int crossings = 0;
    for (std::size_t i = 1; i < out.size() / 2; ++i)
        crossings += (out[2 * (i - 1)] < 0) != (out[2 * i] < 0);
    EXPECT_NEAR(crossings, 500, 5);

    plat::AudioSetPaused(plat::kAudioAllVoices, true);
    EXPECT_TRUE(plat::AudioGetPaused(a));
    EXPECT_TRUE(plat::AudioGetPaused(b));
    plat::AudioFreeSample(tone);
}

TEST_F(AudioLoopback, FullVoicesGiveWayByPriority)
{
    ASSERT_TRUE(plat::AudioInit(kRate, 3));
    EXPECT_EQ(plat::AudioVoiceCount(), 3);
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), plat::kAudioLoop);
    const plat::AudioVoice high = plat::AudioPlaySample(tone);
    const plat::AudioVoice low = plat::AudioPlaySample(tone);
    const plat::AudioVoice mid = plat::AudioPlaySample(tone);
    plat::AudioSetPriority(high, 200);
    plat::AudioSetPriority(low, 10);
    plat::AudioSetPriority(mid, 100);
    const plat::AudioVoice next = plat::AudioPlaySample(tone);
    EXPECT_NE(next, plat::kAudioNoVoice);
    EXPECT_FALSE(plat::AudioIsPlaying(low));
    EXPECT_TRUE(plat::AudioIsPlaying(high));
    EXPECT_TRUE(plat::AudioIsPlaying(mid));
    EXPECT_TRUE(plat::AudioIsPlaying(next));
    plat::AudioFreeSample(tone);
}

TEST_F(AudioLoopback, StreamsLoopWithoutGapsAndEndWhenTheyDoNot)
{
    // Shorter than the queue of stream buffers, so looping must seek back more than once.
    WriteWav(Path("short.wav"), Tone(1000, 0.25, 0.5, 0.5), 1);
    plat::AudioStream* looping = plat::AudioOpenStream(Path("short.wav"), plat::kAudioLoop);
    ASSERT_NE(looping, nullptr);
    const plat::AudioVoice v = plat::AudioPlayStream(looping);
    ASSERT_NE(v, plat::kAudioNoVoice);
    Render(2048);
    std::vector<float> out = Render(kRate * 3 / 2);
    for (std::size_t at = 0; at + 441 <= out.size() / 2; at += 441)
        ASSERT_GT(Rms(out, at, 441).Sum(), 0.3) << "gap at frame " << at;
    EXPECT_TRUE(plat::AudioIsPlaying(v));

    plat::AudioStopStream(looping);
    EXPECT_FALSE(plat::AudioIsPlaying(v));
    EXPECT_LT(Settled().Sum(), 1e-4);

    // Played again, then once through without looping: it ends and its voice goes stale.
    plat::AudioStream* once = plat::AudioOpenStream(Path("short.wav"), 0);
    ASSERT_NE(once, nullptr);
    const plat::AudioVoice w = plat::AudioPlayStream(once);
    out = Render(kRate / 2);
    EXPECT_GT(Rms(out, 1024, kRate / 10).Sum(), 0.3);
    EXPECT_LT(Rms(out, kRate * 3 / 10, kRate / 10).Sum(), 1e-4);
    plat::AudioUpdate();
    EXPECT_FALSE(plat::AudioIsPlaying(w));

    // A stereo stream positioned in 3D is mixed down to mono and follows the source.
    std::vector<float> stereo;
    for (float s : Tone(1000, 1.0, 0.5, 0.5))
    {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    WriteWav(Path("stereo.wav"), stereo, 2);
    plat::AudioStream* placed = plat::AudioOpenStream(Path("stereo.wav"), plat::kAudio3D | plat::kAudioLoop);
    ASSERT_NE(placed, nullptr);
    Listen({0, 0, 0}, {0, 0, 1});
    const plat::AudioVoice p = plat::AudioPlayStream(placed);
    const plat::AudioVector right{5, 0, 0};
    plat::AudioSetVoice3D(p, &right, nullptr);
    const Levels l = Settled();
    EXPECT_GT(l.right, 1.5 * l.left);

    plat::AudioCloseStream(placed);
    EXPECT_FALSE(plat::AudioIsPlaying(p));
    plat::AudioCloseStream(once);
    plat::AudioCloseStream(looping);
}

TEST_F(AudioLoopback, BadFilesFailToLoad)
{
    std::FILE* junk = std::fopen(Path("junk.wav").c_str(), "wb");
    ASSERT_NE(junk, nullptr);
    std::fputs("RIFF not really a wave file", junk);
    std::fclose(junk);
    WriteWav(Path("empty.wav"), {}, 1);
    for (const char* name : {"missing.wav", "junk.wav"})
    {
        EXPECT_EQ(plat::AudioLoadSample(Path(name), 0), nullptr) << name;
        EXPECT_EQ(plat::AudioOpenStream(Path(name), 0), nullptr) << name;
    }
    EXPECT_EQ(plat::AudioLoadSample(Path("empty.wav"), 0), nullptr);
    // An empty stream opens but has nothing to play, looping or not.
    for (unsigned flags : {0u, plat::kAudioLoop})
    {
        plat::AudioStream* empty = plat::AudioOpenStream(Path("empty.wav"), flags);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(plat::AudioPlayStream(empty), plat::kAudioNoVoice);
        plat::AudioCloseStream(empty);
    }
}

// A FLAC file of nothing but its header, stating `frames` frames of 16-bit sound at 44.1 kHz.
std::string FlacHeaderOnly(std::uint64_t frames, int channels)
{
    std::string bytes = "fLaC";
    bytes += std::string("\x80\x00\x00\x22", 4); // the last metadata block: stream info, 34 bytes
    // Block sizes, frame sizes (unknown), then rate:20 channels-1:3 bits-1:5 frames:36 bits.
    const std::uint8_t sizes[10] = {0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0};
    bytes.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    const std::uint64_t packed = (std::uint64_t(kRate) << 44) | (std::uint64_t(channels - 1) << 41) |
                                 (std::uint64_t(15) << 36) | (frames & 0xFFFFFFFFFull);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>((packed >> shift) & 0xFF);
    bytes += std::string(16, '\0'); // no checksum
    return bytes;
}

// kB of a line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

TEST_F(AudioLoopback, FilesClaimingMoreThanTheyHoldTakeOnlyTheMemoryOfWhatIsThere)
{
    // A real wave of 1000 frames whose header says its data runs on for 2 GB.
    WriteWav(Path("long.wav"), Tone(1000, 1000.0 / kRate, 0.5, 0.5), 1);
    {
        std::fstream wav(Path("long.wav"), std::ios::in | std::ios::out | std::ios::binary);
        const char big[4] = {'\xF0', '\xFF', '\xFF', '\x7F'};
        wav.seekp(4);
        wav.write(big, 4);
        wav.seekp(40);
        wav.write(big, 4);
        ASSERT_TRUE(wav.good());
    }
    struct Case
    {
        const char* name;
        std::string bytes; // empty: the file is already there
        bool loads;
    };
    const Case cases[] = {
        {"stereo.flac", FlacHeaderOnly(std::uint64_t(1) << 28, 2), false},
        {"mono.flac", FlacHeaderOnly((std::uint64_t(1) << 36) - 1, 1), false},
        {"long.wav", "", true},
    };
    // The peak is reset before each load; none may come near what the headers claim (1 GB+).
    std::ofstream("/proc/self/clear_refs") << "5";
    if (StatusKb("VmHWM") < 0)
        GTEST_SKIP() << "no peak memory in /proc/self/status";
    for (const Case& c : cases)
    {
        if (!c.bytes.empty())
            std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const long before = StatusKb("VmRSS");
        plat::AudioSample* sample = plat::AudioLoadSample(Path(c.name), 0);
        const long peak = StatusKb("VmHWM");
        EXPECT_EQ(sample != nullptr, c.loads) << c.name;
        EXPECT_LT(peak - before, 64 * 1024) << c.name << ": peak kB above the start";
        if (sample != nullptr)
        {
            EXPECT_NE(plat::AudioPlaySample(sample), plat::kAudioNoVoice) << c.name;
            plat::AudioFreeSample(sample);
        }
        // A stream reads a piece at a time anyway; it opens, or not, just as quickly.
        if (plat::AudioStream* stream = plat::AudioOpenStream(Path(c.name), 0))
            plat::AudioCloseStream(stream);
    }
}

TEST_F(AudioLoopback, CloseLeavesHandlesSafe)
{
    plat::AudioSample* tone = plat::AudioLoadSample(Path("tone.wav"), 0);
    plat::AudioStream* stream = plat::AudioOpenStream(Path("tone.wav"), 0);
    const plat::AudioVoice v = plat::AudioPlaySample(tone);
    plat::AudioPlayStream(stream);
    plat::AudioClose();
    EXPECT_FALSE(plat::AudioIsRunning());
    EXPECT_FALSE(plat::AudioIsPlaying(v));

    ASSERT_TRUE(plat::AudioInit(kRate, 8));
    EXPECT_EQ(plat::AudioPlaySample(tone), plat::kAudioNoVoice); // its mixer copy went with the close
    EXPECT_EQ(plat::AudioPlayStream(stream), plat::kAudioNoVoice);
    plat::AudioFreeSample(tone);
    plat::AudioCloseStream(stream);
    EXPECT_EQ(plat::AudioVoiceCount(), 8);
}

TEST(AudioWithoutDevice, EveryCallFailsCleanly)
{
    const test::TempDir folder("audio");
    const std::string dir = folder.Path().string();
    WriteWav(dir + "/tone.wav", Tone(1000, 0.1, 0.5, 0.5), 1);

    plat::SetAudioOutput(plat::AudioOutput::Unavailable);
    EXPECT_FALSE(plat::AudioInit(kRate, 128));
    EXPECT_FALSE(plat::AudioIsRunning());
    EXPECT_EQ(plat::AudioVoiceCount(), 0);
    EXPECT_EQ(plat::AudioLoadSample(dir + "/tone.wav", plat::kAudio3D), nullptr);
    EXPECT_EQ(plat::AudioOpenStream(dir + "/tone.wav", plat::kAudioLoop), nullptr);
    EXPECT_EQ(plat::AudioPlaySample(nullptr), plat::kAudioNoVoice);
    EXPECT_EQ(plat::AudioPlayStream(nullptr), plat::kAudioNoVoice);
    const plat::AudioVector p{1, 2, 3};
    for (plat::AudioVoice v : {plat::kAudioNoVoice, plat::kAudioAllVoices, 0, 12345})
    {
        plat::AudioSetVolume(v, 255);
        plat::AudioSetPriority(v, 255);
        plat::AudioSetFrequency(v, 22050);
        plat::AudioSetPaused(v, true);
        EXPECT_FALSE(plat::AudioGetPaused(v));
        EXPECT_FALSE(plat::AudioIsPlaying(v));
        plat::AudioSetVoice3D(v, &p, &p);
        plat::AudioSetMinMaxDistance(v, 4.0f, 1.0e9f);
        plat::AudioStopVoice(v);
    }
    plat::AudioSetListener(&p, nullptr, {0, 0, 1}, {0, 1, 0});
    plat::AudioSetRolloffFactor(0.5f);
    plat::AudioSetDistanceFactor(1.0f);
    plat::AudioUpdate();
    float frames[64];
    EXPECT_EQ(plat::AudioRenderLoopback(frames, 32), 0);
    plat::AudioFreeSample(nullptr);
    plat::AudioCloseStream(nullptr);
    plat::AudioStopStream(nullptr);
    plat::AudioClose();
    plat::SetAudioOutput(plat::AudioOutput::FromEnvironment);
}

TEST(AudioNullOutput, StartsFromTheEnvironmentAndPlays)
{
    ASSERT_TRUE(g_nullAudio);
    const test::TempDir folder("audio");
    const std::string dir = folder.Path().string();
    WriteWav(dir + "/tone.wav", Tone(1000, 1.0, 0.5, 0.5), 1);

    ASSERT_TRUE(plat::AudioInit(kRate, 128));
    EXPECT_EQ(plat::AudioVoiceCount(), 128);
    EXPECT_EQ(plat::AudioRenderLoopback(nullptr, 0), 0);
    plat::AudioSample* tone = plat::AudioLoadSample(dir + "/tone.wav", plat::kAudio3D);
    ASSERT_NE(tone, nullptr);
    plat::AudioStream* music = plat::AudioOpenStream(dir + "/tone.wav", plat::kAudioLoop);
    ASSERT_NE(music, nullptr);
    const plat::AudioVoice v = plat::AudioPlaySample(tone);
    const plat::AudioVoice m = plat::AudioPlayStream(music);
    EXPECT_TRUE(plat::AudioIsPlaying(v));
    EXPECT_TRUE(plat::AudioIsPlaying(m));
    plat::AudioUpdate();
    plat::AudioCloseStream(music);
    plat::AudioFreeSample(tone);
    plat::AudioClose();
}

TEST(AudioNullOutput, SoundsRunOutByThemselvesAsTimePasses)
{
    // Nobody renders the null output but its own clock: a short sample and a stream longer than
    // the buffers it is fed in must both end on their own, and a looping one must not.
    ASSERT_TRUE(g_nullAudio);
    const test::TempDir folder("audio");
    const std::string dir = folder.Path().string();
    WriteWav(dir + "/blip.wav", Tone(1000, 0.05, 0.5, 0.5), 1);
    WriteWav(dir + "/long.wav", Tone(1000, 0.6, 0.5, 0.5), 1);

    ASSERT_TRUE(plat::AudioInit(kRate, 8));
    plat::AudioSample* blip = plat::AudioLoadSample(dir + "/blip.wav", 0);
    plat::AudioStream* once = plat::AudioOpenStream(dir + "/long.wav", 0);
    plat::AudioStream* looped = plat::AudioOpenStream(dir + "/long.wav", plat::kAudioLoop);
    ASSERT_NE(blip, nullptr);
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looped, nullptr);
    const plat::AudioVoice b = plat::AudioPlaySample(blip);
    const plat::AudioVoice o = plat::AudioPlayStream(once);
    const plat::AudioVoice l = plat::AudioPlayStream(looped);
    ASSERT_TRUE(plat::AudioIsPlaying(b));
    ASSERT_TRUE(plat::AudioIsPlaying(o));
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((plat::AudioIsPlaying(b) || plat::AudioIsPlaying(o)) && std::chrono::steady_clock::now() < bound)
    {
        plat::AudioUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(plat::AudioIsPlaying(b)) << "the sample never ended";
    EXPECT_FALSE(plat::AudioIsPlaying(o)) << "the stream never ended";
    EXPECT_TRUE(plat::AudioIsPlaying(l)) << "the looping stream ended";
    plat::AudioCloseStream(once);
    plat::AudioCloseStream(looped);
    plat::AudioFreeSample(blip);
    plat::AudioClose();
}

TEST(AudioNullOutput, SoundsAreDecodedWhenFirstPlayedAndNeverAfterClose)
{
    ASSERT_TRUE(g_nullAudio);
    const test::TempDir folder("audio");
    const std::string dir = folder.Path().string();
    for (const char* name : {"tone.wav", "spoilt.wav", "closed.wav"})
        WriteWav(dir + "/" + name, Tone(1000, 0.5, 0.5, 0.5), 1);
    std::ofstream(dir + "/claims.flac", std::ios::binary) << FlacHeaderOnly(44100, 1);

    ASSERT_TRUE(plat::AudioInit(kRate, 16));
    plat::AudioSample* tone = plat::AudioLoadSample(dir + "/tone.wav", 0);
    plat::AudioSample* spoilt = plat::AudioLoadSample(dir + "/spoilt.wav", 0);
    plat::AudioSample* claims = plat::AudioLoadSample(dir + "/claims.flac", 0);
    plat::AudioSample* closed = plat::AudioLoadSample(dir + "/closed.wav", 0);
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(spoilt, nullptr);
    // Only the header is read at load: a file that states a length but holds none still loads...
    ASSERT_NE(claims, nullptr);
    EXPECT_EQ(plat::AudioLoadSample(dir + "/missing.wav", 0), nullptr);
    std::ofstream(dir + "/spoilt.wav", std::ios::binary | std::ios::trunc) << "RIFF no more";

    const plat::AudioVoice v = plat::AudioPlaySample(tone);
    EXPECT_TRUE(plat::AudioIsPlaying(v));
    // ...and plays on no voice, as a file spoilt after its load does.
    EXPECT_EQ(plat::AudioPlaySample(claims), plat::kAudioNoVoice);
    EXPECT_EQ(plat::AudioPlaySample(spoilt), plat::kAudioNoVoice);
    EXPECT_NE(plat::AudioPlaySample(tone), plat::kAudioNoVoice); // decoded once, played again
    // A stream's file is only looked for at its open.
    EXPECT_EQ(plat::AudioOpenStream(dir + "/missing.wav", 0), nullptr);
    plat::AudioStream* music = plat::AudioOpenStream(dir + "/tone.wav", plat::kAudioLoop);
    plat::AudioStream* junk = plat::AudioOpenStream(dir + "/spoilt.wav", 0);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(junk, nullptr);
    EXPECT_NE(plat::AudioPlayStream(music), plat::kAudioNoVoice);
    EXPECT_NE(plat::AudioPlayStream(music), plat::kAudioNoVoice); // restarted
    EXPECT_EQ(plat::AudioPlayStream(junk), plat::kAudioNoVoice);
    plat::AudioCloseStream(music);
    plat::AudioCloseStream(junk);

    // A sample never played before the mixer closed stays silent in the next one.
    plat::AudioClose();
    ASSERT_TRUE(plat::AudioInit(kRate, 16));
    EXPECT_EQ(plat::AudioPlaySample(closed), plat::kAudioNoVoice);
    for (plat::AudioSample* sample : {tone, spoilt, claims, closed})
        plat::AudioFreeSample(sample);
    plat::AudioClose();
}

TEST(AudioExit, ExitWithTheSystemStillRunningEndsCleanly)
{
    // A program that leaves without closing the sound system (an early exit on a fatal error)
    // must still end with its own exit code.
    EXPECT_EXIT(
        {
            plat::SetAudioOutput(plat::AudioOutput::Null);
            if (!plat::AudioInit(kRate, 8))
                std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
