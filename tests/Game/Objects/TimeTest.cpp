/*
 * Checks a game clock: how a step of seconds carries into minutes, hours and the calendar, which
 * part of the day a time falls in and how two parts blend, and the binary record a clock is saved
 * as. Most tests copy a Clock literal into a Time, run one operation and compare the six fields
 * again. The record tests go through temporary files, and hand-built bytes let Load meet values
 * that would not come out of Save. Whoever writes a file does it in an inner scope, so that the
 * handle is gone before the same path is opened for reading.
 */
#include "Game/Objects/Time.h"
#include "Foundation/Calendar.h"
#include "ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

using namespace VQ::OBJ;
using objtest::U32Bytes;

namespace
{

// The tables fill this by position, so the order of the fields matters: year, month, day, hour,
// minute, seconds. Month and day count from 1.
struct Clock
{
    std::uint32_t year, month, day, hour, minute;
    float seconds;
};

void SetClock(Time& t, const Clock& c)
{
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    t.seconds = c.seconds;
}

// The record as a file holds it, whatever the values: a save refuses to write some of them.
std::string RecordBytes(const Clock& c)
{
    // The seconds go in as their bit pattern, so a NaN or an infinity reaches the file unchanged
    // and a fraction is not cut off.
    return U32Bytes(c.year) + U32Bytes(c.month) + U32Bytes(c.day) + U32Bytes(c.hour) + U32Bytes(c.minute) +
           U32Bytes(std::bit_cast<std::uint32_t>(c.seconds));
}

// GetDaysInMonth takes the month counted from 0, hence the minus one. The month is checked first,
// so that a month of 0 or 13 ends the expression before it is used for the lookup.
bool IsValidDate(const Time& t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= GetDaysInMonth(int(t.month) - 1, t.year);
}

// Whole fields must match exactly; the seconds may differ by the few last places that float sums
// round off.
void ExpectClock(const Time& t, const Clock& c)
{
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_FLOAT_EQ(t.seconds, c.seconds);
}

TEST(TimeTest, UpdateCarriesIntoTheCalendar)
{
    struct Case
    {
        const char* label;
        Clock before;
        float dt;
        Clock after;
    };
    // In the new year case 59.5 + 1 = 60.5 s leaves 0.5 s and carries through every field. In
    // "several minutes" 30 + 150 = 180 s are three minutes, so 10:58 becomes 11:01. 1900 can be
    // divided by 100 but not by 400, so its February has 28 days.
    const Case cases[] = {
        {"new year", {2006, 12, 31, 23, 59, 59.5f}, 1.0f, {2007, 1, 1, 0, 0, 0.5f}},
        {"February 2007", {2007, 2, 28, 23, 59, 0.0f}, 60.0f, {2007, 3, 1, 0, 0, 0.0f}},
        {"February 2008", {2008, 2, 28, 23, 59, 0.0f}, 60.0f, {2008, 2, 29, 0, 0, 0.0f}},
        {"leap day ends", {2008, 2, 29, 23, 59, 30.0f}, 30.0f, {2008, 3, 1, 0, 0, 0.0f}},
        {"century without leap", {1900, 2, 28, 23, 59, 0.0f}, 60.0f, {1900, 3, 1, 0, 0, 0.0f}},
        {"30-day month", {2006, 4, 30, 23, 59, 59.0f}, 1.0f, {2006, 5, 1, 0, 0, 0.0f}},
        {"within a minute", {2006, 5, 3, 10, 0, 0.0f}, 6.4f, {2006, 5, 3, 10, 0, 6.4f}},
        {"several minutes", {2006, 5, 3, 10, 58, 30.0f}, 150.0f, {2006, 5, 3, 11, 1, 0.0f}},
        {"no time", {2006, 5, 3, 10, 0, 12.0f}, 0.0f, {2006, 5, 3, 10, 0, 12.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Time t;
        SetClock(t, c.before);
        t.Update(c.dt);
        ExpectClock(t, c.after);
    }
}

TEST(TimeTest, JustBelowAFullMinuteNoSecondIsNegativeAndNoMinuteLost)
{
    // 59.4999962 + 0.5 is the largest float below 60.
    const float almost = std::nextafter(60.0f, 0.0f);
    Time t;
    // Both the subtraction and the later addition are exact in float, which is why the seconds can
    // be compared with EXPECT_EQ below. Rounding up to 60 anywhere would show as minute 8.
    SetClock(t, {2006, 5, 3, 10, 7, almost - 0.5f});
    t.Update(0.5f);
    EXPECT_EQ(t.minute, 7u);
    EXPECT_EQ(t.seconds, almost);

    // This second does cross the minute: just under 61 s leaves just under 1 s. The tolerance
    // covers the tiny amount by which the clock was short of 60.
    t.Update(1.0f);
    EXPECT_EQ(t.minute, 8u);
    EXPECT_GE(t.seconds, 0.0f);
    EXPECT_NEAR(t.seconds, 1.0f, 1e-5f);

    // Many steps of the running game keep the clock in range and lose no time.
    Time run;
    SetClock(run, {2006, 5, 3, 10, 0, 0.0f});
    // 6.4 s a step; 20,000 steps make 128,000 s, or 1 day 11 h 33 min 20 s, so the run ends on 4
    // May at about 21:33:20.
    const float step = 192.0f / 30.0f;
    double total = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        run.Update(step);
        // Summed in double from the same float step, so the total has next to no rounding of its
        // own and the difference measured at the end is the clock's.
        total += step;
        ASSERT_GE(run.seconds, 0.0f);
        ASSERT_LT(run.seconds, 60.0f);
    }
    // Seconds since 3 May, 10:00. Without a term for the month this holds only while the run stays
    // within May.
    const double clock = ((double(run.day) - 3.0) * 24.0 + double(run.hour) - 10.0) * 3600.0 +
                         double(run.minute) * 60.0 + double(run.seconds);
    EXPECT_NEAR(clock, total, 1.0);
}

// "Obj_SetTimeScale" takes any number, so a step can be far longer than any real one: the clock
// must stay a valid time of day and carry what it can, never convert an out-of-range number.
TEST(TimeTest, HugeStepsKeepTheClockInRange)
{
    struct Case
    {
        float seconds;
        float dt;
    };
    // 1e9 still fits a signed 32-bit integer, 4e9 only an unsigned one and 1e12 neither; 3.0e38 is
    // close to the largest float.
    const Case cases[] = {{30.0f, 1.0e9f}, {30.0f, 4.0e9f},  {30.0f, 1.0e12f},
                          {0.0f, 1.0e16f}, {59.0f, 1.0e30f}, {12.5f, 3.0e38f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dt);
        Time t;
        SetClock(t, {2006, 5, 15, 10, 0, c.seconds});
        // The second and third step start from what a huge step left behind, so each result must
        // also be a good starting point.
        for (int step = 0; step < 3; ++step)
        {
            t.Update(c.dt);
            ASSERT_GE(t.seconds, 0.0f);
            ASSERT_LT(t.seconds, 60.0f);
            ASSERT_LT(t.minute, 60u);
            ASSERT_LT(t.hour, 24u);
            ASSERT_TRUE(IsValidDate(t)) << t.year << "-" << t.month << "-" << t.day;
        }
        // What the clock shows after them, a save keeps and a load takes back.
        const std::string path = objtest::TempFile("huge.rec");
        {
            auto file = objtest::OpenFile(path, "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_TRUE(t.Save(*file));
        }
        Time loaded;
        auto file = objtest::OpenFile(path, "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(loaded.Load(*file));
        // Load refuses impossible dates and times, so getting the same clock back also shows that
        // the huge steps left one it accepts.
        ExpectClock(loaded, {t.year, t.month, t.day, t.hour, t.minute, t.seconds});
    }

    // Up to about 136 years a step is carried exactly: 10^9 s after 10:00:00 is 11,574 days,
    // 1 h 46 min 40 s later.
    std::uint32_t year = 2006, month = 5, day = 15, hour = 10, minute = 0;
    float seconds = 0.0f;
    // The order of the arguments is seconds, day, year, month, hour, minute, unlike Clock's. All
    // but the seconds are plain unsigned numbers, so a swapped pair would still compile. Of the
    // 11,574 days, 11,323 lead to 15 May 2037 (31 years with eight leap days) and the other 251 to
    // 21 January 2038.
    Time::AdvanceClock(seconds, day, year, month, hour, minute, 1.0e9f);
    EXPECT_EQ(hour, 11u);
    EXPECT_EQ(minute, 46u);
    EXPECT_EQ(seconds, 40.0f);
    EXPECT_EQ(year, 2038u);
    EXPECT_EQ(month, 1u);
    EXPECT_EQ(day, 21u);

    // Every month and year on the way is carried, leap days included.
    const struct
    {
        Clock from;
        float dt;
        Clock to;
    } carries[] = {
        {{2006, 1, 31, 23, 59, 0.0f}, 60.0f, {2006, 2, 1, 0, 0, 0.0f}},
        {{2006, 12, 31, 23, 0, 0.0f}, 3600.0f, {2007, 1, 1, 0, 0, 0.0f}},
        {{2006, 1, 1, 0, 0, 0.0f}, 365.0f * 86400.0f, {2007, 1, 1, 0, 0, 0.0f}},
        {{2008, 1, 1, 0, 0, 0.0f}, 365.0f * 86400.0f, {2008, 12, 31, 0, 0, 0.0f}},
        {{2007, 2, 28, 12, 0, 0.0f}, 4.0f * 86400.0f, {2007, 3, 4, 12, 0, 0.0f}},
        {{2008, 2, 28, 12, 0, 0.0f}, 4.0f * 86400.0f, {2008, 3, 3, 12, 0, 0.0f}},
    };
    // 365 days from 1 January 2006 reach the next new year, but from 1 January 2008 only 31
    // December, because 29 February takes one of them. Likewise four days from 28 February end on
    // 4 March in 2007 and on 3 March in 2008.
    for (const auto& c : carries)
    {
        SCOPED_TRACE(c.dt);
        Time t;
        SetClock(t, c.from);
        Time::AdvanceClock(t.seconds, t.day, t.year, t.month, t.hour, t.minute, c.dt);
        ExpectClock(t, c.to);
    }
}

TEST(TimeTest, DayAndPeriodFractions)
{
    struct Case
    {
        std::uint32_t hour, minute;
        float seconds;
        float dayFraction;
        // Time since the period began, divided by its length. The night runs from 22:00 for 8
        // hours, so 23:00 gives 1/8 and midnight 2/8. The value can pass 1: hour 10 as a whole
        // still counts as morning, which began at 6:00 and lasts 4 hours, so 10:30 gives 4.5 / 4 =
        // 1.125.
        float periodFraction;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f, 0.25f},          {6, 0, 0.0f, 0.25f, 1.0f},
        {7, 0, 0.0f, 7.0f / 24.0f, 0.25f},  {10, 30, 0.0f, 0.4375f, 1.125f},
        {12, 0, 0.0f, 0.5f, 0.25f},         {18, 0, 0.0f, 0.75f, 1.0f},
        {22, 0, 0.0f, 22.0f / 24.0f, 1.0f}, {23, 0, 0.0f, 23.0f / 24.0f, 0.125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute);
        Time t;
        SetClock(t, {2006, 5, 3, c.hour, c.minute, c.seconds});
        EXPECT_NEAR(t.DayFraction(), c.dayFraction, 1e-6f);
        EXPECT_NEAR(t.PeriodFraction(), c.periodFraction, 1e-6f);
    }
}

TEST(TimeTest, BlendPairAndFraction)
{
    struct Case
    {
        std::uint32_t hour, minute;
        float seconds;
        int from, to;
        float fraction;
    };
    // Blends last 6 hours (21,600 s) and begin at 2:00, 8:00, 14:00 and 20:00. At 1:00 the one
    // from 20:00 is 5 hours old, hence 5/6; at 7:59:59 one second is missing.
    const Case cases[] = {
        {7, 59, 59.0f, 3, 0, 21599.0f / 21600.0f},
        {8, 0, 0.0f, 0, 1, 0.0f},
        {11, 0, 0.0f, 0, 1, 0.5f},
        {14, 0, 0.0f, 1, 2, 0.0f},
        {1, 0, 0.0f, 2, 3, 5.0f / 6.0f},
        {2, 0, 0.0f, 3, 0, 0.0f},
        {21, 0, 0.0f, 2, 3, 1.0f / 6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << ":" << c.seconds);
        Time t;
        SetClock(t, {2006, 5, 3, c.hour, c.minute, c.seconds});
        // No period has the number -1, so an output that BlendPeriods leaves unwritten fails the
        // comparison.
        int from = -1, to = -1;
        t.BlendPeriods(from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        EXPECT_NEAR(t.BlendFraction(), c.fraction, 1e-6f);
    }
    Time justBefore;
    SetClock(justBefore, {2006, 5, 3, 7, 59, 59.0f});
    EXPECT_LT(justBefore.BlendFraction(), 1.0f);
}

TEST(TimeTest, BlendStartAndEndDates)
{
    struct Case
    {
        Clock now;
        CalendarDate start, end;
    };
    // Only the blend from 20:00 to 2:00 crosses midnight. At 21:00 its end lies on the next day,
    // at 1:00 its start on the day before, and either may fall in another month or year; at 11:00
    // both dates are today.
    const Case cases[] = {
        {{2008, 3, 1, 1, 0, 0.0f}, {2008, 2, 29}, {2008, 3, 1}},
        {{2007, 3, 1, 1, 0, 0.0f}, {2007, 2, 28}, {2007, 3, 1}},
        {{2007, 1, 1, 1, 0, 0.0f}, {2006, 12, 31}, {2007, 1, 1}},
        {{2006, 12, 31, 21, 0, 0.0f}, {2006, 12, 31}, {2007, 1, 1}},
        {{2006, 4, 30, 23, 0, 0.0f}, {2006, 4, 30}, {2006, 5, 1}},
        {{2006, 5, 3, 21, 0, 0.0f}, {2006, 5, 3}, {2006, 5, 4}},
        {{2006, 5, 3, 1, 0, 0.0f}, {2006, 5, 2}, {2006, 5, 3}},
        {{2006, 5, 3, 11, 0, 0.0f}, {2006, 5, 3}, {2006, 5, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.now.year << "-" << c.now.month << "-" << c.now.day << " " << c.now.hour);
        Time t;
        SetClock(t, c.now);
        const CalendarDate start = t.BlendStartDate();
        const CalendarDate end = t.BlendEndDate();
        EXPECT_EQ(start.year, c.start.year);
        EXPECT_EQ(start.month, c.start.month);
        EXPECT_EQ(start.day, c.start.day);
        EXPECT_EQ(end.year, c.end.year);
        EXPECT_EQ(end.month, c.end.month);
        EXPECT_EQ(end.day, c.end.day);
    }
}

TEST(TimeTest, PeriodTables)
{
    for (int p = 0; p < kDayPeriodCount; ++p)
        EXPECT_EQ(BlendLengthHours[p], 6) << p;
    // Each hour belongs to the period with start < hour <= start + length.
    for (int h = 0; h < 24; ++h)
    {
        const int p = PeriodOfHour[h];
        // Adding 24 before the remainder wraps hours past midnight: for the night from 22:00, hour
        // 3 gives (3 - 22 + 24) % 24 = 5. Hour 22 itself would give 0 there, so it has to belong
        // to the evening.
        const int into = (h - PeriodStartHour[p] + 24) % 24;
        EXPECT_TRUE(into >= 1 && into <= PeriodLengthHours[p]) << h;
    }
    EXPECT_EQ(PeriodOfHour[6], kNight);
    EXPECT_EQ(PeriodOfHour[10], kMorning);
    EXPECT_EQ(PeriodOfHour[18], kDaytime);
    EXPECT_EQ(PeriodOfHour[22], kEvening);
}

// The clock refuses the bytes as a record: it keeps the time it had and logs one line, on the
// object channel.
void ExpectRefused(const std::string& bytes, const std::string& fileName)
{
    const std::string path = objtest::TempFile(fileName);
    objtest::WriteBytes(path, bytes);
    Time t;
    // None of the refused records has this year, so a Load that stored fields before it had
    // checked them all would be noticed.
    SetClock(t, {2006, 6, 6, 6, 6, 6.0f});
    // The capture starts before the file is opened, so opening it must not log anything either.
    objtest::LogCapture log;
    auto file = objtest::OpenFile(path, "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(t.Load(*file));
    ExpectClock(t, {2006, 6, 6, 6, 6, 6.0f});
    // Fatal, because the next line reads the first entry. An ASSERT here leaves only this helper;
    // the caller goes on with its next record.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].channel, 7);
}

TEST(TimeTest, RecordIs24BytesAndRoundTrips)
{
    const std::string path = objtest::TempFile("clock.rec");
    Time saved;
    SetClock(saved, {2007, 11, 30, 17, 42, 13.25f});
    {
        auto file = objtest::OpenFile(path, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(saved.Save(*file));
    }
    const std::string bytes = objtest::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 20),
              U32Bytes(2007) + U32Bytes(11) + U32Bytes(30) + U32Bytes(17) + U32Bytes(42));
    // Five whole numbers of 4 bytes come first, then the float's bits. 13.25 is 1.65625 x 2^3,
    // which a float holds exactly.
    EXPECT_EQ(bytes.substr(20), U32Bytes(0x41540000u)); // 13.25f

    Time loaded;
    auto file = objtest::OpenFile(path, "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(loaded.Load(*file));
    ExpectClock(loaded, {2007, 11, 30, 17, 42, 13.25f});
}

TEST(TimeTest, InvalidRecordsAreRefused)
{
    struct Case
    {
        const char* label;
        Clock record;
    };
    // Each record breaks one rule and is otherwise valid, so a wrong acceptance points to the
    // check concerned. NaN needs care: it compares false with everything, so "below 0 or at least
    // 60" would not catch it.
    const Case cases[] = {
        {"month 0", {2007, 0, 1, 10, 0, 0.0f}},
        {"month 13", {2007, 13, 1, 10, 0, 0.0f}},
        {"day 0", {2007, 5, 0, 10, 0, 0.0f}},
        {"29 February 2007", {2007, 2, 29, 10, 0, 0.0f}},
        {"31 April", {2007, 4, 31, 10, 0, 0.0f}},
        {"hour 24", {2007, 5, 1, 24, 0, 0.0f}},
        {"minute 60", {2007, 5, 1, 10, 60, 0.0f}},
        {"seconds 60", {2007, 5, 1, 10, 0, 60.0f}},
        {"negative seconds", {2007, 5, 1, 10, 0, -1.0f}},
        {"seconds NaN", {2007, 5, 1, 10, 0, std::nanf("")}},
        {"seconds infinite", {2007, 5, 1, 10, 0, INFINITY}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The running index gives each case its own file, so no case can read what another one
        // left.
        ExpectRefused(RecordBytes(c.record), "bad" + std::to_string(index++) + ".rec");
    }

    // A valid leap day loads.
    const std::string path = objtest::TempFile("leap.rec");
    {
        auto file = objtest::OpenFile(path, "wb");
        Time leap;
        SetClock(leap, {2008, 2, 29, 23, 59, 59.5f});
        ASSERT_TRUE(leap.Save(*file));
    }
    Time t;
    auto file = objtest::OpenFile(path, "rb");
    EXPECT_TRUE(t.Load(*file));
    ExpectClock(t, {2008, 2, 29, 23, 59, 59.5f});
}

TEST(TimeTest, ShortRecordIsRefused)
{
    // 12 of the 24 bytes, and valid values as far as they go: the missing length alone must cause
    // the refusal, and the year, month and day already present must not reach the clock.
    ExpectRefused(U32Bytes(2007) + U32Bytes(5) + U32Bytes(1), "short_clock.rec");
}

} // namespace
