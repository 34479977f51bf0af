// The headless game left running in a village at a high time scale keeps its memory: after the
// first minute its resident size does not climb.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// VmRSS of the process in kB, or nothing once it has gone.
std::optional<long> ResidentKb(int pid)
{
    // For a process that has gone the open fails, getline yields nothing and the loop is skipped.
    // One that has ended but is not yet waited for has a status file without a VmRSS line, so it
    // too comes out as nothing.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return std::nullopt;
}

struct Sample
{
    long second;
    long kb;
};

std::string Describe(const std::vector<Sample>& samples)
{
    std::ostringstream text;
    for (const Sample& s : samples)
        text << s.second << "s " << s.kb / 1024 << " MB\n";
    return text.str();
}

TEST(MemoryRun, FiveMinutesAtTwentyThousandTimesStayWithinFiftyMegabytesOfTheFirstMinute)
{
    constexpr auto kRun = 300s;
    constexpr auto kFirstMinute = 60s;
    constexpr auto kEvery = 5s;
    // 51200 kB, the unit VmRSS is read in.
    constexpr long kAllowedKb = 50 * 1024;

    e2e::GameRun run("Vil_SetName Vondria\n"
                     "Vil_Recreate\n"
                     "Obj_SetTimeScale 20000\n"
                     "Echo soaking\n");
    ASSERT_TRUE(run.Start());
    // The echo is the script's last command, so sampling starts after the village commands have
    // had their turn.
    ASSERT_TRUE(run.WaitForLogText("soaking", 120s)) << run.StandardError();

    std::vector<Sample> samples;
    long firstMinuteKb = 0;
    bool stillRunning = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto at = 0s; at <= kRun; at += kEvery)
    {
        // Deadlines count from the start, not from the last wake-up, so slow reads do not add up:
        // samples fall at 0, 5, ... 300 s, 61 in a full run.
        std::this_thread::sleep_until(start + at);
        const std::optional<long> kb = ResidentKb(run.Pid());
        if (!kb)
        {
            stillRunning = false;
            break;
        }
        samples.push_back({static_cast<long>(at.count()), *kb});
        // The 60 s sample still counts, so the baseline is the peak of 13 samples.
        if (at <= kFirstMinute)
            firstMinuteKb = std::max(firstMinuteKb, *kb);
    }
    // The script never quits the game. It is ended here, ahead of the ASSERT below, which would
    // leave the test at once.
    run.Signal(SIGKILL);
    run.Wait();

    ASSERT_TRUE(stillRunning) << "the game ended after\n" << Describe(samples) << run.StandardError();
    long highestKb = 0;
    for (const Sample& s : samples)
        highestKb = std::max(highestKb, s.kb);
    EXPECT_LE(highestKb, firstMinuteKb + kAllowedKb) << "resident size, MB:\n" << Describe(samples);
}

} // namespace
