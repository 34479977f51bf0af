/*
 * Checks the month helpers against fixed tables: day counts under the Gregorian leap rule, then
 * short, dotted and full names, with months counted from zero.
 */
#include "Foundation/Calendar.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(CalendarTest, DaysInMonth)
{
    struct Case
    {
        int month;
        unsigned year;
        unsigned days;
    };
    // Month 1 is February. 1900 and 2100 divide by 100 but not by 400 and keep 28 days; 2000 and
    // 2400 divide by 400 and get 29.
    const Case cases[] = {
        {1, 1900, 28}, {1, 2000, 29},  {1, 2004, 29}, {1, 2005, 28},
        {1, 2100, 28}, {1, 2400, 29},  {0, 1900, 31}, {0, 2004, 31},
        {3, 2004, 30}, {11, 2005, 31}, {-1, 2004, 0}, {12, 2004, 0}, // outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;

    unsigned common = 0, leap = 0;
    for (int m = 0; m < 12; ++m)
    {
        common += GetDaysInMonth(m, 2005);
        leap += GetDaysInMonth(m, 2004);
    }
    EXPECT_EQ(common, 365u);
    EXPECT_EQ(leap, 366u);
}

TEST(CalendarTest, ThreeLetterNames)
{
    const char* expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m)
        EXPECT_STREQ(GetMonthAbbreviation(m), expected[m]);
    EXPECT_STREQ(GetMonthAbbreviation(8), "Sep") << "not the dotted \"Sept.\"";
    EXPECT_STREQ(kMonthTable[8].dottedAbbreviation, "Sept.");
    EXPECT_STREQ(kMonthTable[4].dottedAbbreviation, "May");
    EXPECT_STREQ(kMonthTable[1].fullName, "February");
    // An index on either side of 0 to 11 gives an empty string; EXPECT_STREQ would fail on a null
    // pointer here.
    EXPECT_STREQ(GetMonthAbbreviation(-1), "");
    EXPECT_STREQ(GetMonthAbbreviation(12), "");
}

} // namespace
