/*
 * Base64 decoding and encoding with the standard alphabet. Decoding shifts six bits per character
 * into group and emits three bytes for every four characters, then one or two bytes for a short
 * final group. Encoding packs three bytes into 24 bits and writes four characters, padding a short
 * tail with '='.
 */
#include "state/base64.h"

namespace melder {

namespace {

// The index of each character is its 6-bit value; Value below computes the same mapping by ranges.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet (line breaks included) count as 0.
unsigned Value(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 26;
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0') + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

}  // namespace

size_t Base64Decode(std::string_view text, std::string& output) {
    output.clear();
    // Room for three bytes per full group plus up to two from a short tail: eight characters
    // reserve 8 / 4 * 3 + 2 = 8 bytes.
    output.reserve(text.size() / 4 * 3 + 2);
    unsigned group = 0;
    int filled = 0;
    for (char c : text) {
        // A stop character ends decoding at once; every other character, valid or not, fills one
        // position of the group.
        if (c == '=' || c == '\0' || c == '?') break;
        group = (group << 6) | Value(c);
        if (++filled == 4) {
            output.push_back(static_cast<char>((group >> 16) & 0xFF));
            output.push_back(static_cast<char>((group >> 8) & 0xFF));
            output.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            filled = 0;
        }
    }
    // A final group of two or three values carries one or two bytes; a
    // lone value carries none.
    if (filled == 2) {
        output.push_back(static_cast<char>((group >> 4) & 0xFF));
    } else if (filled == 3) {
        // Three values hold 18 bits: the two bytes lie at shifts 10 and 2, and the low 2 bits are
        // dropped.
        output.push_back(static_cast<char>((group >> 10) & 0xFF));
        output.push_back(static_cast<char>((group >> 2) & 0xFF));
    }
    return output.size();
}

size_t Base64Encode(const void* bytes, size_t count, std::string& output) {
    const auto* in = static_cast<const unsigned char*>(bytes);
    output.clear();
    output.reserve((count + 2) / 3 * 4);
    size_t pos = 0;
    for (; pos + 3 <= count; pos += 3) {
        const unsigned group = (in[pos] << 16) | (in[pos + 1] << 8) | in[pos + 2];
        output.push_back(kAlphabet[(group >> 18) & 0x3F]);
        output.push_back(kAlphabet[(group >> 12) & 0x3F]);
        output.push_back(kAlphabet[(group >> 6) & 0x3F]);
        output.push_back(kAlphabet[group & 0x3F]);
    }
    const size_t rest = count - pos;
    // One leftover byte gives two characters plus "==", two give three plus "=": the byte 65 has
    // group 65 << 16, giving index 16 twice, so "QQ==".
    if (rest > 0) {
        unsigned group = in[pos] << 16;
        if (rest == 2) group |= in[pos + 1] << 8;
        output.push_back(kAlphabet[(group >> 18) & 0x3F]);
        output.push_back(kAlphabet[(group >> 12) & 0x3F]);
        output.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        output.push_back('=');
    }
    return output.size();
}

}  // namespace melder
