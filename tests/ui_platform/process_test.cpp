/*
 * Checks that command lines are split into words by shell-like quoting rules and that SpawnProgram
 * starts the resulting program directly, reporting failures as errno values. The cases cover
 * quotes, backslashes, shell metacharacters, missing programs, lines that cannot be used and a
 * real child that must be reaped.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace melder {
namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeTheShell) {
    const auto words = SplitCommandLine(GetParam().line);
    ASSERT_TRUE(words.has_value()) << GetParam().line;
    EXPECT_EQ(*words, GetParam().words);
}

// Single quotes keep everything as written. Inside double quotes a backslash escapes only a quote
// or a backslash, so \n stays as two characters. An unquoted backslash joins the next character to
// the word, empty quotes still make a word, and ;, |, $( ) and backticks pass through as plain
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(SplitCase{"xterm", {"xterm"}},
                    SplitCase{"  xterm  -T   Post \t", {"xterm", "-T", "Post"}},
                    SplitCase{"xterm -T \"Posteingang - Mutt\"", {"xterm", "-T", "Posteingang - Mutt"}},
                    SplitCase{"a 'b \"c\" $HOME' d", {"a", "b \"c\" $HOME", "d"}},
                    SplitCase{"a \"x\\\"y\\\\z\\n\"", {"a", "x\"y\\z\\n"}},
                    SplitCase{"a\\ b c", {"a b", "c"}},
                    SplitCase{"a''b \"\"", {"ab", ""}},
                    SplitCase{"say ';' '|' '$(rm -rf x)' `id`", {"say", ";", "|", "$(rm -rf x)", "`id`"}},
                    SplitCase{"", {}}));

TEST(SplitCommandLine, RejectsOpenQuotesAndTrailingBackslash) {
    // An unclosed quote or a backslash with nothing after it gives no result, not a partial split.
    for (const char* line : {"a 'b", "a \"b", "a \\", "\"a\\\""}) EXPECT_FALSE(SplitCommandLine(line)) << line;
}

TEST(SpawnProgram, ReportsTheSystemErrorOfAProgramThatCannotStart) {
    // It starts nonzero, so the test sees SpawnProgram reset it to 0 on failure.
    long pid = 1;
    EXPECT_EQ(SpawnProgram("/nonexistent/mailer --x", &pid), ENOENT);
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(SpawnProgram("melder-no-such-program-in-path", &pid), ENOENT);
    // A line that cannot be split, or that yields no words, gives EINVAL rather than ENOENT.
    EXPECT_EQ(SpawnProgram("'unterminated", &pid), EINVAL);
    EXPECT_EQ(SpawnProgram("   ", &pid), EINVAL);
}

TEST(SpawnProgram, PassesWordsWithoutAShellAndReapsTheChild) {
    const test::TempDir dir;
    const std::string marker = dir.File("a;b $x");
    long pid = 0;
    // touch receives the name with ';', ' ' and '$' as one literal word.
    ASSERT_EQ(SpawnProgram("touch '" + marker + "'", &pid), 0);
    EXPECT_GT(pid, 0);
    // It polls for about 10 seconds at most (5000 x 2 ms).
    for (int i = 0; i < 5000 && ProcessAlive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(ProcessAlive(pid)) << "ended and reaped, not left as a zombie";
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace melder
