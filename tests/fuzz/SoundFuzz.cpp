// Sound files as the game loads them: any bytes either fail to open or decode into whole frames
// of one or two channels, and the memory taken follows what was decoded, never the length the
// header claims.
#include "FuzzSupport.h"

#include "Platform/Audio/SoundFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Enough for any sound of the corpus; longer claims are cut here to keep each run quick.
constexpr std::size_t kMostFrames = std::size_t(1) << 20;
// What decoding may hold beyond the frames it gave: a piece being read, and the vector's growth.
constexpr std::size_t kSlackFrames = std::size_t(1) << 16;

void Check(const std::string& path, bool mono)
{
    plat::audio_detail::SoundFile file;
    if (!file.Open(path, mono))
        return;
    const auto channels = static_cast<std::size_t>(file.Channels());
    FUZZ_REQUIRE(channels == 1 || (channels == 2 && !mono));
    FUZZ_REQUIRE(file.Rate() > 0 && file.Frames() >= 0);

    const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(file.Frames()), kMostFrames);
    std::vector<std::int16_t> pcm;
    const std::size_t got = file.ReadAll(pcm, most);
    FUZZ_REQUIRE(got <= most);
    FUZZ_REQUIRE(pcm.size() == got * channels);
    FUZZ_REQUIRE(pcm.capacity() <= 2 * (got + kSlackFrames) * channels);

    // As music streams it: from the start again, a piece at a time.
    if (!file.Rewind())
        return;
    std::vector<std::int16_t> piece(4096 * channels);
    std::size_t streamed = 0;
    while (streamed < most)
    {
        const std::size_t n = file.Read(piece.data(), std::min<std::size_t>(4096, most - streamed));
        FUZZ_REQUIRE(n <= 4096);
        if (n == 0)
            break;
        streamed += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::TempPath("in.snd");
    fuzz::WriteFile(path, data, size);
    Check(path, false);
    Check(path, true);
    return 0;
}
