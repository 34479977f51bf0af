#pragma once
// The four music cues, indexing the music manager's handles.

enum MusicCueId : int
{
    MUSIC_INDOOR = 0,  // inside an igloo
    MUSIC_MORNING = 1, // the village, hours 5 to 12
    MUSIC_EVENING = 2, // the village, hours 13 to 20
    MUSIC_NIGHT = 3,   // the village at night, and with no village at all
    MUSIC_COUNT
};

namespace zr
{

// The cue's name ("MUSIC_NIGHT" for 3); null outside 0..3.
const char* GetMusicCueName(int id);

} // namespace zr
