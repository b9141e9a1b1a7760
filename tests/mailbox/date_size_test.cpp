/*
 * Checks the mail date parser, the day-number function, the size formatter and the LIST-reply size
 * parser against fixed cases. Each date case is compared on two things: its display text and its
 * sort key. The expected key is built independently from the std::chrono civil calendar, so a day
 * number that drifts from the calendar shows up as a mismatch. The key is (day * 60 + hour) * 60 +
 * minute. The day number is -1 for dates that are not calendar dates from 1970 on. When no date is
 * read at all, the key is the time alone. The size cases pin the thresholds between bytes,
 * kilobytes and megabytes, and the rounding with a decimal comma.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <tuple>

#include "pop3/mail_date.h"
#include "pop3/size_text.h"

namespace melder {
namespace {

// Independent reference for the day number: the standard calendar.
int32_t ReferenceDays(int day, int month, int year) {
    using namespace std::chrono;
    // Only reached for dates the case marks valid or that ymd.ok() accepts, so the conversion
    // never sees an impossible date.
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    // sys_days counts days from 1 Jan 1970, so 4 Jan 2000 gives 30 * 365 + 7 leap days + 3 =
    // 10960.
    return static_cast<int32_t>(sys_days(ymd).time_since_epoch().count());
}

// Each day step is 3600, not 1440, so the key still sorts by day first. For example, day -1 at
// 10:00 gives (-60 + 10) * 60 = -3000, and day 1 at 00:01 gives 3601.
int32_t Key(int32_t dayNumber, int hour, int minute) { return (dayNumber * 60 + hour) * 60 + minute; }

// One header value with its expected display text. invalidDay replaces the calendar day number
// with -1 in the expected key.
struct DateCase {
    const char* value;
    const char* text;
    int day, month, year;  // 0 = no date, only the time counts
    int hour, minute;
    bool invalidDay;       // a date that is not a calendar date from 1970 on
};

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, GivesTextAndSortKey) {
    const DateCase& c = GetParam();
    const MailDate d = ParseMailDate(c.value);
    EXPECT_EQ(d.text, c.text);
    int32_t expected;
    // With no date read, only the time enters the key. For example, "Mon, 3 Foo 2000 10:00" must
    // give 600.
    if (c.day == 0)
        expected = c.hour * 60 + c.minute;
    else
        expected = Key(c.invalidDay ? -1 : ReferenceDays(c.day, c.month, c.year), c.hour, c.minute);
    EXPECT_EQ(d.sortKey, expected);
}

// Two-digit years 00 to 49 become 20xx and 50 to 99 become 19xx, so "1 Jan 50" lands in 1950 and
// gets day -1. Impossible dates such as 31 Apr still print their digits. A lowercase month name is
// not recognised. The time stops at the line end, so the 99:99 in the next header is never read.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateText,
    ::testing::Values(
        DateCase{"Tue, 4 Jan 2000 17:03:12 +0100", "04.01.2000   17:03", 4, 1, 2000, 17, 3, false},
        DateCase{"4 Jan 00 09:05", "04.01.2000   09:05", 4, 1, 2000, 9, 5, false},
        DateCase{"Mon, 31 Apr 2000 10:00", "31.04.2000   10:00", 31, 4, 2000, 10, 0, true},
        DateCase{"Mon, 3 Foo 2000 10:00", "??.??.????   10:00", 0, 0, 0, 10, 0, false},
        DateCase{"Mon, 3 jan 2000 10:00", "??.??.????   10:00", 0, 0, 0, 10, 0, false},
        DateCase{"Fri, 31 Dec 99 23:59:59 -0800", "31.12.1999   23:59", 31, 12, 1999, 23, 59, false},
        DateCase{"1 Jan 49 00:00", "01.01.2049   00:00", 1, 1, 2049, 0, 0, false},
        DateCase{"1 Jan 50 00:00", "01.01.1950   00:00", 1, 1, 1950, 0, 0, true},
        DateCase{"1 Jan 1970 00:01", "01.01.1970   00:01", 1, 1, 1970, 0, 1, false},
        DateCase{"29 Feb 2000 12:00", "29.02.2000   12:00", 29, 2, 2000, 12, 0, false},
        DateCase{"29 Feb 2004 12:00", "29.02.2004   12:00", 29, 2, 2004, 12, 0, false},
        DateCase{"29 Feb 2001 12:00", "29.02.2001   12:00", 29, 2, 2001, 12, 0, true},
        DateCase{"29 Feb 2100 12:00", "29.02.2100   12:00", 29, 2, 2100, 12, 0, true},
        DateCase{"0 Mar 2001 12:00", "??.??.????   12:00", 0, 0, 0, 12, 0, false},
        DateCase{"  7   Mar   2001   8:7", "07.03.2001   08:07", 7, 3, 2001, 8, 7, false},
        DateCase{"Tue, 4 Jan", "04.01.2000   00:00", 4, 1, 2000, 0, 0, false},
        DateCase{"4 Jan 2000 17", "04.01.2000   17:00", 4, 1, 2000, 17, 0, false},
        DateCase{"4 Jan 2000 17:03\r\nX-Other: 99:99", "04.01.2000   17:03", 4, 1, 2000, 17, 3, false},
        DateCase{"", "??.??.????   00:00", 0, 0, 0, 0, 0, false},
        DateCase{"no digits at all", "??.??.????   00:00", 0, 0, 0, 0, 0, false}));

// February is given 29 days for every year, so each 29 Feb is probed. ymd.ok() then decides
// whether -1 is expected; 2100 is not a leap year.
TEST(DayNumber, AgreesWithTheCalendarFrom1970To2100AndRejectsTheRest) {
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year = 1970; year <= 2100; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= kDays[month - 1]; ++day) {
                using namespace std::chrono;
                const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
                const int32_t expected = ymd.ok() ? ReferenceDays(day, month, year) : -1;
                ASSERT_EQ(DayNumber(day, month, year), expected) << day << "." << month << "." << year;
            }
    // Each tuple is out of range in exactly one way: a year before 1970, day 0, day 32, month 0,
    // month 13, a negative day, or 31 June.
    const std::tuple<int, int, int> invalid[] = {{31, 12, 1969}, {0, 1, 2000},  {32, 1, 2000}, {1, 0, 2000},
                                                 {1, 13, 2000},  {-1, 1, 2000}, {31, 6, 2000}};
    for (auto [d, m, y] : invalid)
        EXPECT_EQ(DayNumber(d, m, y), -1) << d << "." << m << "." << y;
}

TEST(DateText, HostileNumbersStayDeterministicAndBounded) {
    // Huge numbers must neither overflow (the sanitizer build watches) nor
    // overrun: they saturate, and the same header gives the same text.
    const char* huge = "99999999999999999999 Jan 99999999999 99999999999:99999999999";
    const MailDate d = ParseMailDate(huge);
    // rfind(prefix, 0) == 0 is a starts-with check. The day number saturates at INT32_MAX and the
    // month is read normally.
    EXPECT_EQ(d.text.rfind("2147483647.01.", 0), 0u) << d.text;
    EXPECT_LT(d.text.size(), 64u);
    EXPECT_EQ(ParseMailDate(huge).text, d.text);
    EXPECT_EQ(ParseMailDate(huge).sortKey, d.sortKey);
    // Negative year and time fields must not disturb the day and month already read; the rest of
    // the text is not pinned here.
    const MailDate e = ParseMailDate("5 Jan -3 -7:-8");
    EXPECT_EQ(e.text.rfind("05.01.", 0), 0u) << e.text;
}

struct SizeCase {
    int32_t bytes;
    const char* text;
};

class SizeText : public ::testing::TestWithParam<SizeCase> {};

// One byte count and its exact display text.
TEST_P(SizeText, Formats) { EXPECT_EQ(FormatSizeText(GetParam().bytes), GetParam().text); }

// Below 1024 bytes the text is bytes. Up to 1048575 it is whole kilobytes, cut down, so 70000 /
// 1024 = 68.4 gives "68 KB". From 1048576 it is megabytes with two decimals. 5242 extra bytes are
// 0.004999 MB and stay "1,00", while 5243 extra bytes are 0.0050006 MB and become "1,01".
// INT32_MAX is 2047.99999 MB and gives "2048,00".
INSTANTIATE_TEST_SUITE_P(Cases, SizeText,
                         ::testing::Values(SizeCase{0, "0 B"}, SizeCase{1023, "1023 B"}, SizeCase{1024, "1 KB"},
                                           SizeCase{1536, "1 KB"}, SizeCase{70000, "68 KB"},
                                           SizeCase{1048575, "1023 KB"}, SizeCase{1048576, "1,00 MB"},
                                           SizeCase{1572864, "1,50 MB"}, SizeCase{2000000, "1,91 MB"},
                                           // 0.125 MB lies exactly between hundredths: rounds up
                                           SizeCase{1048576 + 131072, "1,13 MB"},
                                           SizeCase{1048576 + 5242, "1,00 MB"}, SizeCase{1048576 + 5243, "1,01 MB"},
                                           // a fraction that rounds to a whole megabyte carries over
                                           SizeCase{2 * 1048576 - 1, "2,00 MB"},
                                           SizeCase{INT32_MAX, "2048,00 MB"}));

// The number after the second blank is returned as is, even when negative, and trailing words are
// ignored. A value too large for int32 saturates to INT32_MAX. An -ERR reply, a missing field or
// an empty line give nullopt.
TEST(ListReply, SizeIsTheNumberAfterTheSecondBlank) {
    EXPECT_EQ(ParseListSize("+OK 3 4711"), 4711);
    EXPECT_EQ(ParseListSize("+OK 3 4711 octets"), 4711);
    EXPECT_EQ(ParseListSize("+OK 3 -1"), -1);
    EXPECT_EQ(ParseListSize("+OK 3 99999999999"), INT32_MAX);
    EXPECT_EQ(ParseListSize("-ERR no such message"), std::nullopt);
    EXPECT_EQ(ParseListSize("+OK 3"), std::nullopt);
    EXPECT_EQ(ParseListSize(""), std::nullopt);
}

}  // namespace
}  // namespace melder
