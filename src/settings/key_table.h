#pragma once
// The keys offered for the Ctrl+Alt hot keys: 64 rows of a display name
// and a Windows virtual-key code, row 0 being "no hot key".
#include <array>
#include <cstdint>
#include <string>

namespace melder {

struct HotKeyRow {
    const char* name;  // Windows-1252, at most 9 characters
    uint16_t virtualKey;
};

inline constexpr size_t kHotKeyRows = 64;
const std::array<HotKeyRow, kHotKeyRows>& HotKeyTable();

// The text a list shows for row: "keine", or "Strg + Alt + <name>".
std::string HotKeyRowText(size_t row);

// The row whose code is virtualKey; row 0 when none is.
size_t HotKeyRowOf(uint16_t virtualKey);

}  // namespace melder
