#pragma once
// The village clock: a calendar date and time of day that runs with the game seconds of every
// logic step, and where the day stands among its four periods.
#include "Game/Objects/Data.h"

#include <cstdint>

namespace VQ::OBJ
{

class Object;

enum DayPeriod : int
{
    kMorning = 0,
    kDaytime = 1,
    kEvening = 2,
    kNight = 3,
    kDayPeriodCount = 4
};

// Hour from which a period's fraction counts.
inline constexpr int PeriodStartHour[kDayPeriodCount] = {6, 10, 18, 22};

namespace detail
{
constexpr int PeriodMid(int p)
{
    const int next = (p + 1) % kDayPeriodCount;
    return (PeriodStartHour[p] + ((PeriodStartHour[next] - PeriodStartHour[p] + 24) % 24) / 2) % 24;
}

constexpr int BlendLength(int p)
{
    return (PeriodMid((p + 1) % kDayPeriodCount) - PeriodMid(p) + 24) % 24;
}
} // namespace detail

inline constexpr int PeriodLengthHours[kDayPeriodCount] = {4, 8, 4, 8};
// Hour at which the period's weight is full.
inline constexpr int PeriodMidHour[kDayPeriodCount] = {8, 14, 20, 2};
// Hours from a period's mid hour to the next one's.
inline constexpr int BlendLengthHours[kDayPeriodCount] = {detail::BlendLength(0), detail::BlendLength(1),
                                                          detail::BlendLength(2), detail::BlendLength(3)};
// The period each hour belongs to: start < hour <= start + length, so hour 6 is still night.
inline constexpr int PeriodOfHour[24] = {3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 1,
                                         1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3};

struct CalendarDate
{
    std::uint32_t year;
    std::uint32_t month; // 1..12
    std::uint32_t day;   // 1..days of the month
};

class Time : public Data
{
public:
    explicit Time(Object* owner = nullptr);

    // Runs the clock by dt game seconds while the game lets time flow.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    void* Get() override { return this; }
    const void* GetConst() const override { return this; }
    bool Save(plat::File& file) override;
    // Refuses (and logs) a record that is no valid date and time; the clock then keeps its value.
    bool Load(plat::File& file) override;

    // 0 at midnight, 0.5 at noon.
    float DayFraction() const;
    // How far the current period has come; runs from 1/length up to about (length + 1)/length.
    float PeriodFraction() const;
    // The two periods whose values blend now, and how far the blend has come (0 at the mid hour
    // of *from*, approaching 1 at the mid hour of *to*).
    void BlendPeriods(int& from, int& to) const;
    float BlendFraction() const;
    // The dates on which the current blend began and will end.
    CalendarDate BlendStartDate() const;
    CalendarDate BlendEndDate() const;

    // The carry behind Update: seconds into minutes, hours, days, months and years.
    static void AdvanceClock(float& seconds, std::uint32_t& day, std::uint32_t& year, std::uint32_t& month,
                             std::uint32_t& hour, std::uint32_t& minute, float dt);

    // The owner fills these before the first update (a new village or a load); the tutorial sets
    // the hour directly.
    std::uint32_t year;
    std::uint32_t month;
    std::uint32_t day;
    std::uint32_t hour;
    std::uint32_t minute;
    float seconds;
};

Data* CreateTimeData(Object* owner);

} // namespace VQ::OBJ
