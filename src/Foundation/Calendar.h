#pragma once
// The month table and the two calendar questions the game clock and the save header ask.

struct MonthInfo
{
    const char* fullName;
    const char* dottedAbbreviation;
    const char* abbreviation; // three letters
    unsigned days;            // February's in a common year
};

extern const MonthInfo kMonthTable[12];

bool IsLeapYear(unsigned year); // Gregorian rule

// month 0..11; outside that range "" and 0 rather than reading past the table.
const char* GetMonthAbbreviation(int month);
unsigned GetDaysInMonth(int month, unsigned year);
