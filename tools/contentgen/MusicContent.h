#pragma once
// The four music cues: each composed, played and mixed as a seamless stereo loop, matched in
// loudness, and written as OGG Vorbis.
#include <string>
#include <vector>

namespace contentgen
{

constexpr int kMusicRate = 44100;
constexpr double kMusicLoudness = -18.0; // LUFS every cue is brought to
constexpr double kMusicCeiling = 0.84;   // sample peak before encoding, about -1.5 dBFS

// The cues in the game's order (indoor, morning, evening, night).
extern const char* const kCueNames[4];

// Cue `cue` as interleaved left/right samples at kMusicRate, one whole loop.
std::vector<float> RenderCue(int cue);

// Writes Resources/Music/<cue>.ogg for the four cues under `musicDir`, one thread each (every cue
// depends on nothing but its own score, so the bytes do not depend on the order they finish in);
// false with a message on stderr when one cannot be written.
bool GenerateMusic(const std::string& musicDir);

} // namespace contentgen
