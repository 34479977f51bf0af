#pragma once
// The composer: a seeded score for one looping piece. A piece is a chord progression over
// sections (A A' B A''), a melody in four-bar phrases whose repeats vary, an accompaniment
// pattern, a bass and optional soft percussion. The last bar leads back into the first, so the
// score loops.
#include <cstdint>
#include <vector>

namespace contentgen
{

enum class Instrument
{
    Pluck,     // a plucked string (guitar, harp)
    PluckBass, // a darker, longer plucked string an octave or two down
    Pad,       // a soft sustained chord of detuned voices
    PadBass,   // the pad's dark low drone
    Celesta,   // bright struck metal bars
    Bell,      // inharmonic hand bells
    Flute,     // a breathy sine lead
    Kick,      // a soft felt drum
    Shaker,    // a light grain of noise
    Brush,     // a brush swept across a drum
};

struct Note
{
    double start;    // seconds from the start of the loop
    double length;   // seconds the note is held (tails ring on past it)
    double midi;     // pitch, 69 = A 440 Hz
    double velocity; // 0..1
    double pan;      // -1 left .. 1 right
    Instrument instrument;
};

struct Score
{
    double seconds = 0.0; // length of the loop
    std::vector<Note> notes;
};

// Which of the pieces to write.
enum class Piece
{
    Indoor,
    Morning,
    Evening,
    Night,
};

// The piece's score; the same for every call.
Score Compose(Piece piece);

// Equal temperament, A 440.
double MidiToHz(double midi);

} // namespace contentgen
