#pragma once
// A local date and time of the calendar, to the second. Plain value type:
// ordered as a calendar is, printable, and able to tell whether three numbers
// form a real date.

#include <compare>
#include <string>

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const DateTime&) const = default;

    // Years 1 to 9999, months 1 to 12, days within the month (29 February only in leap years).
    static bool IsValidDate(int year, int month, int day);
    static int DaysInMonth(int year, int month);
    // Midnight of the given date; the caller checks IsValidDate first.
    static DateTime Midnight(int year, int month, int day) { return {year, month, day, 0, 0, 0}; }

    // "2024-03-09 17:05:00"
    std::string ToString() const;
};
