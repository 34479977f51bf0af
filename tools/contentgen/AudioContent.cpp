/*
 * Synthesises one WAV file per sound effect under Resources/Sounds, then has the music generated
 * under Resources/Music. Each effect name seeds its own random generator and its text picks the
 * recipe: fire, wind, footstep, beep or, for the rest, a voice. The recipes fill a buffer at one
 * shared sample rate and finish it with the loop, level or click helpers. The first file that
 * cannot be written ends the run with false.
 */
#include "AudioContent.h"

#include "Audio/SoundEffectId.h"
#include "MusicContent.h"
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace contentgen
{

namespace
{

// Buffer lengths, time steps and the rate passed to WriteWav all use this value, so pitch and
// duration stay right only if they agree.
constexpr int kSfxRate = 22050;

// The effect list is expanded into strings, so the file names follow the list's own spelling and
// order.
#define GLIMRA_SFX_NAME(name) #name,
const char* const kEffectNames[] = {GLIMRA_SOUND_EFFECTS(GLIMRA_SFX_NAME)};
#undef GLIMRA_SFX_NAME
// Adding or removing an effect stops the build until this count is changed too.
static_assert(sizeof kEffectNames / sizeof kEffectNames[0] == 105, "one file per sound effect");

bool Has(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// The fraction is dropped: 0.15 s at 22050 gives 3307 frames, not 3307.5.
std::size_t Frames(double seconds, int rate)
{
    return static_cast<std::size_t>(seconds * rate);
}

// One-pole low-pass over noise: `cut` 0..1, higher is brighter.
struct LowPass
{
    double cut;
    double y = 0.0;
    // The output moves towards the input by the share cut: with cut 0.3 and a steady input of 1 it
    // gives 0.3, then 0.51. The state carries over, so each sound needs its own filter.
    double operator()(double x) { return y += cut * (x - y); }
};

// A crackling fire: rumbling low noise with sharp pops; the strong one denser and brighter.
Samples Fire(bool strong, Rng& rng)
{
    const double seconds = 2.0;
    // The extra 0.1 s is the same length handed to MakeLoop below; change both together.
    Samples s(Frames(seconds + 0.1, kSfxRate));
    LowPass rumble{strong ? 0.08 : 0.04};
    double pop = 0.0;
    // The chance is per sample, so at 22050 samples a second it means about 26 pops a second for
    // the strong fire and 11 for the weak one.
    const double popChance = strong ? 0.0012 : 0.0005;
    for (float& v : s)
    {
        if (rng.Unit() < popChance)
            pop = rng.Range(0.4, 1.0);
        // A pop halves in about 46 samples, roughly 2 ms, which keeps it sharp.
        pop *= 0.985;
        v = static_cast<float>(rumble(rng.Noise()) * (strong ? 3.0 : 2.0) + pop * rng.Noise());
    }
    MakeLoop(s, Frames(0.1, kSfxRate));
    Normalise(s, strong ? 0.8 : 0.6);
    return s;
}

// Wind: filtered noise whose loudness swells a whole number of times per loop.
Samples Wind(bool strong, Rng& rng)
{
    const double seconds = 3.0;
    Samples s(Frames(seconds + 0.2, kSfxRate));
    LowPass a{strong ? 0.05 : 0.02}, b{strong ? 0.05 : 0.02};
    const double swells = strong ? 3.0 : 2.0;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double>(i) / kSfxRate;
        // The gust runs between 0.2 and 1.0. A whole number of swells in 3 s brings it back to its
        // starting value, so the loudness does not jump where the loop joins.
        const double gust = 0.6 + 0.4 * std::sin(2.0 * kPi * swells * t / seconds);
        s[i] = static_cast<float>(b(a(rng.Noise())) * gust);
    }
    MakeLoop(s, Frames(0.2, kSfxRate));
    Normalise(s, strong ? 0.8 : 0.5);
    return s;
}

// A footstep: a short noise burst shaped by the surface.
Samples Footstep(const std::string& name, Rng& rng)
{
    double cut = 0.3, decay = 40.0, seconds = 0.15;
    if (Has(name, "_ICE_"))
        cut = 0.7, decay = 60.0, seconds = 0.12;
    else if (Has(name, "_RUG_"))
        cut = 0.06, decay = 35.0, seconds = 0.15;
    else
        cut = 0.35, decay = 22.0, seconds = 0.2; // snow crunches longer
    // Varies the brightness by up to a fifth either way; even the brightest surface, 0.7, stays
    // below 1 at 0.84.
    cut *= rng.Range(0.8, 1.2);
    Samples s(Frames(seconds, kSfxRate));
    LowPass lp{cut};
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double>(i) / kSfxRate;
        double x = rng.Noise();
        if (Has(name, "_SNOW_"))
            x *= rng.Unit() < 0.3 ? 1.0 : 0.2; // grainy
        // With the snow values the burst has faded to about 1% by its end, since exp(-22 * 0.2) is
        // 0.012.
        s[i] = static_cast<float>(lp(x) * std::exp(-decay * t));
    }
    Normalise(s, 0.7);
    Declick(s, 32);
    return s;
}

// The volume sample: a plain beep.
Samples Beep()
{
    Samples s(Frames(0.2, kSfxRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 880.0 * static_cast<double>(i) / kSfxRate));
    Declick(s, 220);
    return s;
}

// A villager's voice or action: a harmonic tone gliding along a contour chosen by the event, with
// noise for the handling sounds. The name seeds every choice, so no two effects sound the same.
Samples Voice(const std::string& name, Rng& rng)
{
    const bool female = Has(name, "_F_");
    double f0 = female ? rng.Range(200.0, 290.0) : rng.Range(105.0, 165.0);
    // These values are drawn even when a branch below replaces them. Adding, removing or
    // reordering a draw shifts the random sequence and changes the sounds that follow from it.
    double seconds = rng.Range(0.3, 0.6);
    double glide = rng.Range(-0.3, 0.3); // octaves over the sound
    double tremolo = 0.0;                // Hz
    double breath = 0.05;                // noise share
    int harmonics = 5;

    // The first match wins, so the order of these tests decides for a name that contains several
    // of the words.
    if (Has(name, "ANGRY") || Has(name, "INSULT") || Has(name, "REJECT") || Has(name, "DISGUST"))
        glide = rng.Range(-0.9, -0.4), tremolo = rng.Range(25.0, 35.0), harmonics = 8;
    else if (Has(name, "HAPPY") || Has(name, "COMPLIMENT") || Has(name, "ATTRACTION") || Has(name, "FLIRT") ||
             Has(name, "WAVE"))
        glide = rng.Range(0.3, 0.8);
    else if (Has(name, "COLD"))
        tremolo = rng.Range(10.0, 14.0), breath = 0.2;
    else if (Has(name, "HUNGRY") || Has(name, "THIRSTY") || Has(name, "GOSSIP"))
        seconds = rng.Range(0.5, 0.8), glide = rng.Range(-0.4, 0.1), harmonics = 3;
    else if (Has(name, "FAINT"))
        seconds = rng.Range(0.7, 0.9), glide = rng.Range(-1.5, -1.0);
    else if (Has(name, "SLEEP"))
        seconds = rng.Range(0.8, 1.0), f0 *= 0.7, breath = 0.6, tremolo = rng.Range(1.5, 2.5), harmonics = 2;
    else if (Has(name, "KISS") || Has(name, "HUG"))
        f0 *= 2.5, seconds = rng.Range(0.15, 0.3), glide = rng.Range(0.5, 1.0), breath = 0.3, harmonics = 2;
    else // handling: eat, drink, gather, burn, cook, melt, insert, pick up, give, shove
        seconds = rng.Range(0.25, 0.45), breath = rng.Range(0.4, 0.7), harmonics = 3;

    Samples s(Frames(seconds, kSfxRate));
    LowPass lp{rng.Range(0.1, 0.4)};
    double phase = 0.0;
    const double attack = 0.02;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double>(i) / kSfxRate;
        const double u = t / seconds;
        // Glide is in octaves: a 200 Hz voice with glide 0.5 ends near 283 Hz, and with -1 at 100
        // Hz.
        const double f = f0 * std::pow(2.0, glide * u);
        // Phase is summed step by step because the frequency changes; computing it from f * t
        // would bend the pitch wrongly.
        phase += 2.0 * kPi * f / kSfxRate;
        double tone = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            tone += std::sin(phase * h) / h;
        // Rises over the first 20 ms, then falls to zero at the end; halfway through, the level is
        // 0.5 * 0.85 = 0.425.
        const double env = std::min(1.0, t / attack) * (1.0 - u) * (1.0 - u * 0.3);
        const double am = tremolo > 0.0 ? 0.75 + 0.25 * std::sin(2.0 * kPi * tremolo * t) : 1.0;
        s[i] = static_cast<float>(env * am * ((1.0 - breath) * tone + breath * 3.0 * lp(rng.Noise())));
    }
    Normalise(s, 0.7);
    Declick(s, 64);
    return s;
}

// Seeding from the name makes an effect's random choices independent of the other effects and of
// their order in the list.
Samples Effect(const std::string& name)
{
    Rng rng(HashName(name));
    if (Has(name, "SFX_FIRE_"))
        return Fire(Has(name, "STRONG"), rng);
    if (Has(name, "SFX_WIND_"))
        return Wind(Has(name, "STRONG"), rng);
    if (Has(name, "SFX_FOOTSTEP_"))
        return Footstep(name, rng);
    if (name == "SFX_VOLUME")
        return Beep();
    return Voice(name, rng);
}

} // namespace

bool GenerateAudio(const std::string& gameDir)
{
    namespace fs = std::filesystem;
    const fs::path sounds = fs::path(gameDir) / "Resources" / "Sounds";
    const fs::path music = fs::path(gameDir) / "Resources" / "Music";
    // The error code keeps create_directories from throwing. It is not examined, so a missing
    // sounds folder shows up as a failed write below.
    std::error_code ec;
    fs::create_directories(sounds, ec);
    fs::create_directories(music, ec);

    for (const char* name : kEffectNames)
    {
        const std::string path = (sounds / (std::string(name) + ".wav")).string();
        if (!WriteWav(path, Effect(name), kSfxRate))
        {
            std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return GenerateMusic(music.string());
}

} // namespace contentgen
