#pragma once
// The overview's size column and the size in a "list" reply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace melder {

// "%d B", "%d KB" (truncated) or "%d,%s MB" with the fraction rounded to
// the nearest hundredth: 2000000 bytes give "1,91 MB".
std::string FormatSizeText(int32_t size);

// The size in a positive "list n" reply ("+OK 3 4711" gives 4711): the
// number after the second blank. None for a refusal or a reply without it.
std::optional<int32_t> ParseListSize(std::string_view reply);

}  // namespace melder
