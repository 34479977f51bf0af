#include "Platform/System/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace plat
{
namespace
{

class SteadyClock final : public Clock
{
public:
    bool HasPerformanceCounter() override { return true; }
    std::uint64_t PerformanceFrequency() override { return 1000000u; }
    std::uint64_t PerformanceCounter() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now() - start_).count());
    }
    std::uint32_t Milliseconds() override
    {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start_).count());
    }
    void Sleep(std::uint32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    // Counting from the first use keeps the 32-bit readings far from their wrap in a normal run.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::atomic<Clock*> g_clock{nullptr};
std::atomic<CalendarSource> g_calendar{nullptr};

LocalTime SystemNow()
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    LocalTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.dayOfWeek = tm.tm_wday;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.milliseconds = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return out;
}

} // namespace

Clock& SystemClock()
{
    // Never destroyed: timers may still read it while static objects go away.
    static SteadyClock* clock = new SteadyClock();
    return *clock;
}

Clock& CurrentClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c != nullptr ? *c : SystemClock();
}

void SetClock(Clock* clock)
{
    g_clock.store(clock, std::memory_order_release);
}

LocalTime Now()
{
    const CalendarSource source = g_calendar.load(std::memory_order_acquire);
    return source != nullptr ? source() : SystemNow();
}

void SetCalendar(CalendarSource source)
{
    g_calendar.store(source, std::memory_order_release);
}

} // namespace plat
