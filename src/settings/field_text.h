#pragma once
// How the settings dialogs read their edit fields: numbers as the leading
// decimal digits, "empty" as nothing but blanks and tabs, and the
// corrections made when a number field loses the focus.
#include <string>
#include <string_view>

namespace melder {

// Leading decimal digits after optional blanks; a minus sign, or no digit
// at all, gives 0. Values beyond 99999999 stay at that bound.
long ReadFieldNumber(std::string_view text);

// The rule the properties dialog applies before each command: the first
// four characters, with trailing blanks and tabs removed, are not empty.
bool FieldHasText(std::string_view text);

// An empty field (nothing but blanks and tabs) becomes emptyDefault; any
// other text becomes its number clamped to 0..max, written in decimal.
std::string CheckNumberField(std::string_view text, std::string_view emptyDefault, long max);

// Cuts text to limit bytes (a fixed buffer of limit + 1 with its zero).
std::string CutText(std::string text, size_t limit);

}  // namespace melder
