#include "state/text_utils.h"

#include <array>
#include <cstddef>

namespace melder {

namespace {

bool IsWild(char c) { return c == '*' || c == '?'; }

// Umlaut table: rows ä ö ü Ä Ö Ü ß, one column per character set.
constexpr int kColumns = 4;
constexpr std::array<std::array<unsigned char, kColumns>, 7> kGermanLetters = {{
    {0xCC, 0x84, 0xE4, 0x7B},  // ä
    {0xCE, 0x94, 0xF6, 0x7C},  // ö
    {0xCF, 0x81, 0xFC, 0x7D},  // ü
    {0xD8, 0x8E, 0xC4, 0x5B},  // Ä
    {0xDA, 0x99, 0xD6, 0x5C},  // Ö
    {0xDB, 0x9A, 0xDC, 0x5D},  // Ü
    {0xDE, 0xE1, 0xDF, 0x7E},  // ß
}};
constexpr int kSharpS = 6;

// Row of byte c in the column, or -1.
int GermanRow(unsigned char c, int column) {
    for (int row = 0; row < static_cast<int>(kGermanLetters.size()); ++row) {
        if (kGermanLetters[row][column] == c) return row;
    }
    return -1;
}

bool ValidColumn(int column) { return column >= 0 && column < kColumns; }

}  // namespace

int MatchWildcard(std::string_view pattern, std::string_view text) {
    if (text.empty()) return pattern == "*" ? 1 : 0;

    const size_t plen = pattern.size();
    const size_t tlen = text.size();
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        if (i == plen) return j == tlen ? 1 : 0;
        if (j == tlen) {
            while (i < plen && pattern[i] == '*') ++i;
            return i == plen ? 1 : 0;
        }
        while (i < plen && IsWild(pattern[i])) {
            if (pattern[i] == '?') {
                if (j == tlen) return 0;
                ++i;
                ++j;
                continue;
            }
            // A star swallows the wildcards right behind it; a '?' there
            // consumes nothing.
            ++i;
            while (i < plen && IsWild(pattern[i])) ++i;
            if (i == plen) return 1;
            size_t runEnd = i;
            while (runEnd < plen && !IsWild(pattern[runEnd])) ++runEnd;
            const std::string_view run = pattern.substr(i, runEnd - i);
            // The first occurrence is final: no backtracking.
            const size_t found = text.find(run, j);
            if (found == std::string_view::npos) return 0;
            j = found + run.size();
            i = runEnd;
        }
        if (i == plen) return j == tlen ? 1 : 0;
        if (j == tlen) return 0;
        if (pattern[i] != text[j]) return 0;
        ++i;
        ++j;
    }
}

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    // An empty needle would "occur" everywhere; treat it as absent.
    if (from.empty()) return;
    const size_t pos = text.find(from);
    if (pos == std::string::npos) return;
    text.replace(pos, from.size(), to);
}

void InsertText(std::string& text, std::string_view piece, size_t position) {
    if (piece.empty()) return;
    if (position > text.size()) position = text.size();
    text.insert(position, piece);
}

void TrimRight(std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    text.resize(end);
}

void ToUpperGerman(std::string& text, int column) {
    const bool umlauts = ValidColumn(column);
    // Walking backwards lets the inserted second S stay behind the cursor.
    for (size_t pos = text.size(); pos-- > 0;) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 'a' && c <= 'z') {
            text[pos] = static_cast<char>(c - 'a' + 'A');
            continue;
        }
        if (!umlauts) continue;
        const int row = GermanRow(c, column);
        if (row >= 0 && row <= 2) {
            text[pos] = static_cast<char>(kGermanLetters[row + 3][column]);
        } else if (row == kSharpS) {
            // Same as InsertText(text, "S", pos); written out because GCC's
            // -Wrestrict misjudges the inlined string insert.
            text[pos] = 'S';
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(pos), 'S');
        }
    }
}

void ToLowerGerman(std::string& text, int column) {
    const bool umlauts = ValidColumn(column);
    for (size_t pos = text.size(); pos-- > 0;) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 'A' && c <= 'Z') {
            text[pos] = static_cast<char>(c - 'A' + 'a');
            continue;
        }
        if (!umlauts) continue;
        const int row = GermanRow(c, column);
        if (row >= 3 && row <= 5) text[pos] = static_cast<char>(kGermanLetters[row - 3][column]);
    }
}

}  // namespace melder
