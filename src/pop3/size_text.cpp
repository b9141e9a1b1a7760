/*
 * Formats a byte count for the overview's size column and reads the size from a positive "list"
 * reply. Both stay within 32 bits, because the parser clamps whatever number the server sends.
 */
#include "pop3/size_text.h"

#include <cstdio>

#include "pop3/text_scan.h"

namespace melder {

std::string FormatSizeText(int32_t size) {
    char buffer[48];
    // Negative sizes also take this branch and are printed with their sign.
    if (size < 1024) {
        std::snprintf(buffer, sizeof buffer, "%d B", size);
    } else if (size < 1048576) {
        std::snprintf(buffer, sizeof buffer, "%d KB", size / 1024);
    } else {
        int32_t whole = size / 1048576;
        const int64_t rest = size % 1048576;
        // The remainder is widened to 64 bits so that rest * 100 cannot overflow, and half a
        // megabyte is added to round to nearest: 2000000 gives whole 1, rest 951424, (95142400 +
        // 524288) / 1048576 = 91.
        int32_t hundredths = static_cast<int32_t>((rest * 100 + 524288) / 1048576);
        // A remainder just under a full megabyte rounds to 100, which carries into the whole part,
        // so the text reads "2,00 MB" and not "1,100 MB".
        if (hundredths == 100) {
            ++whole;
            hundredths = 0;
        }
        std::snprintf(buffer, sizeof buffer, "%d,%02d MB", whole, hundredths);
    }
    return buffer;
}

std::optional<int32_t> ParseListSize(std::string_view reply) {
    if (reply.empty() || reply.front() != '+') return std::nullopt;
    const size_t first = reply.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = reply.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // Trailing text after the number is ignored, a missing number gives 0 and not none, and huge
    // values saturate at INT32_MAX.
    return textscan::ClampToInt32(textscan::ParseDecimal(reply.substr(second + 1)));
}

}  // namespace melder
