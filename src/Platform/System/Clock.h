#pragma once
// Clocks and the calendar. Both can be replaced by tests (SetClock, SetCalendar).
#include <cstdint>
#include <string_view>

namespace plat
{

class Clock
{
public:
    virtual ~Clock() = default;
    virtual bool HasPerformanceCounter() = 0;
    virtual std::uint64_t PerformanceFrequency() = 0; // ticks per second
    virtual std::uint64_t PerformanceCounter() = 0;
    virtual std::uint32_t Milliseconds() = 0; // like timeGetTime: wraps at 2^32
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The real clock: a 1 MHz performance counter over steady_clock.
Clock& SystemClock();
// The clock in use; SetClock(nullptr) goes back to the system clock.
Clock& CurrentClock();
void SetClock(Clock* clock);

inline bool HasPerformanceCounter() { return CurrentClock().HasPerformanceCounter(); }
inline std::uint64_t PerformanceFrequency() { return CurrentClock().PerformanceFrequency(); }
inline std::uint64_t PerformanceCounter() { return CurrentClock().PerformanceCounter(); }
inline std::uint32_t Milliseconds() { return CurrentClock().Milliseconds(); }
inline void Sleep(std::uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

// Local wall-clock date and time, as SYSTEMTIME holds it.
struct LocalTime
{
    int year = 0;
    int month = 0; // 1..12
    int dayOfWeek = 0; // 0 = Sunday
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

using CalendarSource = LocalTime (*)();
LocalTime Now();
void SetCalendar(CalendarSource source); // nullptr: the real local time

// Reads "YYYY-MM-DD", optionally followed by " HH:MM" or " HH:MM:SS" (a 'T' may stand for the
// space), as a local time with its day of the week; false, leaving *out alone, for anything else,
// a date that does not exist included.
bool ParseLocalTime(std::string_view text, LocalTime* out);

} // namespace plat
