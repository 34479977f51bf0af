#include "MusicContent.h"

#include "Loudness.h"
#include "MusicInstruments.h"
#include "MusicMix.h"
#include "MusicScore.h"
#include "OggStream.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace contentgen
{

const char* const kCueNames[4] = {"MUSIC_INDOOR", "MUSIC_MORNING", "MUSIC_EVENING", "MUSIC_NIGHT"};

namespace
{

// The room each piece plays in: a small warm one by the fire, open air in the morning, a longer
// hall for the evening and a wide, dark one at night.
RoomSettings RoomOf(Piece piece)
{
    switch (piece)
    {
    case Piece::Indoor:
        return {1.1, 0.7, 0.55, 0.22, 0.6};
    case Piece::Morning:
        return {1.6, 0.9, 0.35, 0.25, 0.7};
    case Piece::Evening:
        return {2.3, 1.1, 0.45, 0.3, 0.8};
    case Piece::Night:
        return {3.6, 1.35, 0.55, 0.42, 0.5};
    }
    return {1.0, 1.0, 0.5, 0.2, 0.5};
}

} // namespace

std::vector<float> RenderCue(int cue)
{
    const auto piece = static_cast<Piece>(cue);
    const Score score = Compose(piece);
    LoopMix mix(static_cast<std::size_t>(std::llround(score.seconds * kMusicRate)), kMusicRate);
    Rng rng(HashName(kCueNames[cue]));
    for (const Note& n : score.notes)
        Play(n, mix, rng);
    std::vector<float> out = mix.Render(RoomOf(piece));

    const double gain = std::pow(10.0, (kMusicLoudness - IntegratedLoudness(out, kMusicRate)) / 20.0);
    for (float& v : out)
        v = static_cast<float>(v * gain);
    LimitLoop(out, kMusicCeiling, kMusicRate);
    return out;
}

bool GenerateMusic(const std::string& musicDir)
{
    bool ok[4] = {false, false, false, false};
    std::vector<std::thread> workers;
    for (int cue = 0; cue < 4; ++cue)
    {
        workers.emplace_back(
            [cue, &ok, &musicDir]
            {
                const std::string path =
                    (std::filesystem::path(musicDir) / (std::string(kCueNames[cue]) + ".ogg")).string();
                ok[cue] = WriteOgg(path, RenderCue(cue), 2, kMusicRate,
                                   0x476c6d00u + static_cast<std::uint32_t>(cue));
            });
    }
    for (std::thread& t : workers)
        t.join();
    bool all = true;
    for (int cue = 0; cue < 4; ++cue)
    {
        if (!ok[cue])
        {
            // The music map names .ogg files: a libsndfile without Vorbis is a broken build, not
            // a reason to ship a map that names missing files.
            std::fprintf(stderr, "contentgen: cannot write OGG Vorbis %s.ogg\n", kCueNames[cue]);
            all = false;
        }
    }
    return all;
}

} // namespace contentgen
