/*
 * Answers month name and month length queries from one constant table with a zero-based month
 * index.
 */
#include "Foundation/Calendar.h"

const MonthInfo kMonthTable[12] = {
    {"January", "Jan.", "Jan", 31}, {"February", "Feb.", "Feb", 28}, {"March", "Mar.", "Mar", 31},
    {"April", "Apr.", "Apr", 30},   {"May", "May", "May", 31},       {"June", "June", "Jun", 30},
    {"July", "July", "Jul", 31},    {"August", "Aug.", "Aug", 31},   {"September", "Sept.", "Sep", 30},
    {"October", "Oct.", "Oct", 31}, {"November", "Nov.", "Nov", 30}, {"December", "Dec.", "Dec", 31},
};

namespace
{
bool InTable(int month)
{
    return month >= 0 && month < 12;
}
} // namespace

bool IsLeapYear(unsigned year)
{
    // 1900 divides by 100 but not by 400, so it is a common year; 2000 is a leap year.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

const char* GetMonthAbbreviation(int month)
{
    return InTable(month) ? kMonthTable[month].abbreviation : "";
}

unsigned GetDaysInMonth(int month, unsigned year)
{
    if (!InTable(month))
        return 0;
    // Month 1 is February: 2024 gives 28 + 1 = 29, 2023 gives 28.
    return kMonthTable[month].days + ((month == 1 && IsLeapYear(year)) ? 1u : 0u);
}
