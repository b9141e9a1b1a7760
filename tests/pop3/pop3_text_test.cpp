/*
 * Tests the plain-text helpers of the POP3 dialogue without any network. An APOP login cuts the
 * timestamp out of the greeting, appends the password, hashes it with Md5 and formats the "apop"
 * command. Replies are judged by their first character, and the STAT count is read as a 16-bit
 * number. The empty-password marker is checked, and so is the masking of the pass command in the
 * log.
 */
#include <gtest/gtest.h>

#include <string>

#include "pop3/pop3_text.h"

namespace melder {
namespace {

// Writes the 16 digest bytes as 32 lowercase hex digits, high nibble first; a byte 0x9f becomes
// "9f".
std::string Hex(const std::array<uint8_t, 16>& digest) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The greeting, password and expected digest are the APOP worked example of RFC 1939. ApopCommand
// writes "apop", the user and the digest in lowercase hex.
TEST(Apop, DigestOfTheRfc1939Example) {
    auto input = ApopDigestInput("+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>", "tanstaaf");
    ASSERT_TRUE(input.has_value());
    EXPECT_EQ(*input, "<1896.697170952@dbc.mtview.ca.us>tanstaaf");
    EXPECT_EQ(ApopCommand("mrose", Md5(*input)), "apop mrose c4c9334bac560ecc979e58001b3e22fb");
}

// The MD5 values of "" and "abc" are the well-known test vectors.
TEST(Apop, Md5OfKnownTexts) {
    EXPECT_EQ(Hex(Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

// The stamp runs from the first "<" to the first ">" after it, so "<a<b>c>" gives "<a<b>". A ">"
// before any "<" is ignored, and without both brackets there is no input. An empty password leaves
// the bare stamp.
TEST(Apop, DigestInputIsTheTimestampAndThePassword) {
    struct Case {
        const char* greeting;
        const char* password;
        const char* input;  // nullptr = no timestamp
    };
    const Case cases[] = {
        {"+OK ready <4711.1> and more text", "geheim", "<4711.1>geheim"},
        {"+OK <4711.1>", "", "<4711.1>"},
        {"+OK <a> <b>", "x", "<a>x"},
        {"+OK <a<b>c>", "x", "<a<b>x"},
        {"+OK no stamp here", "x", nullptr},
        {"+OK only <open", "x", nullptr},
        {"+OK only close>", "x", nullptr},
        // A ">" before the "<" does not close it.
        {"+OK > <4711.1>", "x", "<4711.1>x"},
        {"+OK > <open", "x", nullptr},
        {"", "x", nullptr},
    };
    for (const Case& c : cases) {
        auto input = ApopDigestInput(c.greeting, c.password);
        if (c.input) {
            ASSERT_TRUE(input.has_value()) << c.greeting;
            EXPECT_EQ(*input, c.input) << c.greeting;
        } else {
            EXPECT_FALSE(input.has_value()) << c.greeting;
        }
    }
}

// Only a leading "+" counts as positive, so a leading blank or an empty reply is negative.
TEST(Replies, OnlyTheFirstCharacterCounts) {
    EXPECT_TRUE(IsPositiveReply("+OK"));
    EXPECT_TRUE(IsPositiveReply("+"));
    EXPECT_TRUE(IsPositiveReply("+whatever"));
    EXPECT_FALSE(IsPositiveReply("-ERR"));
    EXPECT_FALSE(IsPositiveReply(" +OK"));
    EXPECT_FALSE(IsPositiveReply(""));
}

// Reading starts at index 4 and skips blanks, and the number wraps as a 16-bit unsigned value:
// 70000 - 65536 gives 4464, and "-1" gives 65535. Non-digits and replies of four characters or
// fewer give 0.
TEST(Replies, StatCountStartsAtTheFifthCharacter) {
    struct Case {
        const char* reply;
        uint16_t count;
    };
    const Case cases[] = {
        {"+OK 3 4711", 3},
        {"+OK 0 0", 0},
        {"+OK 12", 12},
        {"+OK   7 100", 7},        // leading blanks are skipped
        {"+OK x", 0},
        {"+OK", 0},                // too short: nothing to read
        {"+OK ", 0},
        {"+OK 65535 1", 65535},
        {"+OK 65536 1", 0},        // 16-bit
        {"+OK 70000 1", 4464},
        {"+OK -1 0", 65535},
        {"+OK2 5", 5},             // the fifth character, whatever precedes it
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStatCount(c.reply), c.count) << c.reply;
}

// The marker must be exactly "--dbp--", compared without case, with no surrounding blanks.
// WorkingPassword turns the marker into an empty password and returns any other text unchanged.
TEST(Credentials, EmptyPasswordMarker) {
    struct Case {
        const char* password;
        bool marker;
    };
    const Case cases[] = {
        {"--dbp--", true}, {"--DBP--", true}, {"--Dbp--", true},  {"--dbp-- ", false},
        {" --dbp--", false}, {"--dbp-", false}, {"", false},      {"geheim", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEmptyPasswordMarker(c.password), c.marker) << c.password;
        EXPECT_EQ(WorkingPassword(c.password), c.marker ? std::string() : std::string(c.password));
    }
}

// Only the "pass" command, in any case and followed by a space, is logged as "pass" with eight
// stars, whatever the password's length. A trailing CR LF is dropped from every command, and the
// digest in "apop" stays visible.
TEST(Log, PasswordNeverShown) {
    struct Case {
        const char* command;
        const char* logged;
    };
    const Case cases[] = {
        {"pass geheim", "pass ********"},
        {"PASS geheim", "pass ********"},
        {"pass ", "pass ********"},
        {"pass geheim\r\n", "pass ********"},
        {"user hans", "user hans"},
        {"stat\r\n", "stat"},
        {"password", "password"},  // not the pass command
        {"apop hans 0123", "apop hans 0123"},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandForLog(c.command), c.logged) << c.command;
}

}  // namespace
}  // namespace melder
