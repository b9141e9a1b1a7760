/*
 * Checks the text rules of the settings fields: how a number is read from the leading digits, how
 * a field counts as filled by its first four characters, how a number field falls back to its
 * default or is clamped to its maximum, and how text is cut to a length limit.
 */
#include <gtest/gtest.h>

#include "settings/field_text.h"

namespace melder {
namespace {

TEST(FieldText, NumbersAreTheLeadingDigits) {
    struct Case {
        const char* text;
        long value;
    } cases[] = {
        {"", 0},      {"0", 0},          {"15", 15},    {"  15", 15},   {"\t7", 7},
        {"15min", 15}, {"x15", 0},       {"-5", 0},     {" -12", 0},    {"+8", 8},
        {"0042", 42}, {"1 2", 1},        {"99999999999999", 99999999},
    };
    // Only digits after leading blanks or a plus sign count, so a minus sign yields 0, and an
    // overlong run of digits yields 99999999 instead of overflowing.
    for (const Case& c : cases) EXPECT_EQ(ReadFieldNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(FieldText, OnlyTheFirstFourCharactersDecideWhetherAFieldHasText) {
    struct Case {
        const char* text;
        bool hasText;
    } cases[] = {
        {"", false}, {" ", false}, {"\t \t", false}, {"a", true}, {"   a", true},
        // A fifth character after four blanks is not looked at.
        {"    a", false}, {"pop.example.org", true}, {"x   ", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldHasText(c.text), c.hasText) << '"' << c.text << '"';
}

TEST(FieldText, NumberFieldsGetTheirDefaultWhenEmptyAndAreClampedOtherwise) {
    struct Case {
        const char* text;
        const char* emptyDefault;
        long max;
        const char* result;
    } cases[] = {
        {"2000", "10", 1440, "1440"}, {"", "10", 1440, "10"},  {"  ", "10", 1440, "10"},
        {"1440", "10", 1440, "1440"}, {"abc", "10", 1440, "0"}, {"-3", "2", 90, "0"},
        {"95", "2", 90, "90"},        {"007", "2", 90, "7"},    {"12", "0", 0, "0"},
        {"", "0", 999, "0"},          {"1200", "0", 999, "999"},
    };
    // Emptiness follows FieldHasText, so blanks give the default; any other text is read as a
    // number and clamped, e.g. 2000 with maximum 1440 gives "1440" and "abc" gives "0".
    for (const Case& c : cases)
        EXPECT_EQ(CheckNumberField(c.text, c.emptyDefault, c.max), c.result) << '"' << c.text << '"';
}

TEST(FieldText, CutKeepsAtMostTheLimit) {
    EXPECT_EQ(CutText("abcdef", 4), "abcd");
    EXPECT_EQ(CutText("ab", 4), "ab");
    EXPECT_EQ(CutText(std::string(100, 'u'), 99).size(), 99u);
}

}  // namespace
}  // namespace melder
