// A sound file whose header claims far more than the file holds: the game starts with it in place
// of one of its own sounds and runs its script as usual.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

// 42 bytes: a FLAC stream header stating 2^28 frames of 16-bit stereo at 44.1 kHz, and no frames.
std::string FlacHeaderClaimingAGigabyte()
{
    std::string bytes = "fLaC";
    bytes += std::string("\x80\x00\x00\x22", 4);
    const std::uint8_t sizes[10] = {0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0};
    bytes.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    const std::uint64_t packed = (std::uint64_t(44100) << 44) | (std::uint64_t(1) << 41) |
                                 (std::uint64_t(15) << 36) | (std::uint64_t(1) << 28);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += static_cast<char>((packed >> shift) & 0xFF);
    bytes += std::string(16, '\0');
    return bytes;
}

// The peak resident size in kB, or -1 once the program has gone.
long PeakKb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Outcome
{
    bool ranTheScript = false;
    long peakKb = -1;
};

// The game started with the bad file in place of the given sounds (none: as shipped); it plays
// the changed sound, then the peak of its memory is read and it is asked to end.
Outcome StartWith(const std::vector<std::string>& badSounds)
{
    GameRun run("Echo started\n"
                "Snd_SetEffectsVolume 100\n"
                "Wait 0.5\n"
                "Echo played\n");
    const std::string bad = FlacHeaderClaimingAGigabyte();
    for (const std::string& sound : badSounds)
        run.WriteFile("Resources/Sounds/" + sound, bad);
    Outcome out;
    EXPECT_TRUE(run.Start());
    out.ranTheScript = run.WaitForLogText("played");
    out.peakKb = PeakKb(run.Pid());
    run.Signal(SIGTERM);
    EXPECT_TRUE(run.Wait());
    EXPECT_EQ(run.ExitCode(), 0);
    if (out.ranTheScript)
    {
        EXPECT_EQ(e2e::CheckInOrder(run.LogEntries(), {"started", "played"}), "");
    }
    return out;
}

// One two-dimensional sound, loaded in stereo and played at once when the volume changes, and
// one positional sound, mixed down to mono. Their headers claim 1 GB and 512 MB; the game's
// peak stays near that of a run with the shipped sounds.
TEST(BadSoundRun, AHeaderClaimingAGigabyteNeitherStallsStartUpNorStopsTheScript)
{
    ASSERT_EQ(FlacHeaderClaimingAGigabyte().size(), 42u);
    const Outcome shipped = StartWith({});
    const Outcome bad = StartWith({"SFX_VOLUME.wav", "SFX_EAT_F_01.wav"});
    ASSERT_TRUE(shipped.ranTheScript);
    ASSERT_TRUE(bad.ranTheScript) << "the script did not run within a minute";
    ASSERT_GT(shipped.peakKb, 0);
    EXPECT_LT(bad.peakKb, shipped.peakKb + 256 * 1024)
        << "peak " << bad.peakKb / 1024 << " MB against " << shipped.peakKb / 1024 << " MB as shipped";
}

} // namespace
