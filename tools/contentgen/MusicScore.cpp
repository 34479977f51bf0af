#include "MusicScore.h"

#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace contentgen
{

namespace
{

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kPhraseBars = 4;

// One step of an accompaniment figure: `tone` indexes the bar's chord voicing from the bottom
// (3 is the root an octave up), -1 is the root an octave below it, 9 strums the whole chord.
struct Figure
{
    int step;
    int tone;
    double velocity;
    int steps; // held for
};

// A line the section gives the melody to.
struct Voice
{
    bool on;
    Instrument instrument;
    int octave;
    double velocity;
    double pan;
};

struct Section
{
    bool contrast;   // the B section
    int variation;   // how far its repeats stray from the first statement
    double dynamics; // a gain on the whole section
    Voice lead, second;
    bool pad, percussion;
};

struct Style
{
    std::uint32_t seed;
    int tonic; // midi of the tonic the melody's degree 0 sits on
    const int* scale;
    int stepsPerBar;
    double stepSeconds;
    std::vector<int> strongSteps;
    int barsPerSection;
    std::vector<int> progressionA, progressionB; // scale degree of each bar's chord, 0-based
    int leadChord;                               // the last bar's chord, leading back to the first
    std::vector<std::vector<int>> rhythms;       // a bar's note lengths in steps, negative rests
    std::vector<std::vector<int>> cadences;      // the same for a phrase's last bar
    int centreDegree, lowDegree, highDegree;     // the melody's range
    Instrument accompaniment;
    int accompanimentCentre;  // midi around which chords are voiced
    double accompanimentDrop; // chance that a figure note is left out
    std::vector<Figure> figure;
    Instrument bass;
    int bassLow;                    // lowest midi of the bass root
    std::vector<Figure> bassFigure; // tone 0 the root, 4 the fifth
    int padCentre;
    double padVelocity;
    std::vector<Figure> percussion; // tone is the Instrument
    std::vector<Section> sections;
};

// A melody note inside a phrase: its step from the phrase's start and its scale degree.
struct MelodyNote
{
    int step;
    int steps;
    int degree;
    double velocity;
};
using Phrase = std::vector<MelodyNote>;

enum class Ending
{
    Open,  // on a chord tone other than the tonic: the phrase asks for an answer
    Close, // on the tonic
};

int Mod7(int d)
{
    return ((d % 7) + 7) % 7;
}

bool IsChordTone(int degree, int root)
{
    const int k = Mod7(degree - root);
    return k == 0 || k == 2 || k == 4;
}

class Composer
{
public:
    explicit Composer(const Style& style) : st_(style), rng_(style.seed) {}

    Score Run()
    {
        const int sectionBars = st_.barsPerSection;
        score_.seconds = static_cast<double>(sectionBars) * static_cast<double>(st_.sections.size()) *
                         st_.stepsPerBar * st_.stepSeconds;
        for (std::size_t s = 0; s < st_.sections.size(); ++s)
        {
            const Section& sec = st_.sections[s];
            const bool last = s + 1 == st_.sections.size();
            std::vector<int> chords = sec.contrast ? st_.progressionB : st_.progressionA;
            if (last)
                chords.back() = st_.leadChord;
            const int firstBar = static_cast<int>(s) * sectionBars;
            WriteMelody(sec, chords, firstBar, last);
            WriteHarmony(sec, chords, firstBar);
        }
        std::sort(score_.notes.begin(), score_.notes.end(),
                  [](const Note& a, const Note& b) { return a.start < b.start; });
        return score_;
    }

private:
    double Time(int bar, double step) const
    {
        return (static_cast<double>(bar) * st_.stepsPerBar + step) * st_.stepSeconds;
    }

    int DegreeToMidi(int degree) const
    {
        const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        return st_.tonic + 12 * octave + st_.scale[Mod7(degree)];
    }

    // Semitones above the tonic (0..11) of the chord's `k`th tone, k = 0 root, 1 third, 2 fifth.
    int ChordTone(int root, int k) const { return st_.scale[Mod7(root + 2 * k)]; }

    bool Strong(int step, int steps) const
    {
        return std::find(st_.strongSteps.begin(), st_.strongSteps.end(), step) != st_.strongSteps.end() ||
               steps * 2 >= st_.stepsPerBar;
    }

    // The arch a phrase's melody leans toward: up through the middle, down at the end.
    double Contour(double t, double lift) const
    {
        return st_.centreDegree - 1.5 + lift + 3.0 * std::sin(kPi * t);
    }

    int Clamp(int d) const { return std::clamp(d, st_.lowDegree, st_.highDegree); }

    int NearestChordTone(int from, int root, double target, double jitter)
    {
        int best = from;
        double bestCost = 1e9;
        for (int c = from - 5; c <= from + 5; ++c)
        {
            if (!IsChordTone(c, root) || c < st_.lowDegree || c > st_.highDegree)
                continue;
            const double cost = std::fabs(c - target) + 0.6 * std::abs(c - from) + rng_.Range(0.0, jitter);
            if (cost < bestCost)
                bestCost = cost, best = c;
        }
        return best;
    }

    int EndingDegree(Ending ending, int from, int root)
    {
        int best = from;
        int bestDistance = 1000;
        for (int c = from - 6; c <= from + 6; ++c)
        {
            const bool tonic = Mod7(c) == 0;
            const bool fits = ending == Ending::Close ? tonic : IsChordTone(c, root) && !tonic;
            if (!fits || c < st_.lowDegree || c > st_.highDegree)
                continue;
            const int distance = std::abs(c - from) * 2 + (c < from ? 0 : 1); // settle downward
            if (distance < bestDistance)
                bestDistance = distance, best = c;
        }
        return best;
    }

    // Appends bar `bar` of a phrase on `pattern` over chord `root`; the bar's last note takes the
    // ending when there is one. Returns the last degree.
    int WriteBar(Phrase& p, int bar, const std::vector<int>& pattern, int root, int prev,
                 const Ending* ending, double lift)
    {
        int lastSounding = -1;
        for (std::size_t i = 0; i < pattern.size(); ++i)
        {
            if (pattern[i] > 0)
                lastSounding = static_cast<int>(i);
        }
        int pos = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i)
        {
            const int steps = pattern[i];
            if (steps < 0)
            {
                pos -= steps;
                continue;
            }
            const double t =
                (bar * st_.stepsPerBar + pos) / static_cast<double>(kPhraseBars * st_.stepsPerBar);
            const double target = Contour(t, lift);
            const bool strong = Strong(pos, steps);
            int d;
            if (ending && static_cast<int>(i) == lastSounding)
                d = EndingDegree(*ending, prev, root);
            else if (strong)
                d = NearestChordTone(prev, root, target, 1.2);
            else
            {
                const int toward =
                    target > prev + 0.5 ? 1 : (target < prev - 0.5 ? -1 : (rng_.Unit() < 0.5 ? 1 : -1));
                const double r = rng_.Unit();
                if (r < 0.7)
                    d = prev + toward;
                else if (r < 0.85)
                    d = prev - toward;
                else
                    d = NearestChordTone(prev + 2 * toward, root, target, 0.5);
            }
            d = Clamp(d);
            const double velocity = (strong ? 0.85 : 0.72) + rng_.Range(-0.05, 0.05);
            p.push_back({bar * st_.stepsPerBar + pos, steps, d, velocity});
            prev = d;
            pos += steps;
        }
        return prev;
    }

    const std::vector<int>& Pick(const std::vector<std::vector<int>>& from)
    {
        return from[rng_.Next() % from.size()];
    }

    Phrase NewPhrase(const int* chords, Ending ending, double lift)
    {
        Phrase p;
        int prev = NearestChordTone(st_.centreDegree - 1, chords[0], Contour(0.0, lift), 2.0);
        for (int bar = 0; bar < kPhraseBars; ++bar)
        {
            const bool last = bar == kPhraseBars - 1;
            prev = WriteBar(p, bar, last ? Pick(st_.cadences) : Pick(st_.rhythms), chords[bar], prev,
                            last ? &ending : nullptr, lift);
        }
        return p;
    }

    // The phrase again over `chords`: notes on strong steps that left the harmony move to the
    // nearest chord tone, some long notes break into a turn, some weak ones move a step, and the
    // last bar gets a fresh cadence with the wanted ending.
    Phrase Vary(const Phrase& from, const int* chords, Ending ending, int level)
    {
        Phrase p;
        const int lastBarStep = (kPhraseBars - 1) * st_.stepsPerBar;
        int prev = from.empty() ? st_.centreDegree : from.front().degree;
        for (std::size_t i = 0; i < from.size(); ++i)
        {
            MelodyNote n = from[i];
            if (n.step >= lastBarStep)
                break;
            const int bar = n.step / st_.stepsPerBar;
            const int inBar = n.step % st_.stepsPerBar;
            const bool strong = Strong(inBar, n.steps);
            if (strong && !IsChordTone(n.degree, chords[bar]))
                n.degree = NearestChordTone(n.degree, chords[bar], n.degree, 0.3);
            else if (!strong && rng_.Unit() < 0.12 * level)
                n.degree = Clamp(n.degree + (rng_.Unit() < 0.5 ? 1 : -1));
            if (n.steps >= 2 && rng_.Unit() < 0.18 * level)
            {
                // A turn: the note, then its upper or lower neighbour.
                const int first = n.steps / 2;
                const int next = i + 1 < from.size() ? from[i + 1].degree : n.degree;
                const int neighbour = Clamp(n.degree + (next >= n.degree ? 1 : -1));
                p.push_back({n.step, first, n.degree, n.velocity});
                p.push_back({n.step + first, n.steps - first, neighbour, n.velocity * 0.9});
                prev = neighbour;
                continue;
            }
            n.velocity = std::clamp(n.velocity + rng_.Range(-0.06, 0.06), 0.4, 1.0);
            p.push_back(n);
            prev = n.degree;
        }
        WriteBar(p, kPhraseBars - 1, Pick(st_.cadences), chords[kPhraseBars - 1], prev, &ending, 0.0);
        return p;
    }

    void Emit(Instrument instrument, double start, double length, double midi, double velocity, double pan)
    {
        const bool percussive = instrument == Instrument::Kick || instrument == Instrument::Shaker ||
                                instrument == Instrument::Brush;
        const double jitter = percussive ? 0.002 : 0.005;
        start = std::max(0.0, start + rng_.Range(-jitter, jitter));
        score_.notes.push_back({start, length, midi, std::clamp(velocity, 0.0, 1.0), pan, instrument});
    }

    void PlayPhrase(const Phrase& p, const Section& sec, int firstBar)
    {
        for (const Voice* v : {&sec.lead, &sec.second})
        {
            if (!v->on)
                continue;
            for (const MelodyNote& n : p)
            {
                const double start = Time(firstBar, n.step);
                const double length = n.steps * st_.stepSeconds * 0.92;
                Emit(v->instrument, start, length, DegreeToMidi(n.degree) + 12.0 * v->octave,
                     n.velocity * v->velocity * sec.dynamics, v->pan);
            }
        }
    }

    // A section's phrases: statement, answer, contrast and return for four phrases; statement
    // and answer for two. The motifs are made once and varied on every later use.
    void WriteMelody(const Section& sec, const std::vector<int>& chords, int firstBar, bool last)
    {
        Phrase& motif = sec.contrast ? motifB_ : motifA_;
        Phrase& contrast = sec.contrast ? contrastB_ : contrastA_;
        const int phrases = st_.barsPerSection / kPhraseBars;
        for (int k = 0; k < phrases; ++k)
        {
            const int* c = chords.data() + k * kPhraseBars;
            const bool final = k == phrases - 1;
            // A section ends open before the contrast and at the loop's end, closed otherwise.
            Ending ending = (k % 2 == 0) ? Ending::Open : Ending::Close;
            if (final && (sec.contrast || last))
                ending = Ending::Open;
            const bool returning = phrases == 4 && k == 2;
            Phrase p;
            if (returning)
            {
                if (contrast.empty())
                    contrast = NewPhrase(c, ending, 1.5);
                p = sec.variation == 0 ? contrast : Vary(contrast, c, ending, sec.variation);
            }
            else if (motif.empty())
            {
                motif = NewPhrase(c, ending, 0.0);
                p = motif;
            }
            else
                p = Vary(motif, c, ending, sec.variation + (k > 0 ? 1 : 0));
            PlayPhrase(p, sec, firstBar + k * kPhraseBars);
        }
    }

    // The chord of each bar, voiced close to the last one so the inner voices move little.
    std::vector<int> Voicing(int root, int centre, double& previousMean)
    {
        std::vector<int> best;
        double bestCost = 1e9;
        for (int inversion = 0; inversion < 3; ++inversion)
        {
            std::vector<int> v;
            int low = st_.tonic % 12 + ChordTone(root, inversion);
            while (low < centre - 7)
                low += 12;
            while (low >= centre + 5)
                low -= 12;
            v.push_back(low);
            for (int k = 1; k < 3; ++k)
            {
                int pc = st_.tonic % 12 + ChordTone(root, (inversion + k) % 3);
                int n = v.back() + 1;
                while ((n - pc) % 12 != 0)
                    ++n;
                v.push_back(n);
            }
            const double mean = (v[0] + v[1] + v[2]) / 3.0;
            const double cost = std::fabs(mean - previousMean) + 0.3 * std::fabs(mean - centre);
            if (cost < bestCost)
                bestCost = cost, best = v;
        }
        previousMean = (best[0] + best[1] + best[2]) / 3.0;
        return best;
    }

    int RootMidi(int root, int low) const
    {
        int n = st_.tonic % 12 + st_.scale[Mod7(root)];
        while (n < low)
            n += 12;
        while (n >= low + 12)
            n -= 12;
        return n;
    }

    void WriteHarmony(const Section& sec, const std::vector<int>& chords, int firstBar)
    {
        for (std::size_t b = 0; b < chords.size(); ++b)
        {
            const int bar = firstBar + static_cast<int>(b);
            const int root = chords[b];
            const std::vector<int> voicing = Voicing(root, st_.accompanimentCentre, accompanimentMean_);
            const int lowRoot = RootMidi(root, voicing[0] - 12);
            for (const Figure& f : st_.figure)
            {
                if (st_.accompanimentDrop > 0.0 && f.step != 0 && rng_.Unit() < st_.accompanimentDrop)
                    continue;
                const double start = Time(bar, f.step);
                const double length = f.steps * st_.stepSeconds;
                const double velocity = f.velocity * sec.dynamics;
                if (f.tone == 9)
                {
                    for (int k = 0; k < 3; ++k) // a gentle strum, low to high
                        Emit(st_.accompaniment, start + 0.018 * k, length,
                             voicing[static_cast<std::size_t>(k)], velocity * 0.8, -0.35 + 0.35 * k);
                    continue;
                }
                const int midi = f.tone < 0 ? lowRoot
                                            : (f.tone == 3 ? RootMidi(root, voicing[2] + 1)
                                                           : voicing[static_cast<std::size_t>(f.tone)]);
                const double pan = f.tone < 0 ? -0.1 : -0.4 + 0.27 * f.tone;
                Emit(st_.accompaniment, start, length, midi, velocity, pan);
            }
            for (const Figure& f : st_.bassFigure)
            {
                const int midi = RootMidi(root, st_.bassLow) + (f.tone == 4 ? 7 : 0);
                Emit(st_.bass, Time(bar, f.step), f.steps * st_.stepSeconds, midi, f.velocity * sec.dynamics,
                     0.0);
            }
            if (sec.pad)
            {
                // Held across bars that keep the chord, so it swells instead of restriking.
                const bool same = b > 0 && chords[b - 1] == root;
                if (!same)
                {
                    std::size_t end = b + 1;
                    while (end < chords.size() && chords[end] == root)
                        ++end;
                    double mean = padMean_;
                    const std::vector<int> pad = Voicing(root, st_.padCentre, mean);
                    padMean_ = mean;
                    const double length = Time(static_cast<int>(end - b), 0.0) - 0.05;
                    for (int k = 0; k < 3; ++k)
                        Emit(Instrument::Pad, Time(bar, 0.0), length, pad[static_cast<std::size_t>(k)],
                             st_.padVelocity * sec.dynamics, -0.5 + 0.5 * k);
                }
            }
            if (sec.percussion)
            {
                for (const Figure& f : st_.percussion)
                {
                    const auto instrument = static_cast<Instrument>(f.tone);
                    const double pan = instrument == Instrument::Shaker  ? 0.45
                                       : instrument == Instrument::Brush ? -0.3
                                                                         : 0.0;
                    Emit(instrument, Time(bar, f.step), f.steps * st_.stepSeconds, 0.0,
                         f.velocity * (0.9 + 0.2 * rng_.Unit()), pan);
                }
            }
        }
    }

    const Style& st_;
    Rng rng_;
    Score score_;
    Phrase motifA_, contrastA_, motifB_, contrastB_;
    double accompanimentMean_ = 60.0;
    double padMean_ = 55.0;
};

constexpr int kShaker = static_cast<int>(Instrument::Shaker);
constexpr int kKick = static_cast<int>(Instrument::Kick);
constexpr int kBrush = static_cast<int>(Instrument::Brush);

const Voice kNone{false, Instrument::Pluck, 0, 0.0, 0.0};

// Morning: D major, 112 beats a minute in 4/4, a celesta over running plucked eighths, a flute
// joining it, a felt drum and a shaker.
Style Morning()
{
    Style s;
    s.seed = 0x4d6f726eu;
    s.tonic = 74; // D5
    s.scale = kMajor;
    s.stepsPerBar = 8;
    s.stepSeconds = 60.0 / 112.0 / 2.0;
    s.strongSteps = {0, 4};
    s.barsPerSection = 16;
    s.progressionA = {0, 4, 5, 3, 0, 4, 1, 4, 5, 3, 0, 4, 3, 4, 0, 0};
    s.progressionB = {3, 4, 2, 5, 1, 4, 0, 5, 3, 4, 2, 5, 1, 3, 4, 4};
    s.leadChord = 4;
    s.rhythms = {{2, 2, 2, 2},       {1, 1, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 4},
                 {1, 1, 1, 1, 2, 2}, {4, 2, 2},       {2, 2, 4}};
    s.cadences = {{4, 4}, {2, 2, 4}, {6, -2}, {3, 1, 4}};
    s.centreDegree = 4, s.lowDegree = -2, s.highDegree = 10;
    s.accompaniment = Instrument::Pluck;
    s.accompanimentCentre = 62;
    s.accompanimentDrop = 0.0;
    s.figure = {{0, 0, 0.8, 3}, {1, 1, 0.5, 2}, {2, 2, 0.6, 2}, {3, 3, 0.5, 2},
                {4, 2, 0.7, 3}, {5, 1, 0.5, 2}, {6, 2, 0.6, 2}, {7, 1, 0.5, 2}};
    s.bass = Instrument::PluckBass;
    s.bassLow = 38;
    s.bassFigure = {{0, 0, 0.9, 4}, {4, 4, 0.7, 3}, {7, 0, 0.45, 1}};
    s.padCentre = 62;
    s.padVelocity = 0.3;
    s.percussion = {{0, kKick, 0.55, 1},   {4, kKick, 0.45, 1},   {0, kShaker, 0.25, 1}, {1, kShaker, 0.4, 1},
                    {2, kShaker, 0.25, 1}, {3, kShaker, 0.45, 1}, {4, kShaker, 0.25, 1}, {5, kShaker, 0.4, 1},
                    {6, kShaker, 0.25, 1}, {7, kShaker, 0.5, 1}};
    const Voice celesta{true, Instrument::Celesta, 0, 0.85, 0.15};
    const Voice flute{true, Instrument::Flute, -1, 0.6, -0.25};
    const Voice fluteLead{true, Instrument::Flute, 0, 0.8, 0.05};
    s.sections = {{false, 0, 0.9, celesta, kNone, true, false},
                  {false, 1, 1.0, celesta, flute, true, true},
                  {true, 0, 0.95, fluteLead, kNone, true, true},
                  {false, 2, 1.05, celesta, flute, true, true}};
    return s;
}

// Evening: B flat major, a waltz at 76 beats a minute, a flute over a harp and a warm pad, brushes.
Style Evening()
{
    Style s;
    s.seed = 0x4576656eu;
    s.tonic = 70; // B flat 4
    s.scale = kMajor;
    s.stepsPerBar = 6;
    s.stepSeconds = 60.0 / 76.0 / 2.0;
    s.strongSteps = {0};
    s.barsPerSection = 16;
    s.progressionA = {0, 2, 3, 0, 5, 1, 4, 4, 0, 2, 3, 5, 1, 4, 0, 0};
    s.progressionB = {5, 2, 3, 0, 1, 5, 4, 4, 5, 2, 3, 0, 3, 1, 4, 4};
    s.leadChord = 4;
    s.rhythms = {{2, 2, 2}, {3, 1, 2}, {4, 2}, {2, 1, 1, 2}, {2, 4}, {1, 1, 2, 2}};
    s.cadences = {{6}, {4, 2}, {2, 4}};
    s.centreDegree = 4, s.lowDegree = -3, s.highDegree = 9;
    s.accompaniment = Instrument::Pluck;
    s.accompanimentCentre = 62;
    s.accompanimentDrop = 0.0;
    s.figure = {{2, 9, 0.5, 2}, {4, 9, 0.45, 2}};
    s.bass = Instrument::PluckBass;
    s.bassLow = 34;
    s.bassFigure = {{0, 0, 0.9, 6}};
    s.padCentre = 58;
    s.padVelocity = 0.4;
    s.percussion = {{0, kBrush, 0.3, 2}, {2, kBrush, 0.22, 2}, {4, kBrush, 0.22, 2}};
    const Voice flute{true, Instrument::Flute, 0, 0.85, 0.1};
    const Voice celesta{true, Instrument::Celesta, 1, 0.3, 0.35};
    const Voice harp{true, Instrument::Pluck, 0, 0.9, 0.1};
    const Voice harpUnder{true, Instrument::Pluck, -1, 0.5, -0.3};
    s.sections = {{false, 0, 0.95, flute, kNone, true, false},
                  {false, 1, 1.0, flute, celesta, true, true},
                  {true, 0, 0.95, harp, kNone, true, true},
                  {false, 2, 1.05, flute, harpUnder, true, true}};
    return s;
}

// Night: A minor, 56 beats a minute in 4/4, hand bells and a few celesta notes over a dark pad
// and a low drone; no drums.
Style Night()
{
    Style s;
    s.seed = 0x4e696768u;
    s.tonic = 69; // A4
    s.scale = kMinor;
    s.stepsPerBar = 8;
    s.stepSeconds = 60.0 / 56.0 / 2.0;
    s.strongSteps = {0, 4};
    s.barsPerSection = 8;
    s.progressionA = {0, 5, 2, 6, 3, 0, 6, 0};
    s.progressionB = {5, 6, 0, 3, 5, 2, 3, 4};
    s.leadChord = 4;
    s.rhythms = {{4, 4}, {6, 2}, {2, 2, 4}, {8}, {-2, 2, 4}, {4, -2, 2}, {3, 1, 4}};
    s.cadences = {{8}, {4, 4}, {6, -2}};
    s.centreDegree = 4, s.lowDegree = -2, s.highDegree = 9;
    s.accompaniment = Instrument::Celesta;
    s.accompanimentCentre = 64;
    s.accompanimentDrop = 0.35;
    s.figure = {{0, 0, 0.35, 3}, {3, 2, 0.3, 3}, {6, 1, 0.28, 2}};
    s.bass = Instrument::PadBass;
    s.bassLow = 38;
    s.bassFigure = {{0, 0, 0.8, 8}};
    s.padCentre = 57;
    s.padVelocity = 0.5;
    const Voice bell{true, Instrument::Bell, 0, 0.8, -0.1};
    const Voice glint{true, Instrument::Celesta, 1, 0.25, 0.4};
    const Voice celestaLead{true, Instrument::Celesta, 0, 0.75, 0.15};
    const Voice fluteUnder{true, Instrument::Flute, -1, 0.35, -0.3};
    s.sections = {{false, 0, 0.9, bell, kNone, true, false},
                  {false, 1, 1.0, bell, glint, true, false},
                  {true, 0, 0.95, celestaLead, kNone, true, false},
                  {false, 2, 1.0, bell, fluteUnder, true, false}};
    return s;
}

// Indoor: G major in 6/8, 138 eighths a minute, a fingerpicked guitar and a flute by the fire,
// a soft pad; no drums.
Style Indoor()
{
    Style s;
    s.seed = 0x496e646fu;
    s.tonic = 67; // G4
    s.scale = kMajor;
    s.stepsPerBar = 6;
    s.stepSeconds = 60.0 / 138.0;
    s.strongSteps = {0, 3};
    s.barsPerSection = 16;
    s.progressionA = {0, 5, 3, 4, 0, 5, 1, 4, 3, 0, 5, 4, 3, 4, 0, 0};
    s.progressionB = {5, 3, 0, 4, 5, 3, 1, 4, 2, 5, 3, 0, 1, 3, 4, 4};
    s.leadChord = 4;
    s.rhythms = {{3, 3}, {2, 1, 3}, {1, 1, 1, 3}, {3, 2, 1}, {2, 1, 2, 1}, {3, 1, 1, 1}};
    s.cadences = {{6}, {3, 3}, {2, 1, 3}};
    s.centreDegree = 3, s.lowDegree = -3, s.highDegree = 9;
    s.accompaniment = Instrument::Pluck;
    s.accompanimentCentre = 60;
    s.accompanimentDrop = 0.0;
    s.figure = {{0, -1, 0.7, 3}, {1, 0, 0.4, 2}, {2, 1, 0.45, 2},
                {3, 2, 0.5, 3},  {4, 1, 0.4, 2}, {5, 0, 0.35, 1}};
    s.bass = Instrument::PluckBass;
    s.bassLow = 36;
    s.bassFigure = {{0, 0, 0.55, 6}};
    s.padCentre = 55;
    s.padVelocity = 0.22;
    const Voice guitar{true, Instrument::Pluck, 0, 0.95, 0.1};
    const Voice flute{true, Instrument::Flute, 0, 0.8, 0.1};
    const Voice guitarUnder{true, Instrument::Pluck, 0, 0.55, -0.2};
    s.sections = {{false, 0, 0.95, guitar, kNone, false, false},
                  {false, 1, 1.0, flute, kNone, true, false},
                  {true, 0, 0.95, guitar, kNone, true, false},
                  {false, 2, 1.0, flute, guitarUnder, true, false}};
    return s;
}

} // namespace

double MidiToHz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

Score Compose(Piece piece)
{
    Style style;
    switch (piece)
    {
    case Piece::Indoor:
        style = Indoor();
        break;
    case Piece::Morning:
        style = Morning();
        break;
    case Piece::Evening:
        style = Evening();
        break;
    case Piece::Night:
        style = Night();
        break;
    }
    return Composer(style).Run();
}

} // namespace contentgen
