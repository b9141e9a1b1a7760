/*
 * Checks the list-view rules: how two mail header records compare under a sort code, how repeated
 * clicks on a column change that code, how the sender and subject columns are fitted into the list
 * and window, how the hangup button shows time, and how a raw column width is read. The comparison
 * and fitting tests are table-driven, and each row is named after its case. Codes 0 to 3 sort by
 * sender, subject, date and size ascending, and adding 4 sorts by the same key descending.
 */
#include "ui/overview_rules.h"

#include <gtest/gtest.h>

namespace melder {
namespace {

// Byte-wise comparison through std::string::compare is used as the text comparer, so the expected
// signs follow char order.
int ByteCompare(const std::string& a, const std::string& b) { return a.compare(b); }

// Only the four fields the sort codes read are set; std::nullopt gives an absent sender or
// subject.
MailHeaderRecord Rec(std::optional<std::string> sender, std::optional<std::string> subject, int32_t date,
                     int32_t size) {
    MailHeaderRecord r;
    r.sender = std::move(sender);
    r.subject = std::move(subject);
    r.dateSortKey = date;
    r.sizeBytes = size;
    return r;
}

struct CompareCase {
    const char* name;
    MailHeaderRecord a, b;
    int code;
    int expected;  // sign
};

class CompareRecordsTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareRecordsTest, OrdersByTheSortCode) {
    const CompareCase& c = GetParam();
    const int r = CompareRecords(c.a, c.b, c.code, ByteCompare);
    // Only the sign matters, so it is reduced to -1, 0 or 1. Swapping the arguments must flip it,
    // and equal cases stay 0 both ways.
    EXPECT_EQ((r > 0) - (r < 0), c.expected);
    const int back = CompareRecords(c.b, c.a, c.code, ByteCompare);
    EXPECT_EQ((back > 0) - (back < 0), -c.expected) << "antisymmetric";
}

// In the text rows the other field runs the opposite way, so the sign shows which field was read.
// Ascending, an absent text sorts after any present one, even after an empty one; descending, it
// sorts first. Codes outside 0 to 7 give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareRecordsTest,
    testing::Values(CompareCase{"sender_asc", Rec("anna", "z", 0, 0), Rec("bert", "a", 0, 0), 0, -1},
                    CompareCase{"sender_desc", Rec("anna", "z", 0, 0), Rec("bert", "a", 0, 0), 4, 1},
                    CompareCase{"subject_asc", Rec("anna", "z", 0, 0), Rec("bert", "a", 0, 0), 1, 1},
                    CompareCase{"subject_desc", Rec("anna", "z", 0, 0), Rec("bert", "a", 0, 0), 5, -1},
                    CompareCase{"absent_sender_last", Rec(std::nullopt, "", 0, 0), Rec("", "", 0, 0), 0, 1},
                    CompareCase{"absent_sender_first_desc", Rec(std::nullopt, "", 0, 0), Rec("zz", "", 0, 0), 4, -1},
                    CompareCase{"both_absent", Rec(std::nullopt, std::nullopt, 0, 0), Rec(std::nullopt, std::nullopt, 5, 5), 1, 0},
                    CompareCase{"absent_subject_last", Rec("a", std::nullopt, 0, 0), Rec("a", "x", 0, 0), 1, 1},
                    CompareCase{"date_signed", Rec("", "", -5, 0), Rec("", "", 3, 0), 2, -1},
                    CompareCase{"date_desc", Rec("", "", -5, 0), Rec("", "", 3, 0), 6, 1},
                    // Subtracting these would overflow and give the wrong sign.
                    CompareCase{"size_extremes", Rec("", "", 0, INT32_MIN), Rec("", "", 0, INT32_MAX), 3, -1},
                    CompareCase{"size_desc_equal", Rec("", "", 0, 7), Rec("", "", 0, 7), 7, 0},
                    CompareCase{"unknown_code", Rec("a", "a", 1, 1), Rec("b", "b", 2, 2), 8, 0},
                    CompareCase{"negative_code", Rec("a", "a", 1, 1), Rec("b", "b", 2, 2), -1, 0}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

// A click on the column already sorted ascending gives its descending code (1 to 5) and back.
// Another column starts ascending, and NextSortCode(0, 0) gives 4.
TEST(NextSortCode, SecondClickDescendsThirdAscends) {
    int code = 0;
    code = NextSortCode(code, 1);
    EXPECT_EQ(code, 1);
    code = NextSortCode(code, 1);
    EXPECT_EQ(code, 5);
    code = NextSortCode(code, 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(NextSortCode(5, 2), 2);
    EXPECT_EQ(NextSortCode(0, 0), 4);
}

// In every row the fitted widths are A + 8 and B + 12. A column that is too narrow takes width
// from the other and keeps the sum, so 50 and 283 with A = 60 become 68 and 265. If the sum must
// grow, the window grows by the shortfall plus the left and right margins, up to 90 % of the
// screen. The wider column alone gives up the excess if it keeps more than half its fitted width
// (608 - 170 = 438); otherwise each column gives up half.
struct FitCase {
    const char* name;
    FitInput in;
    FitResult expected;
};

class FitTest : public testing::TestWithParam<FitCase> {};

// The window width is checked only when a resize is expected, because the other rows give 0 there.
TEST_P(FitTest, FitsSenderAndSubject) {
    const FitResult r = FitSenderSubject(GetParam().in);
    const FitResult& e = GetParam().expected;
    EXPECT_EQ(r.col0, e.col0);
    EXPECT_EQ(r.col1, e.col1);
    EXPECT_EQ(r.resizeWindow, e.resizeWindow);
    if (e.resizeWindow) {
        EXPECT_EQ(r.windowWidth, e.windowWidth);
    }
}

// in: col0, col1, A, B, list width, list left, list right, screen width.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTest,
    testing::Values(
        FitCase{"both_fit_unchanged", {120, 213, 50, 80, 483, 10, 10, 1024}, {120, 213, false, 0}},
        FitCase{"sender_too_narrow", {50, 283, 60, 80, 483, 10, 10, 1024}, {68, 265, false, 0}},
        FitCase{"subject_too_narrow", {250, 83, 60, 80, 483, 10, 10, 1024}, {241, 92, false, 0}},
        // Needs 300 more: N = 483 + 300 + 20 = 803 fits in 921.
        FitCase{"grows", {120, 213, 300, 313, 483, 10, 10, 1024}, {308, 325, true, 803}},
        // A sender of 600 px on an 800 px screen: the window is limited to
        // 720; the wider sender column gives up the excess and keeps more
        // than half of its fitted width.
        FitCase{"screen_limit_sender_gives", {120, 213, 600, 100, 483, 10, 10, 800}, {438, 112, true, 720}},
        FitCase{"screen_limit_subject_gives", {120, 213, 100, 600, 483, 10, 10, 800}, {108, 442, true, 720}},
        // The wider column would keep less than half: both lose half of the
        // excess (N = 970, E = 250, H = 125).
        FitCase{"screen_limit_both_give", {120, 213, 400, 380, 483, 10, 10, 800}, {283, 267, true, 720}},
        // Equal widths also share the excess (N = 830, E = 110).
        FitCase{"screen_limit_equal", {120, 213, 320, 320, 483, 10, 10, 800}, {273, 277, true, 720}},
        // 90 % truncates: 1001 * 0.9 = 900.9 -> 900 (N = 1120, E = 220).
        FitCase{"limit_truncates", {100, 100, 500, 500, 300, 0, 0, 1001}, {398, 402, true, 900}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Above 60 seconds the time shows as whole minutes rounded down (150 gives 2, 61 gives 1); at 60
// seconds or less it stays in seconds.
TEST(HangupButtonLabel, MinutesAboveSixtySeconds) {
    EXPECT_EQ(HangupButtonLabel("&Trennen", 150, "Sek.", "Min."), "&Trennen (2 Min.)");
    EXPECT_EQ(HangupButtonLabel("&Trennen", 61, "Sek.", "Min."), "&Trennen (1 Min.)");
    EXPECT_EQ(HangupButtonLabel("&Trennen", 60, "Sek.", "Min."), "&Trennen (60 Sek.)");
    EXPECT_EQ(HangupButtonLabel("&Trennen", 1, "Sek.", "Min."), "&Trennen (1 Sek.)");
}

// The low 16 bits are read as a signed value: 65578 keeps 42, while 40000 and -5 are negative in
// that form and become 0.
TEST(ListColumnWidth, SixteenBitsNeverNegative) {
    EXPECT_EQ(ListColumnWidth(120), 120);
    EXPECT_EQ(ListColumnWidth(65536 + 42), 42);
    EXPECT_EQ(ListColumnWidth(-5), 0);
    EXPECT_EQ(ListColumnWidth(40000), 0);
}

}  // namespace
}  // namespace melder
