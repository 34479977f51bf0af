#pragma once
// Millisecond timers over a 32-bit tick count: the performance-counter kind (fine ticks,
// converted with the frequency measured when the kind is tested) and the multimedia kind
// (ticks are milliseconds already). TimeFactory picks the kind once at start-up.
#include "Foundation/Memory.h"

#include <cstdint>

namespace QF
{

class Timer : public PoolObject
{
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    virtual ~Timer() = default;

    virtual std::uint32_t GetTicks() = 0;
    virtual std::uint32_t TicksToMilliseconds(std::uint32_t ticks) = 0;
    virtual bool IsAvailable() = 0;
    virtual void Shutdown() = 0;

    void Restart() { startTicks_ = GetTicks(); }
    // Handles one wrap of the tick count between the start and now, no more.
    std::uint32_t GetElapsedMilliseconds();
    std::uint32_t GetStartTicks() const { return startTicks_; }
    void SetStartTicks(std::uint32_t ticks) { startTicks_ = ticks; }

    // The tick distance from start to now; across a wrap it counts one short, which the main
    // loop has always lived with.
    static std::uint32_t ElapsedTicks(std::uint32_t start, std::uint32_t now)
    {
        return now >= start ? now - start : (0xFFFFFFFFu - start) + now;
    }

protected:
    std::uint32_t startTicks_ = 0;
};

} // namespace QF

class PerformanceCounterTimer final : public QF::Timer
{
public:
    PerformanceCounterTimer() { Restart(); }
    std::uint32_t GetTicks() override;
    std::uint32_t TicksToMilliseconds(std::uint32_t ticks) override;
    // Usable when the counter runs between 1000 and 2^32 - 1 ticks per second; also measures
    // the ticks per millisecond that every timer of this kind converts with.
    bool IsAvailable() override;
    void Shutdown() override {}

    static std::uint32_t TicksPerMillisecond() { return s_ticksPerMillisecond; }

private:
    static inline std::uint32_t s_ticksPerMillisecond = 0;
};

class MultimediaTimer final : public QF::Timer
{
public:
    MultimediaTimer() { Restart(); }
    std::uint32_t GetTicks() override;
    std::uint32_t TicksToMilliseconds(std::uint32_t ticks) override { return ticks; }
    bool IsAvailable() override { return true; } // the millisecond clock always runs here
    void Shutdown() override {}
};
