/*
 * Tests ScramblePassword, where mode 1 turns clear text into base64 text and mode 0 turns such
 * text back into clear text. The tests check the output length and alphabet, the round trip for
 * both keys at every length up to 100, known key bytes, empty input, decoding with the other key,
 * trailing characters after valid text, and keys at the edges of the int32_t range.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/base64.h"
#include "state/scramble.h"

namespace melder {
namespace {

constexpr int32_t kAccountKey = 4826159;
constexpr int32_t kDialupKey = 13572468;

// A clear text of the given length using many byte values (no NUL).
std::string SampleText(size_t length, unsigned seed) {
    std::string text;
    // Each byte is 1 + (seed + i * 97) % 255, so it lies in 1..255 and is never NUL; with seed 0,
    // byte 0 is 1 and byte 3 is 1 + 291 % 255 = 37.
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(1 + (seed + i * 97) % 255));
    return text;
}

TEST(ScrambleTest, RoundTripsEveryLengthUpTo100WithBothKeys) {
    for (int32_t key : {kAccountKey, kDialupKey}) {
        for (size_t len = 0; len <= 100; ++len) {
            const std::string clear = SampleText(len, static_cast<unsigned>(key) + len);
            std::string text = clear;
            ScramblePassword(text, key, 1);
            // Base64 length rounded up to whole groups of four: length 7 gives (7 + 2) / 3 * 4 =
            // 12, and length 0 gives 0.
            EXPECT_EQ(text.size(), (len + 2) / 3 * 4) << "key " << key << " length " << len;
            EXPECT_EQ(text.find_first_not_of(
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                      std::string::npos);
            // Empty text scrambles to empty text, so the inequality holds only for non-empty
            // input.
            if (len > 0) {
                EXPECT_NE(text, clear);
            }
            ScramblePassword(text, key, 0);
            EXPECT_EQ(text, clear) << "key " << key << " length " << len;
        }
    }
}

TEST(ScrambleTest, OneCharacterGivesFourCharactersEndingInPadding) {
    for (int32_t key : {kAccountKey, kDialupKey}) {
        std::string text = "x";
        ScramblePassword(text, key, 1);
        ASSERT_EQ(text.size(), 4u);
        EXPECT_EQ(text.substr(2), "==");
    }
}

// Key bytes worked out by hand from the transform for the account key:
// positions 0..6 run through every branch (odd, even, divisible by 3, by 5).
TEST(ScrambleTest, KeyStreamOfTheAccountKey) {
    // With clear bytes 0xFF the NOT is 0, so the stored bytes are the key bytes.
    std::string text(7, '\xFF');
    ScramblePassword(text, kAccountKey, 1);
    std::string bytes;
    // Decoding the base64 exposes the raw stored bytes, which here are the key bytes themselves.
    Base64Decode(text, bytes);
    EXPECT_EQ(bytes, std::string("\x80\x81\x42\x03\x5A\x85\x36", 7));

    std::string a = "a";
    EXPECT_EQ(ScramblePassword(a, kAccountKey, 1), "Hg==");
    std::string b = "a";
    EXPECT_EQ(ScramblePassword(b, kDialupKey, 1), "lA==");
}

TEST(ScrambleTest, EmptyStaysEmpty) {
    for (int mode : {0, 1}) {
        std::string text;
        ScramblePassword(text, kAccountKey, mode);
        EXPECT_EQ(text, "");
    }
}

TEST(ScrambleTest, OtherKeyGivesOtherBytesNotAnError) {
    std::string text = "geheim123";
    ScramblePassword(text, kAccountKey, 1);
    std::string wrong = text;
    ScramblePassword(wrong, kDialupKey, 0);
    // Unscrambling with the other key still returns some bytes and reports nothing, so a wrong key
    // shows only as wrong clear text.
    EXPECT_NE(wrong, "geheim123");
    ScramblePassword(text, kAccountKey, 0);
    EXPECT_EQ(text, "geheim123");
}

TEST(ScrambleTest, UnscrambleStopsAtTheDecoderStops) {
    std::string stored = "secret";
    ScramblePassword(stored, kAccountKey, 1);  // 8 characters, no padding
    // '?' is outside the base64 alphabet; the expected result shows that decoding ends there and
    // the tail is dropped.
    std::string withTail = stored + "?garbage";
    ScramblePassword(withTail, kAccountKey, 0);
    EXPECT_EQ(withTail, "secret");
}

TEST(ScrambleTest, UnusualKeysStillRoundTrip) {
    // Zero, negative and extreme keys must still round trip, whatever the transform does with
    // their sign or overflow.
    for (int32_t key : {0, -1, -4826159, INT32_MAX, INT32_MIN}) {
        const std::string clear = SampleText(40, 7);
        std::string text = clear;
        ScramblePassword(text, key, 1);
        ScramblePassword(text, key, 0);
        EXPECT_EQ(text, clear) << "key " << key;
    }
}

}  // namespace
}  // namespace melder
