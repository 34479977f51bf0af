#pragma once
// A sound file opened for decoding to 16-bit PCM, mono or stereo. Inside the audio layer only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::audio_detail
{

class SoundFile
{
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // A real path. With mono set every channel is mixed into one; otherwise mono and stereo stay
    // as they are and wider files are mixed into one too.
    bool Open(const std::string& path, bool mono);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    int Channels() const { return channels_; } // of the decoded output: 1 or 2
    int Rate() const { return rate_; }
    std::int64_t Frames() const { return frames_; } // as the file states it

    // Up to frames frames into out (frames × Channels() values); the number read.
    std::size_t Read(std::int16_t* out, std::size_t frames);
    // The rest of the sound, at most maxFrames frames, into out (replaced): the number of frames
    // read. A header's length is only a claim, so out grows a piece at a time with what the
    // file really holds, never to the length stated.
    std::size_t ReadAll(std::vector<std::int16_t>& out, std::size_t maxFrames);
    bool Rewind();

private:
    void* file_ = nullptr; // SNDFILE
    int fileChannels_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    std::int64_t frames_ = 0;
    std::vector<std::int16_t> scratch_;
};

} // namespace plat::audio_detail
