#pragma once
// The overview's date column from an RFC 822 Date value, and its sort key.
#include <cstdint>
#include <string>
#include <string_view>

namespace melder {

struct MailDate {
    std::string text;     // "%02d.%02d.%d   %02d:%02d" or "??.??.????   %02d:%02d"
    int32_t sortKey = 0;  // (day number * 60 + hour) * 60 + minute
};

// The time is shown as written in the header: seconds and time zone are
// ignored. Two-digit years 0-49 mean 2000-2049, 50-99 mean 1950-1999.
MailDate ParseMailDate(std::string_view dateValue);

// Days from 1 January 1970 to the given Gregorian date, or -1 when it is
// not a valid calendar date of 1970 or later.
int32_t DayNumber(int day, int month, int year);

}  // namespace melder
