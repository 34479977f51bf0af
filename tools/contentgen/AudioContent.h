#pragma once
// The game's sound effects (one WAV per effect, named after it) and music cues (one OGG each).
#include <string>

namespace contentgen
{

// Writes Resources/Sounds/<effect>.wav and Resources/Music/<cue>.ogg under `gameDir`; false (with
// a message on stderr) when a file cannot be written.
bool GenerateAudio(const std::string& gameDir);

} // namespace contentgen
