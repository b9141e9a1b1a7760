/*
 * Reads and corrects the text of the settings dialogs' edit fields. Digits are read up to a fixed
 * bound, blank-only text counts as empty, and number fields fall back to a default or are clamped.
 */
#include "settings/field_text.h"

#include <algorithm>

namespace melder {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool OnlyBlanks(std::string_view text) { return std::all_of(text.begin(), text.end(), IsBlank); }

}  // namespace

long ReadFieldNumber(std::string_view text) {
    constexpr long kBound = 99999999;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '-') return 0;
    if (i < text.size() && text[i] == '+') ++i;
    long value = 0;
    // Clamping at each digit keeps value * 10 below about 1e9, so even a 32-bit long cannot
    // overflow; "  +42x" gives 42.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kBound, value * 10 + (text[i] - '0'));
    return value;
}

// Only the first four characters count: "    pop", with four leading blanks, is empty, while "
// pop" is not.
bool FieldHasText(std::string_view text) { return !OnlyBlanks(text.substr(0, 4)); }

std::string CheckNumberField(std::string_view text, std::string_view emptyDefault, long max) {
    if (OnlyBlanks(text)) return std::string(emptyDefault);
    return std::to_string(std::clamp(ReadFieldNumber(text), 0L, max));
}

std::string CutText(std::string text, size_t limit) {
    if (text.size() > limit) text.resize(limit);
    return text;
}

}  // namespace melder
