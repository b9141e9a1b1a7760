// Text that comes from the system into messages.
#include <cstring>

#include "core/messages/messages.h"
#include "state/cp1252.h"

namespace melder {

namespace {

// Decodes each sequence from its lead byte: 0xxxxxxx stands alone, while 110xxxxx, 1110xxxx and
// 11110xxx take one, two or three continuation bytes; any other lead byte, including a stray
// continuation byte, fails.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte must lie inside the text: a lone 0xC3 at the end gives i + 1
        // == size and fails.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example C0 80 decodes to 0, below the two-byte minimum 0x80, and is rejected as
        // overlong.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string SystemToCp1252(std::string_view text) {
    if (!IsValidUtf8(text)) return std::string(text);
    return Utf8ToCp1252(text);
}

std::string SystemErrorText(int errnum) {
    char buffer[512];
    // The GNU variant returns the text, which need not be in buffer.
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    // A null result becomes empty text.
    return SystemToCp1252(text ? text : "");
}

}  // namespace melder
