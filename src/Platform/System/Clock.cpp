/*
 * Supplies the program's time from two replaceable sources, a clock for intervals and sleeping and
 * a calendar function for local date and time. Each source is an atomic pointer that is read on
 * every call, and null selects the real one. Separately, date text is parsed into the same
 * LocalTime form, with the weekday worked out from a day count.
 */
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
    // Must agree with the microseconds cast in PerformanceCounter, since callers divide ticks by
    // this value to get seconds.
    std::uint64_t PerformanceFrequency() override { return 1000000u; }
    std::uint64_t PerformanceCounter() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now() - start_).count());
    }
    std::uint32_t Milliseconds() override
    {
        using namespace std::chrono;
        // The cast keeps the low 32 bits, so the reading returns to 0 after 2^32 ms, about 49.7
        // days; unsigned subtraction of two readings still gives the right interval across one
        // wrap.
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
    // std::tm counts years from 1900 and months from 0, whereas LocalTime holds the full year and
    // months 1 to 12.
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

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(int year, int month, int day)
{
    // The year is taken to start in March, which puts a leap day at its very end, so the month
    // formula needs no leap case.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted to round down: January of year
    // 0 becomes year -1, era -1, yoe 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4, yoe 369 and doe 135080, and 584388 + 135080 - 719468 is 0. Earlier
    // dates come out negative, which is why the weekday step adds 11 (Thursday's 4 plus 7) before
    // its last remainder.
    return era * 146097 + doe - 719468;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Reads exactly `digits` decimal digits at text[*at].
bool ReadNumber(std::string_view text, std::size_t* at, std::size_t digits, int* value)
{
    // The subtraction is unsigned and relies on *at never passing the end, which holds because the
    // readers advance only over characters they have checked.
    if (text.size() - *at < digits)
        return false;
    int n = 0;
    for (std::size_t i = 0; i < digits; ++i)
    {
        const char c = text[*at + i];
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    *at += digits;
    *value = n;
    return true;
}

bool ReadSeparator(std::string_view text, std::size_t* at, std::string_view allowed)
{
    if (*at >= text.size() || allowed.find(text[*at]) == std::string_view::npos)
        return false;
    ++*at;
    return true;
}

} // namespace

bool ParseLocalTime(std::string_view text, LocalTime* out)
{
    // Fields are filled in a local copy, so a failure at any later step leaves *out untouched.
    LocalTime t;
    std::size_t at = 0;
    if (!ReadNumber(text, &at, 4, &t.year) || !ReadSeparator(text, &at, "-") ||
        !ReadNumber(text, &at, 2, &t.month) || !ReadSeparator(text, &at, "-") ||
        !ReadNumber(text, &at, 2, &t.day))
        return false;
    if (at < text.size())
    {
        if (!ReadSeparator(text, &at, " T") || !ReadNumber(text, &at, 2, &t.hour) ||
            !ReadSeparator(text, &at, ":") || !ReadNumber(text, &at, 2, &t.minute))
            return false;
        if (at < text.size() && (!ReadSeparator(text, &at, ":") || !ReadNumber(text, &at, 2, &t.second)))
            return false;
        if (at != text.size())
            return false;
    }
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range has to be settled before it indexes kMonthDays below. Hours, minutes and
    // seconds need no lower bound, because ReadNumber accepts digits only.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    if (t.day > kMonthDays[t.month - 1] + (t.month == 2 && IsLeapYear(t.year) ? 1 : 0))
        return false;
    // 1970-01-01 was a Thursday.
    t.dayOfWeek = static_cast<int>(((DaysFromCivil(t.year, t.month, t.day) % 7) + 11) % 7);
    *out = t;
    return true;
}

Clock& SystemClock()
{
    // Never destroyed: timers may still read it while static objects go away.
    static SteadyClock* clock = new SteadyClock();
    return *clock;
}

Clock& CurrentClock()
{
    // The pointer is loaded once, so the null test and the dereference see the same clock even if
    // SetClock runs in between.
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c != nullptr ? *c : SystemClock();
}

void SetClock(Clock* clock)
{
    // Only the pointer is stored, so the clock must outlive its use here; release pairs with the
    // acquire load to make its earlier setup visible to other threads.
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
