#include "Game/Objects/Time.h"

#include "Foundation/Calendar.h"
#include "Foundation/Log.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/RecordIO.h"

#include <bit>
#include <cmath>

namespace VQ::OBJ
{

static_assert(detail::PeriodMid(0) == PeriodMidHour[0] && detail::PeriodMid(1) == PeriodMidHour[1] &&
                  detail::PeriodMid(2) == PeriodMidHour[2] && detail::PeriodMid(3) == PeriodMidHour[3],
              "the mid hours follow from the start hours");

namespace
{
constexpr float kDaySecondsReciprocal = 1.1574074e-05f;

int CurrentPeriod(std::uint32_t hour)
{
    return PeriodOfHour[hour % 24];
}
} // namespace

// A valid date from the start, so that no query indexes outside the month table before the owner
// sets the real one.
Time::Time(Object*) : year(2006), month(1), day(1), hour(10), minute(0), seconds(0.0f) {}

void Time::Update(float dt)
{
    if (!IsVillageTimeFlowing())
        return;
    AdvanceClock(seconds, day, year, month, hour, minute, dt);
}

void Time::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::Time", "Draw");
}

void Time::AdvanceClock(float& seconds, std::uint32_t& day, std::uint32_t& year, std::uint32_t& month,
                        std::uint32_t& hour, std::uint32_t& minute, float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    const float s = seconds + dt;
    // The whole minutes and the seconds left over come from one division: a sum just below a
    // full minute must neither leave negative seconds nor drop the minute it nearly completed.
    // For a float s, s - 60k is exact in double and representable as a float again.
    double wholeMinutes = std::floor(double(s) / 60.0);
    double rest = double(s) - 60.0 * wholeMinutes;
    if (rest < 0.0)
    {
        wholeMinutes -= 1.0;
        rest += 60.0;
    }
    else if (rest >= 60.0)
    {
        wholeMinutes += 1.0;
        rest -= 60.0;
    }
    // Steps far beyond any real one (a console time scale can be anything) carry at most what
    // the unsigned fields take; past 2^53 seconds the division above no longer gives a rest in
    // range, fmod always does.
    if (!(rest >= 0.0 && rest < 60.0))
        rest = std::fmod(double(s), 60.0);
    if (rest < 0.0)
        rest += 60.0;
    constexpr double kMostCarriedMinutes = double(0xFFFFFFFFu / 60u);
    if (!(wholeMinutes >= 0.0))
        wholeMinutes = 0.0;
    else if (wholeMinutes > kMostCarriedMinutes)
        wholeMinutes = kMostCarriedMinutes;
    seconds = float(rest);

    const std::uint32_t minutes = minute + std::uint32_t(wholeMinutes);
    minute = minutes % 60;
    const std::uint32_t hours = hour + minutes / 60;
    hour = hours % 24;
    day += hours / 24;

    // A step can be longer than a month (the carry above takes up to some 49710 days): every
    // month it passes is carried, or the day would run past its month for good.
    for (std::uint32_t days = GetDaysInMonth(int(month) - 1, year); day > days;
         days = GetDaysInMonth(int(month) - 1, year))
    {
        day -= days;
        month += 1;
        if (month > 12)
        {
            month = 1;
            year += 1;
        }
    }
}

float Time::DayFraction() const
{
    return (float(hour * 3600 + minute * 60) + seconds) * kDaySecondsReciprocal;
}

float Time::PeriodFraction() const
{
    const int p = CurrentPeriod(hour);
    const int hours = (int(hour % 24) - PeriodStartHour[p] + 24) % 24;
    return (float(hours * 3600 + int(minute) * 60) + seconds) / float(PeriodLengthHours[p] * 3600);
}

void Time::BlendPeriods(int& from, int& to) const
{
    const int p = CurrentPeriod(hour);
    if (PeriodFraction() < 0.5f)
    {
        from = (p + 3) % kDayPeriodCount;
        to = p;
    }
    else
    {
        from = p;
        to = (p + 1) % kDayPeriodCount;
    }
}

float Time::BlendFraction() const
{
    int from, to;
    BlendPeriods(from, to);
    const int hours = (int(hour % 24) - PeriodMidHour[from] + 24) % 24;
    return (float(hours * 3600 + int(minute) * 60) + seconds) / float(BlendLengthHours[from] * 3600);
}

CalendarDate Time::BlendStartDate() const
{
    int from, to;
    BlendPeriods(from, to);
    if (std::uint32_t(PeriodMidHour[from]) <= hour)
        return {year, month, day};
    if (day > 1)
        return {year, month, day - 1};
    if (month > 1)
        return {year, month - 1, GetDaysInMonth(int(month) - 2, year)};
    return {year - 1, 12, GetDaysInMonth(11, year - 1)};
}

CalendarDate Time::BlendEndDate() const
{
    int from, to;
    BlendPeriods(from, to);
    if (std::uint32_t(PeriodMidHour[to]) >= hour)
        return {year, month, day};
    if (day < GetDaysInMonth(int(month) - 1, year))
        return {year, month, day + 1};
    if (month < 12)
        return {year, month + 1, 1};
    return {year + 1, 1, 1};
}

bool Time::Save(plat::File& file)
{
    return WriteU32(file, year) && WriteU32(file, month) && WriteU32(file, day) && WriteU32(file, hour) &&
           WriteU32(file, minute) && WriteF32(file, seconds);
}

bool Time::Load(plat::File& file)
{
    std::uint32_t y, mo, d, h, mi, bits;
    // The seconds as stored, finite or not: the range check below says what is wrong with them.
    if (!(ReadU32(file, y) && ReadU32(file, mo) && ReadU32(file, d) && ReadU32(file, h) &&
          ReadU32(file, mi) && ReadU32(file, bits)))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError) << "The village clock record ends early.";
        return false;
    }
    const float s = std::bit_cast<float>(bits);
    // Every later carry and period lookup relies on a real date and time of day.
    const bool valid = mo >= 1 && mo <= 12 && d >= 1 && d <= GetDaysInMonth(int(mo) - 1, y) && h <= 23 &&
                       mi <= 59 && s >= 0.0f && s < 60.0f;
    if (!valid)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The village clock record holds no valid date and time (year " << y << ", month " << mo
            << ", day " << d << ", " << h << ":" << mi << ":" << s << ").";
        return false;
    }
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    seconds = s;
    return true;
}

Data* CreateTimeData(Object* owner)
{
    return new Time(owner);
}

} // namespace VQ::OBJ
