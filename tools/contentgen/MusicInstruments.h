#pragma once
// The instruments that play a score into a loop mix: plucked strings (Karplus-Strong), a pad of
// detuned voices, FM celesta and bells, a breathy flute and soft percussion.
#include "MusicMix.h"
#include "MusicScore.h"
#include "Synth.h"

#include <vector>

namespace contentgen
{

// The sound of one note, mono, from its start to the end of its tail; the same for the same note
// and generator state.
std::vector<float> RenderNote(const Note& note, int rate, Rng& rng);

// Renders the note and adds it to its bus with its pan and reverb send.
void Play(const Note& note, LoopMix& mix, Rng& rng);

} // namespace contentgen
