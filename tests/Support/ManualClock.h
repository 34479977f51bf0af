#pragma once
// A clock only the test moves: ticks are milliseconds, and a sleep moves the clock on by what it
// asked for, at once, and is kept, so a test of something that sleeps takes no real time.
#include "Platform/System/Clock.h"

#include <cstdint>
#include <vector>

namespace test
{

class ManualClock : public plat::Clock
{
public:
    bool HasPerformanceCounter() override { return true; }
    std::uint64_t PerformanceFrequency() override { return 1000; }
    std::uint64_t PerformanceCounter() override { return now; }
    std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(now); }
    void Sleep(std::uint32_t ms) override
    {
        now += ms;
        slept.push_back(ms);
    }

    std::uint64_t now = 1000;
    std::vector<std::uint32_t> slept;
};

} // namespace test
