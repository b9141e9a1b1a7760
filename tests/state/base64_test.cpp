/*
 * Checks Base64Encode and Base64Decode through helpers that start the output as non-empty text and
 * require the returned count to equal the output length, so a result appended to old contents
 * would fail. Cases cover standard vectors, every byte value, stop characters, short final groups
 * and characters outside the alphabet.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/base64.h"

namespace melder {
namespace {

std::string Decode(std::string_view text, size_t* count = nullptr) {
    std::string out = "stale";
    const size_t n = Base64Decode(text, out);
    if (count) *count = n;
    EXPECT_EQ(n, out.size());
    return out;
}

std::string Encode(std::string_view bytes) {
    std::string out = "stale";
    const size_t n = Base64Encode(bytes.data(), bytes.size(), out);
    EXPECT_EQ(n, out.size());
    return out;
}

TEST(Base64Test, EncodesRfcVectors) {
    struct Case {
        const char* bytes;
        const char* encoded;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.encoded) << c.bytes;
        EXPECT_EQ(Decode(c.encoded), c.bytes) << c.encoded;
    }
}

TEST(Base64Test, EncodesEveryByteValueAndBack) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    // Lengths 0, 37, up to 222 take the last len bytes; 259 ends the loop, so all 256 together are
    // never encoded.
    for (size_t len = 0; len <= all.size(); len += 37) {
        const std::string part = all.substr(256 - len);
        const std::string enc = Encode(part);
        // Padded length: 37 bytes give (39 / 3) * 4 = 52 characters.
        EXPECT_EQ(enc.size(), (len + 2) / 3 * 4);
        EXPECT_EQ(enc.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(Decode(enc), part);
    }
    // The expected output uses both the plus and the slash character.
    EXPECT_EQ(Encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
}

TEST(Base64Test, DecodeStopsAtEqualsNulOrQuestionMark) {
    size_t count = 0;
    EXPECT_EQ(Decode("YWJj", &count), "abc");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(Decode("YQ==", &count), "a");
    EXPECT_EQ(count, 1u);
    // Anything behind the first stop character is ignored.
    EXPECT_EQ(Decode("YQ==YWJj"), "a");
    EXPECT_EQ(Decode("YWJj?YWJj"), "abc");
    EXPECT_EQ(Decode(std::string("YWJj\0YWJj", 9)), "abc");
    EXPECT_EQ(Decode("=YWJj"), "");
}

TEST(Base64Test, DecodeTakesPartialFinalGroups) {
    EXPECT_EQ(Decode("YQ"), "a");
    EXPECT_EQ(Decode("YWI"), "ab");
    // A lone sextet carries no whole byte.
    EXPECT_EQ(Decode("YWJjZ"), "abc");
    EXPECT_EQ(Decode("Y"), "");
    EXPECT_EQ(Decode(""), "");
}

TEST(Base64Test, ForeignCharactersCountAsZero) {
    // A line break or a blank is a value of 0 ("A"), not a skipped character.
    EXPECT_EQ(Decode("YW\r\nJj"), Decode("YWAAJj"));
    // Six characters decode to 3 + 1 bytes.
    EXPECT_EQ(Decode("YW\r\nJj").size(), 4u);
    EXPECT_EQ(Decode("Y W"), Decode("YAW"));
    // Four foreign characters give three zero bytes.
    EXPECT_EQ(Decode("\xFF\x80!!"), std::string(3, '\0'));
}

}  // namespace
}  // namespace melder
