/*
 * Turns an RFC 822 Date value into the overview's date text and an integer sort key. ParseMailDate
 * reads the day, month name, year, hour and minute in that order, stepping over blanks and digits
 * with the helpers below. DayNumber then converts a complete date into days since 1970 to build
 * the key.
 */
#include "pop3/mail_date.h"

#include <cstdio>

#include "pop3/text_scan.h"

namespace melder {

using namespace textscan;

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Callers must pass a month from 1 to 12: DayNumber tests the range before it calls this.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

size_t SkipBlanksAt(std::string_view s, size_t i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

size_t SkipDigitsAt(std::string_view s, size_t i) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
}

int NumberAt(std::string_view s, size_t i) {
    // Guards i beyond the end, where substr would throw.
    return ClampToInt32(ParseDecimal(i < s.size() ? s.substr(i) : std::string_view()));
}

}  // namespace

int32_t DayNumber(int day, int month, int year) {
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year))
        return -1;
    // Days before the year, counted from the proleptic Gregorian epoch.
    auto daysBeforeYear = [](long y) {
        --y;
        return y * 365 + y / 4 - y / 100 + y / 400;
    };
    long days = daysBeforeYear(year) - daysBeforeYear(1970);
    for (int m = 1; m < month; ++m) days += DaysInMonth(m, year);
    days += day - 1;
    return static_cast<int32_t>(days);
}

MailDate ParseMailDate(std::string_view dateValue) {
    const std::string_view s = CutAtLineEnd(dateValue);
    size_t i = 0;
    while (i < s.size() && !IsDigit(s[i])) ++i;
    const int day = NumberAt(s, i);

    i = SkipBlanksAt(s, i);
    // Steps over the day's digits and the blanks after them to reach the month name.
    i = SkipDigitsAt(s, i);
    i = SkipBlanksAt(s, i);
    int month = 0;
    // The comparison is case-sensitive: "jan" leaves month at 0.
    if (s.size() - i >= 3) {
        for (int m = 0; m < 12; ++m) {
            if (s.compare(i, 3, kMonths[m]) == 0) {
                month = m + 1;
                break;
            }
        }
    }

    // Month name and one blank.
    i = i + 4 < s.size() ? i + 4 : s.size();
    // The year is kept in 16 bits, as it was parsed: unsigned wrap-around
    // for absurd values keeps it a small non-negative number.
    int year = static_cast<uint16_t>(NumberAt(s, i));
    // For example, 05 becomes 2005 and 99 becomes 1999; four-digit years pass both tests
    // unchanged.
    if (year < 50) year += 2000;
    if (year < 100) year += 1900;

    i = SkipBlanksAt(s, i);
    // Steps over the year's digits to reach the hour. The minute is read after the next colon;
    // seconds and time zone are never read.
    i = SkipDigitsAt(s, i);
    i = SkipBlanksAt(s, i);
    const int hour = NumberAt(s, i);
    const size_t colon = s.find(':', i);
    const int minute = colon == std::string_view::npos ? 0 : NumberAt(s, colon + 1);

    MailDate result;
    char buffer[96];
    // Without a date the key is only the minutes of the day: 09:30 gives 570.
    if (day == 0 || month == 0 || year == 0) {
        std::snprintf(buffer, sizeof buffer, "??.??.????   %02d:%02d", hour, minute);
        result.sortKey = static_cast<int32_t>(static_cast<int64_t>(hour) * 60 + minute);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%d   %02d:%02d", day, month, year, hour, minute);
        // An impossible date such as 31 February gives -1 here, so the key becomes (-60 + hour) *
        // 60 + minute.
        const int64_t dayNumber = DayNumber(day, month, year);
        // Kept as a 32-bit value: wraps like the stored key does.
        const uint64_t key = static_cast<uint64_t>((dayNumber * 60 + hour) * 60 + minute);
        result.sortKey = static_cast<int32_t>(static_cast<uint32_t>(key));
    }
    result.text = buffer;
    return result;
}

}  // namespace melder
