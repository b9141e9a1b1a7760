#pragma once
#include <cstdint>
#include <string>

namespace melder {

// mode 1: clear text -> stored form; mode 0: stored form -> clear text.
std::string& ScramblePassword(std::string& text, int32_t key, int mode);

}  // namespace melder
