// End to end with the real program: a start-up check with header reading
// against Dovecot fills the mail list and the history file; the next start
// restores the list from it, so known messages are neither fetched nor new
// again; the filters take matching messages off the new count.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "instance/melder_process.h"
#include "state/history.h"
#include "state/scramble.h"
#include "state/settings.h"
#include "support/dovecot_server.h"

namespace melder {
namespace {

using test::DovecotServer;
using test::MelderEnvironment;

std::string Message(const std::string& from, const std::string& subject, const std::string& id) {
    return "From: " + from + "\nTo: hans@example.org\nSubject: " + subject +
           "\nDate: Tue, 4 Jan 2000 17:03:12 +0100\nMessage-ID: <" + id + "@example.org>\n\nHallo\n";
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class MailboxProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::DovecotAvailable()) GTEST_SKIP() << "dovecot is not installed";
        ::mkdir((env.root() + "/cfg/melder").c_str(), 0700);
        std::string error;
        ASSERT_TRUE(server.Start({{"hans", "geheim",
                                   {Message("\"Max Muster\" <max@example.org>", "Eins", "m1"),
                                    Message("werbung@spam.example (Werbung)", "Angebot", "m2"),
                                    Message("anna@example.org", "Drei", "m3")}}},
                                 &error))
            << error;
        std::string pass = "geheim";
        ScramblePassword(pass, AccountSettings{}.ScrambleKey, 1);
        test::WriteBytes(ini, "[Account]\r\nVersion=122\r\nHost=127.0.0.1\r\nPort=" + std::to_string(server.port()) +
                                 "\r\nUser=hans\r\nPass=" + pass +
                                 "\r\nPassRemember=1\r\nPoll=0\r\n[Action]\r\nShowDialog=0\r\nDialogReadHeader=1\r\n"
                                 "MailPreview=2\r\nFiltering=1\r\nFilterCaseSensitive=0\r\nPlaySound=0\r\n"
                                 "UseScrollLock=0\r\nStartMail=0\r\nCheckOnStartup=1\r\n");
        // The sender text is the comment "(Werbung)" of the From header.
        test::WriteBytes(senderFilter, "nobody\r\n*werbung*\r\n");
    }

    // One run of the program: its start-up check, then the end requested
    // by a second start. Returns the run's network log.
    std::string RunOnce() {
        ::unlink(log.c_str());
        const pid_t pid = env.Start({"-i", ini, "-l", log});
        EXPECT_GT(pid, 0);
        const bool checked = test::WaitUntil(
            [&] { return test::ReadBytes(log).find("Write : quit") != std::string::npos; }, 60000);
        EXPECT_TRUE(checked) << env.Output(pid);
        EXPECT_EQ(env.Run({"-i", ini, "-x"}), 0);
        EXPECT_NE(env.Wait(pid, 30000), -1) << "the program did not end";
        return test::ReadBytes(log);
    }

    MelderEnvironment env;
    DovecotServer server;
    std::string ini = env.root() + "/cfg/melder/melder.ini";
    std::string history = env.root() + "/cfg/melder/melder.his";
    std::string senderFilter = env.root() + "/cfg/melder/melder.abs";
    std::string log = env.File("net.log");
};

TEST_F(MailboxProgram, HistoryCarriesTheListToTheNextStart) {
    const std::string first = RunOnce();
    EXPECT_EQ(Occurrences(first, "Write : top "), 3u);

    MailList list;
    AppState state;
    ASSERT_EQ(LoadHistory(0, history, list, state), 3);
    EXPECT_EQ(state.newCount, 2);       // three new, one of them filtered
    EXPECT_EQ(state.filteredCount, 1);
    ASSERT_NE(list.head(), nullptr);
    EXPECT_EQ(list.head()->sender, "Max Muster");
    EXPECT_EQ(list.head()->next->sender, "Werbung");
    EXPECT_EQ(list.head()->next->filterMatch, 1);
    for (const MailHeaderRecord* r = list.head(); r; r = r->next) {
        EXPECT_EQ(r->isNew, 1);
        struct stat st {};
        EXPECT_EQ(::stat(r->previewFile.c_str(), &st), 0) << r->previewFile;  // previews outlive the run
    }
    list.Clear(0);

    // The second start knows all three: one "uidl" each, no "top".
    ASSERT_TRUE(server.AddMessage("hans", Message("neu@example.org", "Neu", "m4")));
    const std::string second = RunOnce();
    EXPECT_EQ(Occurrences(second, "Write : uidl "), 4u);
    EXPECT_EQ(Occurrences(second, "Write : top "), 1u);
    ASSERT_EQ(LoadHistory(0, history, list, state), 4);
    EXPECT_EQ(state.newCount, 3);
    EXPECT_EQ(state.filteredCount, 1);
}

}  // namespace
}  // namespace melder
