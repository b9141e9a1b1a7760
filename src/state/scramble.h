#pragma once
#include <cstdint>
#include <string>

namespace melder {

// mode 1: clear text -> stored form (keyed byte transform, then base64);
// mode 0: stored form -> clear text. The same key must be used both ways.
// The text is a C-style text: it ends at its first NUL, also when a wrong
// key or a damaged stored form makes one.
std::string& ScramblePassword(std::string& text, int32_t key, int mode);

}  // namespace melder
