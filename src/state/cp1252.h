#pragma once
// Windows-1252 <-> UTF-8, used only where program text meets Qt.
#include <string>
#include <string_view>

namespace melder {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view text);

}  // namespace melder
