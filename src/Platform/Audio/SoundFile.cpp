/*
 * Decodes sound files through libsndfile into 16-bit frames. Open fixes the output layout once;
 * Read then either passes the library's frames straight through or averages them down to one
 * channel. ReadAll and Rewind work on the same handle and share its position, so a read continues
 * where the last one stopped and Rewind is needed before a second run through the sound.
 */
#include "Platform/Audio/SoundFile.h"

#include <sndfile.h>

#include <algorithm>

namespace plat::audio_detail
{

namespace
{
// A file claiming more channels than this is not a sound we can mean to play.
constexpr int kMaxFileChannels = 64;
// Scratch for a 6-channel file thus holds 4096 * 6 = 24576 values.
constexpr std::size_t kScratchFrames = 4096;
constexpr std::size_t kPieceFrames = 65536;
} // namespace

SoundFile::~SoundFile()
{
    Close();
}

bool SoundFile::Open(const std::string& path, bool mono)
{
    // Lets an object be reused, and leaves it closed with zeroed fields when this Open fails.
    Close();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return false;
    if (info.channels < 1 || info.channels > kMaxFileChannels || info.samplerate <= 0 || info.frames < 0)
    {
        sf_close(file);
        return false;
    }
    file_ = file;
    fileChannels_ = info.channels;
    channels_ = (mono || info.channels > 2) ? 1 : info.channels;
    rate_ = info.samplerate;
    frames_ = info.frames;
    return true;
}

void SoundFile::Close()
{
    if (file_)
        sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
    fileChannels_ = channels_ = rate_ = 0;
    frames_ = 0;
}

std::size_t SoundFile::Read(std::int16_t* out, std::size_t frames)
{
    if (!file_)
        return 0;
    auto* file = static_cast<SNDFILE*>(file_);
    if (fileChannels_ == channels_)
        return static_cast<std::size_t>(sf_readf_short(file, out, static_cast<sf_count_t>(frames)));

    // Mixing down: decode a piece at a time and average the channels of each frame.
    scratch_.resize(kScratchFrames * static_cast<std::size_t>(fileChannels_));
    std::size_t done = 0;
    while (done < frames)
    {
        std::size_t want = frames - done < kScratchFrames ? frames - done : kScratchFrames;
        sf_count_t got = sf_readf_short(file, scratch_.data(), static_cast<sf_count_t>(want));
        if (got <= 0)
            break;
        for (sf_count_t f = 0; f < got; ++f)
        {
            const std::int16_t* in = scratch_.data() + f * fileChannels_;
            int sum = 0;
            for (int c = 0; c < fileChannels_; ++c)
                sum += in[c];
            // Even 64 channels at full scale sum to about 2.1 million, which fits an int, and the
            // average is back within 16 bits.
            out[done + static_cast<std::size_t>(f)] = static_cast<std::int16_t>(sum / fileChannels_);
        }
        done += static_cast<std::size_t>(got);
        // A short read means the end of the sound.
        if (static_cast<std::size_t>(got) < want)
            break;
    }
    return done;
}

std::size_t SoundFile::ReadAll(std::vector<std::int16_t>& out, std::size_t maxFrames)
{
    out.clear();
    const auto channels = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (file_ && done < maxFrames)
    {
        // With 100000 frames in the file and a larger limit, the first piece gets 65536 and the
        // second 34464, which is short and ends the loop.
        const std::size_t want = std::min(kPieceFrames, maxFrames - done);
        out.resize((done + want) * channels);
        const std::size_t got = Read(out.data() + done * channels, want);
        done += got;
        if (got < want)
            break;
    }
    out.resize(done * channels);
    return done;
}

bool SoundFile::Rewind()
{
    if (!file_)
        return false;
    return sf_seek(static_cast<SNDFILE*>(file_), 0, SEEK_SET) == 0;
}

} // namespace plat::audio_detail
