#include "state/scramble.h"

#include <cstring>

#include "state/base64.h"

namespace melder {

namespace {

// Mathematical remainder, so that a negative key still gives r in 1..255.
int64_t Mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// The keyed byte transform; it is its own inverse.
void Transform(std::string& bytes, int32_t key) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        // 32-bit signed arithmetic with wrap-around, as the stored forms
        // were made with.
        const auto k = static_cast<int32_t>(static_cast<uint32_t>(key) + static_cast<uint32_t>(i));
        const auto x = static_cast<unsigned char>(~static_cast<unsigned char>(bytes[i]));
        const int64_t r = Mod(k, 255) + 1;
        const int64_t s = Mod(static_cast<int64_t>(i) + key, 256);
        int64_t m;
        if (k % 2 == 0) {
            m = 2 * s - 65 * r;
        } else if (k % 3 == 0) {
            m = 2 * (45 * r + s);
        } else if (k % 5 == 0) {
            m = 27 * r + 2 * s;
        } else {
            m = 95 * r + 2 * s;
        }
        bytes[i] = static_cast<char>(static_cast<unsigned char>(Mod(m, 256)) ^ x);
    }
}

// The password is a C-style text: it ends at its first NUL.
void CutAtNul(std::string& text) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
}

}  // namespace

std::string& ScramblePassword(std::string& text, int32_t key, int mode) {
    if (mode == 1) {
        CutAtNul(text);
        Transform(text, key);
        std::string encoded;
        Base64Encode(text.data(), text.size(), encoded);
        text = std::move(encoded);
    } else {
        std::string decoded;
        Base64Decode(text, decoded);
        Transform(decoded, key);
        // Unscrambling with a wrong key or a damaged stored form can yield
        // a NUL; the text ends there, as it would for any reader.
        CutAtNul(decoded);
        text = std::move(decoded);
    }
    return text;
}

}  // namespace melder
