#pragma once
// The rules of the overview list that need no window: row order, header
// clicks, the column widths of "optimale Spaltenbreite" and the label of
// the hang-up button. Plain C++.
#include <cstdint>
#include <functional>
#include <string>

#include "state/mail_list.h"

namespace melder {

// Compares two texts as the platform's locale-aware, case-sensitive string
// comparison does: < 0, 0, > 0.
using TextCompare = std::function<int(const std::string&, const std::string&)>;

// Sort codes: 0 sender, 1 subject, 2 date, 3 size ascending; 4 to 7 the
// same descending; any other code keeps the order as inserted. A record
// without the text sorts after one with it when ascending.
int CompareRecords(const MailHeaderRecord& a, const MailHeaderRecord& b, int sortCode, const TextCompare& text);

// The sort code after a click on column `clicked`: the column ascending,
// or descending when it was already sorted ascending by this column.
int NextSortCode(int current, int clicked);

// Column fitting with AutoSize 1: only the sender (0) and subject (1)
// columns change; the window grows when both do not fit, up to 90 % of
// the screen width.
struct FitInput {
    int col0 = 0, col1 = 0;      // current widths
    int senderWidth = 0;         // A: widest of "Absender" and the senders
    int subjectWidth = 0;        // B: widest of "Betreff" and the subjects
    int listWidth = 0;
    int listLeft = 0, listRight = 0;  // distances from the window edges
    int screenWidth = 0;
};
struct FitResult {
    int col0 = 0, col1 = 0;
    bool resizeWindow = false;
    int windowWidth = 0;  // when resizeWindow
};
FitResult FitSenderSubject(const FitInput& in);

// The hang-up button while its countdown runs: "label (n Sek.)", or whole
// minutes with "Min." above 60 seconds. secUnit/minUnit are strings 22/21.
std::string HangupButtonLabel(const std::string& savedLabel, int secondsLeft, const std::string& secUnit,
                              const std::string& minUnit);

// A width as the list control takes it: 16 bits, never negative.
int ListColumnWidth(int width);

}  // namespace melder
