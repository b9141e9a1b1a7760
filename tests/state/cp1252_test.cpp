#include <gtest/gtest.h>

#include <string>

#include "state/cp1252.h"

namespace melder {
namespace {

TEST(Cp1252Test, ConvertsTheSpecialBlockAndLatin1) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"Stra\xDF" "e", "Straße"},
        {"\xC4\xD6\xDC\xE4\xF6\xFC", "ÄÖÜäöü"},
        {"\x80", "€"},
        {"\x84" "Zitat" "\x93", "„Zitat“"},
        {"\x85", "…"},
        {"\x96\x97", "–—"},
        {"\x8A\x9A\x8E\x9E\x9F", "ŠšŽžŸ"},
        {"\x99", "™"},
        {"\xA0\xA9\xFF", "\u00A0©ÿ"},
        {"DF\xDC", "DFÜ"},
        {"plain ascii\r\n", "plain ascii\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Cp1252Test, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // The undefined bytes become C1 controls of the same number.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
}

TEST(Cp1252Test, UnmappableAndBrokenInputBecomesQuestionMarks) {
    struct Case {
        std::string utf8;
        const char* cp1252;
    } cases[] = {
        {"Ω", "?"},                       // Greek: not in the code page
        {"😀x", "?x"},                    // outside the basic plane
        {"\u0080", "?"},                  // C1 control that 0x80 does not stand for
        {"a\xC3", "a?"},                  // truncated sequence at the end
        {"\xC3(", "?("},                  // lead byte without continuation
        {"\x80z", "?z"},                  // stray continuation byte
        {"\xC0\xAF", "??"},               // overlong slash
        {"\xE0\x80\xAF", "?"},            // overlong, three bytes
        {"\xED\xA0\x80", "?"},            // UTF-16 surrogate
        {"\xF5\x80\x80\x80", "????"},     // beyond U+10FFFF
        {"\xFF\xFE", "??"},
        {std::string("a\0b", 3), nullptr},
    };
    for (const Case& c : cases) {
        if (c.cp1252 == nullptr) {
            EXPECT_EQ(Utf8ToCp1252(c.utf8), c.utf8);  // NUL passes unchanged
            continue;
        }
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

}  // namespace
}  // namespace melder
