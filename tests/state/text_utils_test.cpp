#include <gtest/gtest.h>

#include <string>

#include "state/text_utils.h"

namespace melder {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* text;
    int expected;
};

class MatchWildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchWildcardTest, MatchesAsSinglePass) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.expected)
        << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchWildcardTest,
    ::testing::Values(
        // Empty text: only the lone star matches.
        WildcardCase{"*", "", 1}, WildcardCase{"**", "", 0}, WildcardCase{"", "", 0},
        WildcardCase{"?", "", 0}, WildcardCase{"", "a", 0},
        // Literals.
        WildcardCase{"abc", "abc", 1}, WildcardCase{"abc", "abd", 0}, WildcardCase{"abc", "ab", 0},
        WildcardCase{"ab", "abc", 0}, WildcardCase{"Abc", "abc", 0},
        // Question marks.
        WildcardCase{"??", "a", 0}, WildcardCase{"??", "ab", 1}, WildcardCase{"a?c", "abc", 1},
        WildcardCase{"?*", "a", 1},
        // No backtracking: the first occurrence of a literal run is final.
        WildcardCase{"*ab", "abxab", 0}, WildcardCase{"a*c", "abcbc", 0},
        WildcardCase{"*aa", "aaa", 0}, WildcardCase{"*ab", "xxab", 1},
        // Wildcards right after a star consume nothing.
        WildcardCase{"*?", "x", 1}, WildcardCase{"*?", "some text", 1},
        WildcardCase{"a*?", "a", 0}, WildcardCase{"a*?", "ab", 1}, WildcardCase{"a*?b", "ab", 1},
        // Trailing stars after the text ran out.
        WildcardCase{"abc*", "abc", 1}, WildcardCase{"abc**", "abc", 1}, WildcardCase{"abc*?", "abc", 0},
        // Filter-style patterns.
        WildcardCase{"*spam*", "buy spam now", 1}, WildcardCase{"*spam*", "buy ham now", 0},
        WildcardCase{"spam", "spam offer", 0}, WildcardCase{"*Spam*", "SPAM offer", 0},
        // Mail program table patterns.
        WildcardCase{"*msimn.exe*", "c:\\programme\\outlook express\\msimn.exe", 1},
        WildcardCase{"*winpm*.exe", "c:\\pmail\\winpm-32.exe", 1},
        WildcardCase{"*winpm*.exe", "c:\\pmail\\winpm-32.exe.bak", 0},
        WildcardCase{"Posteingang*Outlook Express*", "Posteingang - Outlook Express", 1},
        // Star then literal then a question mark for the last character.
        WildcardCase{"*b?", "abc", 1}, WildcardCase{"*b?", "abcd", 0},
        // High bytes compare as bytes.
        WildcardCase{"*m\xFCller*", "hans m\xFCller", 1}, WildcardCase{"*m\xFCller*", "hans mueller", 0}));

TEST(ReplaceFirstTest, ReplacesOnlyTheFirstOccurrence) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"/home/u/a.ini/melder.ini", ".ini", ".his", "/home/u/a.his/melder.ini"},
        {"melder.ini", ".ini", ".abs", "melder.abs"},
        {"melder.exe", ".exe", ".longer-suffix", "melder.longer-suffix"},
        {"melder.conf", ".ini", ".his", "melder.conf"},
        {"abcabc", "abc", "", "abc"},
        {"abc", "", "x", "abc"},
        {"", ".ini", ".his", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceFirst(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.from << " -> " << c.to;
    }
}

TEST(InsertTextTest, InsertsAtPositionAndClampsToEnd) {
    struct Case {
        const char* text;
        const char* piece;
        size_t position;
        const char* expected;
    } cases[] = {
        {"abc", "X", 0, "Xabc"}, {"abc", "XY", 1, "aXYbc"}, {"abc", "X", 3, "abcX"},
        {"abc", "X", 99, "abcX"}, {"abc", "", 1, "abc"}, {"", "X", 0, "X"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        InsertText(text, c.piece, c.position);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(TrimRightTest, RemovesOnlyTrailingBlanksAndTabs) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"host  \t ", "host"}, {"  host", "  host"}, {"a b", "a b"},
        {" \t", ""}, {"", ""}, {"x\n", "x\n"}, {"x\t \t y \t", "x\t \t y"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        TrimRight(text);
        EXPECT_EQ(text, c.expected);
    }
}

// The umlaut table as the tests see it: one string per row, one byte per column.
const unsigned char kLetters[7][4] = {
    {0xCC, 0x84, 0xE4, 0x7B}, {0xCE, 0x94, 0xF6, 0x7C}, {0xCF, 0x81, 0xFC, 0x7D},
    {0xD8, 0x8E, 0xC4, 0x5B}, {0xDA, 0x99, 0xD6, 0x5C}, {0xDB, 0x9A, 0xDC, 0x5D},
    {0xDE, 0xE1, 0xDF, 0x7E},
};

std::string Byte(unsigned char c) { return std::string(1, static_cast<char>(c)); }

// prefix + one byte + suffix. Built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) about "literal" + std::string.
std::string Around(const char* prefix, unsigned char c, const char* suffix) {
    std::string text = prefix;
    text += static_cast<char>(c);
    text += suffix;
    return text;
}

TEST(GermanCaseTest, EveryColumnConvertsItsOwnUmlauts) {
    for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE("column " + std::to_string(col));
        for (int row = 0; row < 3; ++row) {
            std::string upper = Around("x", kLetters[row][col], "y");
            ToUpperGerman(upper, col);
            EXPECT_EQ(upper, Around("X", kLetters[row + 3][col], "Y"));

            std::string lower = Around("X", kLetters[row + 3][col], "Y");
            ToLowerGerman(lower, col);
            EXPECT_EQ(lower, Around("x", kLetters[row][col], "y"));

            // Capitals stay capitals, small letters stay small.
            std::string already = Byte(kLetters[row + 3][col]);
            ToUpperGerman(already, col);
            EXPECT_EQ(already, Byte(kLetters[row + 3][col]));
            already = Byte(kLetters[row][col]);
            ToLowerGerman(already, col);
            EXPECT_EQ(already, Byte(kLetters[row][col]));
        }
        // Sharp s: two capitals from upper, untouched by lower.
        std::string sharp = Around("Stra", kLetters[6][col], "e");
        ToUpperGerman(sharp, col);
        EXPECT_EQ(sharp, "STRASSE");
        sharp = Around("STRA", kLetters[6][col], "E");
        ToLowerGerman(sharp, col);
        EXPECT_EQ(sharp, Around("stra", kLetters[6][col], "e"));
    }
}

TEST(GermanCaseTest, ColumnsDoNotLeakIntoEachOther) {
    // The Windows-1252 umlauts are other letters (or nothing) in the other
    // columns and must be kept there.
    for (int col : {0, 1, 3}) {
        std::string text = "\xE4\xF6\xFC\xDF";
        ToUpperGerman(text, col);
        EXPECT_EQ(text, "\xE4\xF6\xFC\xDF") << "column " << col;
    }
    // In the DIN column the brackets are the capitals: '[' lowers to '{'.
    std::string din = "[\\]";
    ToLowerGerman(din, 3);
    EXPECT_EQ(din, "{|}");
}

TEST(GermanCaseTest, SeveralSharpSGrowTheTextByOneEach) {
    std::string text = "\xDF\xDF a\xDF";
    ToUpperGerman(text, 2);
    EXPECT_EQ(text, "SSSS ASS");
}

TEST(GermanCaseTest, OtherBytesAreKept) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    std::string upper = all;
    ToUpperGerman(upper, 2);
    std::string lower = all;
    ToLowerGerman(lower, 2);
    ASSERT_EQ(upper.size(), all.size() + 1);  // one sharp s
    ASSERT_EQ(lower.size(), all.size());
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        // In Windows-1252 every small letter lies 0x20 above its capital.
        const bool small = (b >= 'a' && b <= 'z') || b == 0xE4 || b == 0xF6 || b == 0xFC;
        const bool capital = (b >= 'A' && b <= 'Z') || b == 0xC4 || b == 0xD6 || b == 0xDC;
        if (b == 0xDF) {
            EXPECT_EQ(upper.substr(c, 2), "SS");
        } else {
            // Bytes behind the sharp s moved one place up.
            const auto u = static_cast<unsigned char>(upper[b < 0xDF ? c : c + 1]);
            EXPECT_EQ(u, small ? b - 0x20 : b) << c;
        }
        const auto l = static_cast<unsigned char>(lower[c]);
        EXPECT_EQ(l, capital ? b + 0x20 : b) << c;
    }
}

TEST(GermanCaseTest, UnknownColumnConvertsOnlyAscii) {
    std::string text = "a\xE4\xDF";
    ToUpperGerman(text, 7);
    EXPECT_EQ(text, "A\xE4\xDF");
    text = "A\xC4";
    ToLowerGerman(text, -1);
    EXPECT_EQ(text, "a\xC4");
}

}  // namespace
}  // namespace melder
