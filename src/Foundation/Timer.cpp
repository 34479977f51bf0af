/*
 * Elapsed time is a difference of 32-bit ticks, converted to milliseconds by the timer kind.
 */
#include "Foundation/Timer.h"

#include "Platform/System/Clock.h"

namespace QF
{

std::uint32_t Timer::GetElapsedMilliseconds()
{
    // From 0xFFFFFFF0 to 0x10 gives 15 + 16 = 31 ticks.
    return TicksToMilliseconds(ElapsedTicks(startTicks_, GetTicks()));
}

} // namespace QF

std::uint32_t PerformanceCounterTimer::GetTicks()
{
    return static_cast<std::uint32_t>(plat::PerformanceCounter() & 0xFFFFFFFFu);
}

std::uint32_t PerformanceCounterTimer::TicksToMilliseconds(std::uint32_t ticks)
{
    // A timer made without the availability test still converts instead of dividing by zero.
    if (s_ticksPerMillisecond == 0 && !IsAvailable())
        return ticks;
    return ticks / s_ticksPerMillisecond;
}

bool PerformanceCounterTimer::IsAvailable()
{
    if (!plat::HasPerformanceCounter())
        return false;
    const std::uint64_t frequency = plat::PerformanceFrequency();
    // Below 1000 the division would give 0 ticks per millisecond, later used as a divisor.
    // 10,000,000 gives 10,000, and the 32-bit count then wraps after about 429 seconds.
    if ((frequency >> 32) != 0 || frequency < 1000)
        return false;
    s_ticksPerMillisecond = static_cast<std::uint32_t>(frequency / 1000);
    return true;
}

std::uint32_t MultimediaTimer::GetTicks()
{
    return plat::Milliseconds();
}
