/*
 * Holds the overview list rules that need no window, each as a function that gets all it needs as
 * arguments and returns its answer. CompareRecords orders two records by a sort code, and
 * NextSortCode gives that code after a header click. FitSenderSubject works out the sender and
 * subject widths and whether the window must grow. ListColumnWidth clamps a width the way the list
 * control takes it, and HangupButtonLabel builds the countdown caption. Text order comes in
 * through a TextCompare, so the locale rules stay with the caller.
 */
#include "ui/overview_rules.h"

#include <cstdio>

namespace melder {
namespace {

int CompareNumbers(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareTexts(const std::optional<std::string>& a, const std::optional<std::string>& b, const TextCompare& text) {
    if (!a && !b) return 0;
    if (!a) return 1;  // absent after present
    if (!b) return -1;
    const int r = text(*a, *b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

int CompareRecords(const MailHeaderRecord& a, const MailHeaderRecord& b, int sortCode, const TextCompare& text) {
    if (sortCode < 0 || sortCode > 7) return 0;
    int r = 0;
    // The remainder picks the field and codes 4 to 7 flip the sign: code 6 compares dateSortKey
    // and then negates, so the newest comes first.
    switch (sortCode % 4) {
    case 0:
        r = CompareTexts(a.sender, b.sender, text);
        break;
    case 1:
        r = CompareTexts(a.subject, b.subject, text);
        break;
    case 2:
        r = CompareNumbers(a.dateSortKey, b.dateSortKey);
        break;
    default:
        r = CompareNumbers(a.sizeBytes, b.sizeBytes);
        break;
    }
    return sortCode >= 4 ? -r : r;
}

// A click on the column already sorted ascending gives its descending code, and any other state
// gives ascending. With current 1 and clicked 1 the result is 5; clicking 1 again (5 != 1) gives
// 1.
int NextSortCode(int current, int clicked) { return current == clicked ? clicked + 4 : clicked; }

int ListColumnWidth(int width) {
    // Only the low 16 bits count, read as signed: 70000 becomes 4464, and 40000 becomes -25536,
    // which is clamped to 0.
    const int w = static_cast<int16_t>(static_cast<uint16_t>(width));
    return w < 0 ? 0 : w;
}

FitResult FitSenderSubject(const FitInput& in) {
    FitResult out{in.col0, in.col1, false, 0};
    const int a = in.senderWidth, b = in.subjectWidth;
    const int s = in.col0 + in.col1;
    // Each column needs its text plus 8 (sender) or 12 (subject). If both fit in the current sum,
    // only the short column grows, at the other's expense: col0 50, col1 200, a 80, b 100 gives 88
    // and 162.
    if (a + b + 20 <= s) {
        if (in.col0 >= a + 8 && in.col1 >= b + 12) return out;
        if (in.col0 < a + 8) {
            out.col0 = a + 8;
            out.col1 = s - (a + 8);
        } else {
            out.col1 = b + 12;
            out.col0 = s - (b + 12);
        }
        return out;
    }
    out.col0 = a + 8;
    out.col1 = b + 12;
    // The window must widen by the shortfall, while keeping the list's distances to both edges.
    const int needed = in.listWidth + (a + b + 20 - s) + in.listLeft + in.listRight;
    const int limit = static_cast<int>(static_cast<int64_t>(in.screenWidth) * 90 / 100);
    out.resizeWindow = true;
    if (needed > limit) {
        const int excess = needed - limit;
        if (b < a && a + 8 - excess > a / 2) {
            out.col0 = a + 8 - excess;
        } else if (b > a && b + 8 - excess > b / 2) {
            out.col1 = b + 12 - excess;
        } else {
            const int half = excess / 2;
            out.col0 = a - half + 8;
            out.col1 = b - half + 12;
        }
        out.windowWidth = limit;
    } else {
        out.windowWidth = needed;
    }
    return out;
}

std::string HangupButtonLabel(const std::string& savedLabel, int secondsLeft, const std::string& secUnit,
                              const std::string& minUnit) {
    // Above 60 seconds whole minutes are shown, rounded down: 125 gives " (2 " plus the minute
    // unit, and 60 still shows seconds.
    const bool minutes = secondsLeft > 60;
    const int value = minutes ? secondsLeft / 60 : secondsLeft;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " (%d ", value);
    return savedLabel + buffer + (minutes ? minUnit : secUnit) + ")";
}

}  // namespace melder
