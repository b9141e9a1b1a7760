// The network log: one line per call, fixed tag column, no passwords.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/messages/messages.h"
#include "core_fixture.h"

namespace melder {
namespace {

class NetLogTest : public ::testing::Test {
protected:
    // Each test logs to its own file. TearDown turns logging off so later tests never write into a
    // deleted directory.
    void SetUp() override { ConfigureNetLog(path, true); }
    void TearDown() override { ConfigureNetLog("", false); }

    test::TempDir dir;
    std::string path = dir.File("net.log");
};

TEST_F(NetLogTest, TrailingLineEndsGiveOneLine) {
    const char* texts[] = {"+OK ready\r\n", "+OK ready\n", "+OK ready\r\n\r\n", "+OK ready\n\r", "+OK ready"};
    // Any run of trailing CR and LF is dropped and a single "\n" is added.
    for (const char* text : texts) WriteLogLine('R', text);
    std::string log = test::ReadBytes(path);
    std::regex line(R"(\d\d:\d\d:\d\d Read  : \+OK ready\n)");
    std::string rest = log;
    int lines = 0;
    std::smatch m;
    // match_continuous takes lines only from the front; an empty rest proves there are no extra
    // blank lines.
    while (std::regex_search(rest, m, line, std::regex_constants::match_continuous)) {
        ++lines;
        rest = m.suffix();
    }
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(rest, "");
}

TEST_F(NetLogTest, TagsAreSixCharactersWide) {
    const struct {
        char code;
        const char* tag;
    } cases[] = {{'W', "Write "}, {'R', "Read  "}, {'I', "Intern"}, {'D', "DF\xDC   "}};
    for (const auto& c : cases) WriteLogLine(c.code, "text");
    std::string log = test::ReadBytes(path);
    size_t pos = 0;
    for (const auto& c : cases) {
        size_t end = log.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        std::string one = log.substr(pos, end - pos);
        // 9 is the eight-character time plus a blank, 6 is the tag, and 6 is ": text".
        EXPECT_EQ(one.size(), 9u + 6u + 6u) << one;
        EXPECT_EQ(one.substr(8), std::string(" ") + c.tag + ": text");
        pos = end + 1;
    }
    EXPECT_EQ(pos, log.size());
}

TEST_F(NetLogTest, PasswordsNeverReachTheFile) {
    WriteLogLine('W', "pass geheim");
    // "pass" is matched in any case, and the CRLF is still dropped after masking.
    WriteLogLine('W', "PASS geheim\r\n");
    // The '>' inside the password does not end the masked part; everything up to ", Domain" is
    // replaced.
    WriteLogLine('D', "Dialing - RasEntry <Provider>, User <hans>, Password <ge>h, eim>, Domain <>");
    WriteLogLine('W', "user hans");
    std::string log = test::ReadBytes(path);
    EXPECT_EQ(log.find("geheim"), std::string::npos) << log;
    EXPECT_EQ(log.find("ge>h"), std::string::npos) << log;
    EXPECT_NE(log.find("Write : pass ********\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Write : PASS ********\n"), std::string::npos) << log;
    EXPECT_NE(log.find("User <hans>, Password <********>, Domain <>\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Write : user hans\n"), std::string::npos) << log;
}

TEST(MaskSecret, MasksOnlyTheSecret) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"pass x y", "pass ********"},
        {"Pass secret", "Pass ********"},
        {"password", "password"},  // not the POP3 command
        {"passx", "passx"},
        {"apop hans 0123456789abcdef0123456789abcdef", "apop hans 0123456789abcdef0123456789abcdef"},
        {"Dialing - RasEntry <E>, User <U>, Password <P>, Domain <D>",
         "Dialing - RasEntry <E>, User <U>, Password <********>, Domain <D>"},
        {"Password <no end", "Password <********"},
        {"Modem already connected", "Modem already connected"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskSecret(c.in), c.out) << c.in;
}

TEST_F(NetLogTest, LongTextIsCutAt1023) {
    WriteLogLine('R', std::string(5000, 'y'));
    std::string log = test::ReadBytes(path);
    // 9 for the time and blank, 8 for "Read  : ", 1023 for the cut text, and 1 for the newline.
    EXPECT_EQ(log.size(), 9u + 8u + 1023u + 1u);
}

TEST_F(NetLogTest, NothingIsWrittenWhileLoggingIsOff) {
    ConfigureNetLog(path, false);
    EXPECT_FALSE(NetLogEnabled());
    WriteLogLine('I', "quiet");
    struct stat st;
    // While logging is off, the file is not even created.
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

TEST_F(NetLogTest, AnUnwritableFileLosesTheLineAndLoggingStaysOn) {
    std::string blocked = dir.File("no-such-dir/net.log");
    // The directory is missing, so each write fails.
    ConfigureNetLog(blocked, true);
    WriteLogLine('I', "lost");
    // A failed write drops the line without turning logging off.
    EXPECT_TRUE(NetLogEnabled());
    ConfigureNetLog(path, true);
    WriteLogLine('I', "kept");
    std::string log = test::ReadBytes(path);
    EXPECT_EQ(log.find("lost"), std::string::npos);
    EXPECT_NE(log.find("Intern: kept\n"), std::string::npos);
}

TEST_F(NetLogTest, AppendsToWhatIsThere) {
    test::WriteBytes(path, "Network Protocol for Melder V1.22\n\n");
    // Lines are appended after the existing header, in call order.
    WriteLogLine('I', "first event");
    WriteLogLine('I', "second event");
    std::string log = test::ReadBytes(path);
    EXPECT_EQ(log.rfind("Network Protocol for Melder V1.22\n\n", 0), 0u);
    size_t first = log.find("Intern: first event\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_GT(log.find("Intern: second event\n"), first);
}

}  // namespace
}  // namespace melder
