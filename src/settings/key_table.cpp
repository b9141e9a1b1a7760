/*
 * Builds at compile time the table of hot-key choices, each row a display name and a Windows
 * virtual-key code. It answers two lookups on that table: the list text of a row, and the row of a
 * code. Row 0 is "keine" with code 0, and it doubles as the answer for an out-of-range row or an
 * unknown code.
 */
#include "settings/key_table.h"

namespace melder {
namespace {

constexpr std::array<HotKeyRow, kHotKeyRows> MakeTable() {
    std::array<HotKeyRow, kHotKeyRows> t{};
    constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    constexpr const char* kPad[] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                                    "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
    constexpr const char* kFunction[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    // Rows: 1 for none, 26 letters, 10 digits, 10 keypad digits, 4 keypad signs, space and 12
    // function keys, exactly kHotKeyRows = 64.
    size_t row = 0;
    t[row++] = {"keine", 0};
    // Letters and digits use their ASCII codes, keypad digits start at 0x60 and F1 at 0x70, as
    // Windows numbers these keys.
    for (int i = 0; i < 26; ++i) t[row++] = {kLetters[i], static_cast<uint16_t>(0x41 + i)};
    for (int i = 0; i < 10; ++i) t[row++] = {kDigits[i], static_cast<uint16_t>(0x30 + i)};
    for (int i = 0; i < 10; ++i) t[row++] = {kPad[i], static_cast<uint16_t>(0x60 + i)};
    t[row++] = {"Num ,", 0x6E};
    t[row++] = {"Num -", 0x6D};
    t[row++] = {"Num +", 0x6B};
    t[row++] = {"Num /", 0x6F};
    t[row++] = {"Leertaste", 0x20};
    for (int i = 0; i < 12; ++i) t[row++] = {kFunction[i], static_cast<uint16_t>(0x70 + i)};
    return t;
}

constexpr std::array<HotKeyRow, kHotKeyRows> kTable = MakeTable();

}  // namespace

const std::array<HotKeyRow, kHotKeyRows>& HotKeyTable() { return kTable; }

std::string HotKeyRowText(size_t row) {
    // Row 0 and out-of-range rows both give the bare "keine"; row 3 gives "Strg + Alt + C".
    if (row == 0 || row >= kHotKeyRows) return kTable[0].name;
    return std::string("Strg + Alt + ") + kTable[row].name;
}

size_t HotKeyRowOf(uint16_t virtualKey) {
    // The search starts at row 1, so code 0 and any unlisted code both give row 0; 0x43 gives row
    // 3.
    for (size_t row = 1; row < kHotKeyRows; ++row)
        if (kTable[row].virtualKey == virtualKey) return row;
    return 0;
}

}  // namespace melder
