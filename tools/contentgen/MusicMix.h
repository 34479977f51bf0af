#pragma once
// The stereo mix of a looping piece. Everything here is circular: a note that rings past the end
// of the loop goes on at its start, and the chorus, the reverb and the limiter run over the loop
// as if it had been playing forever, so the last sample leads into the first without a seam.
#include <cstddef>
#include <vector>

namespace contentgen
{

struct RoomSettings
{
    double decaySeconds; // the reverb's time to fall 60 dB
    double size;         // scales the reverb's delay lines (1 a mid-sized hall)
    double damping;      // 0..1, higher loses the highs sooner
    double wet;          // the reverb's share in the output
    double chorusDepth;  // 0 none .. 1 full
};

class LoopMix
{
public:
    enum Bus
    {
        kDry,
        kChorus, // plucks and pads, widened by a slow chorus
    };

    LoopMix(std::size_t frames, int rate);

    std::size_t Frames() const { return frames_; }
    int Rate() const { return rate_; }

    // Adds `n` mono samples from loop frame `at` on, panned (-1..1) with constant power, with
    // `send` of them into the reverb.
    void Add(Bus bus, std::size_t at, const std::vector<float>& mono, double pan, double send);

    // The finished loop, interleaved left and right.
    std::vector<float> Render(const RoomSettings& room) const;

private:
    std::size_t frames_;
    int rate_;
    std::vector<float> dry_[2], chorus_[2], send_;
};

// Holds the loop's sample peak at or below `ceiling` with a gain that leans in over a few
// milliseconds ahead of each peak and lets go slowly, wrapping around the loop.
void LimitLoop(std::vector<float>& interleaved, double ceiling, int rate);

// The largest absolute sample.
double Peak(const std::vector<float>& samples);

} // namespace contentgen
