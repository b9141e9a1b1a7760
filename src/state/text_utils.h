#pragma once
// Shared text services on Windows-1252 byte strings.
#include <string>
#include <string_view>

namespace melder {

// 1 when the whole text matches the whole pattern ('*' any run, '?' one
// character); a single forward pass that never backtracks.
int MatchWildcard(std::string_view pattern, std::string_view text);

// Replaces the first occurrence of from by to; nothing when from is absent
// or empty.
void ReplaceFirst(std::string& text, std::string_view from, std::string_view to);

// Inserts piece at position (0-based, clamped to the end).
void InsertText(std::string& text, std::string_view piece, size_t position);

// Removes trailing blanks and tabs.
void TrimRight(std::string& text);

// German-aware case conversion; column chooses the character set of the
// umlaut table (0 HP Roman-8, 1 CP437/850, 2 Windows-1252, 3 DIN 66003).
// ToUpperGerman turns each sharp s into "SS".
void ToUpperGerman(std::string& text, int column);
void ToLowerGerman(std::string& text, int column);

}  // namespace melder
