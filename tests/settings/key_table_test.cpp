/*
 * Checks the hot key table: each row's display text, its virtual key code and the lookup from code
 * back to row, that codes are unique and names short, that unknown codes fall back to row 0, and
 * that every offered key maps to at least one X keysym.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/hot_keys.h"
#include "settings/key_table.h"

namespace melder {
namespace {

TEST(KeyTable, RowsCarryTheirNamesAndCodes) {
    struct Case {
        size_t row;
        const char* text;
        uint16_t code;
    } cases[] = {
        {0, "keine", 0},
        {1, "Strg + Alt + A", 0x41},
        {26, "Strg + Alt + Z", 0x5A},
        {27, "Strg + Alt + 0", 0x30},
        {36, "Strg + Alt + 9", 0x39},
        {37, "Strg + Alt + Num 0", 0x60},
        {42, "Strg + Alt + Num 5", 0x65},
        {46, "Strg + Alt + Num 9", 0x69},
        {47, "Strg + Alt + Num ,", 0x6E},
        {48, "Strg + Alt + Num -", 0x6D},
        {49, "Strg + Alt + Num +", 0x6B},
        {50, "Strg + Alt + Num /", 0x6F},
        {51, "Strg + Alt + Leertaste", 0x20},
        {52, "Strg + Alt + F1", 0x70},
        {63, "Strg + Alt + F12", 0x7B},
    };
    // Each case is checked both ways, row to code and code back to row, so moving a row breaks it.
    for (const Case& c : cases) {
        EXPECT_EQ(HotKeyRowText(c.row), c.text) << c.row;
        EXPECT_EQ(HotKeyTable()[c.row].virtualKey, c.code) << c.row;
        EXPECT_EQ(HotKeyRowOf(c.code), c.row) << c.row;
    }
}

TEST(KeyTable, NamesAreShortAndCodesUnique) {
    std::set<uint16_t> codes;
    for (const HotKeyRow& row : HotKeyTable()) {
        EXPECT_LE(std::string(row.name).size(), 9u) << row.name;
        EXPECT_TRUE(codes.insert(row.virtualKey).second) << row.name;
    }
}

TEST(KeyTable, AnUnknownCodeSelectsRowZero) {
    // Row 0 is the row with code 0 and text "keine", so codes outside the table select it.
    for (uint16_t code : {0x08, 0x1B, 0x7C, 0xFFFF}) EXPECT_EQ(HotKeyRowOf(code), 0u) << code;
}

TEST(KeyTable, EveryOfferedKeyHasAnXKeysym) {
    for (size_t row = 1; row < kHotKeyRows; ++row)
        EXPECT_FALSE(KeysymsForVirtualKey(HotKeyTable()[row].virtualKey).empty()) << HotKeyRowText(row);
    // Neither code 0 nor a code outside the table has a keysym.
    EXPECT_TRUE(KeysymsForVirtualKey(0).empty());
    EXPECT_TRUE(KeysymsForVirtualKey(0x1B).empty());
}

}  // namespace
}  // namespace melder
