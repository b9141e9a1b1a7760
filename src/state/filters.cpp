/*
 * Reads the sender and subject filter files, splits them into line patterns and marks each new
 * mail record whose sender, or else subject, matches one. Both texts are upper-cased the German
 * way before matching unless the comparison is case-sensitive, and the number of marked records
 * goes into the filtered count.
 */
#include "state/filters.h"

#include <string_view>
#include <vector>

#include "state/file_read.h"
#include "state/text_utils.h"

namespace melder {

namespace {

constexpr int kWindows1252Column = 2;

// The views point into text, which must outlive them. A text ending in LF gives a final empty
// line, such as "a\nb\n" giving "a", "b" and "".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    for (;;) {
        const size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(pos));  // the last line needs no line end
            return lines;
        }
        lines.push_back(text.substr(pos, lf - pos));
        pos = lf + 1;
    }
}

// Only a MatchWildcard result of exactly 1 counts as a match.
int MatchesAny(const std::vector<std::string_view>& patterns, const std::string& text) {
    for (std::string_view pattern : patterns)
        if (!pattern.empty() && MatchWildcard(pattern, text) == 1) return 1;
    return 0;
}

}  // namespace

std::string ReadFilterText(const std::string& path) {
    std::string text;
    // Text mode: every CR LF counts as one character, so up to twice the
    // limit (and one) raw bytes may be needed.
    std::string raw;
    bool tooLarge = false;
    // 2 * 4095 + 1 = 8191 raw bytes are enough for 4095 characters even when every line ends in CR
    // LF; tooLarge is ignored because the loop below cuts the text anyway.
    if (ReadFileHead(path, 2 * kFilterTextMax + 1, raw, tooLarge) != FileLoad::kOk) return text;
    for (size_t i = 0; i < raw.size() && text.size() < kFilterTextMax; ++i) {
        if (raw[i] == '\0') break;
        // A CR is dropped only when an LF follows it inside the bytes read; a lone CR stays in the
        // pattern.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text.push_back(raw[i]);
    }
    return text;
}

int ApplyFilters(MailList& list, AppState& state, const std::string& senderFilterPath,
                 const std::string& subjectFilterPath, int caseSensitive) {
    state.filteredCount = 0;
    std::string senderText = ReadFilterText(senderFilterPath);
    std::string subjectText = ReadFilterText(subjectFilterPath);
    // Only 0 upper-cases; every other value compares case-sensitively.
    const bool upper = caseSensitive == 0;
    if (upper) {
        ToUpperGerman(senderText, kWindows1252Column);
        ToUpperGerman(subjectText, kWindows1252Column);
    }
    // The patterns are views into senderText and subjectText, so those strings must not change
    // while the loop runs.
    const std::vector<std::string_view> senderPatterns = SplitLines(senderText);
    const std::vector<std::string_view> subjectPatterns = SplitLines(subjectText);

    int count = 0;
    std::string copy;
    for (MailHeaderRecord* r = list.head(); r; r = r->next) {
        // Records that are not new are skipped and keep their old filter flag.
        if (r->isNew != 1) continue;
        int matched = 0;
        if (r->sender && !r->sender->empty() && !senderText.empty()) {
            copy = *r->sender;
            if (upper) ToUpperGerman(copy, kWindows1252Column);
            matched = MatchesAny(senderPatterns, copy);
        }
        if (!matched && r->subject && !r->subject->empty() && !subjectText.empty()) {
            copy = *r->subject;
            if (upper) ToUpperGerman(copy, kWindows1252Column);
            matched = MatchesAny(subjectPatterns, copy);
        }
        // Overwritten for every new record, so a record that matched before but no longer does is
        // cleared.
        r->filterMatch = matched;
        count += matched;
    }
    state.filteredCount = count;
    return count;
}

int ApplyFilters(MailList& list, AppState& state, const InstanceInfo& instance, const Settings& settings) {
    return ApplyFilters(list, state, instance.senderFilterPath, instance.subjectFilterPath,
                        settings.action.FilterCaseSensitive);
}

}  // namespace melder
