// The header pass against the scripted peer, for server behaviour that no
// real server shows on demand: "uidl" refused, UIDLs that change, "top"
// and "list" refused, replies that arrive in small pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pop3/pop3_check.h"
#include "pop3/pop3_headers.h"
#include "pop3_integration/pop3_fixture.h"
#include "support/script_server.h"

namespace melder {
namespace {

using test::Pop3Env;
using test::R;
using test::S;
using test::ScriptServer;
using Lines = std::vector<std::string>;

// Builds the script for one connection: it opens with "conn", then holds the greeting, the replies
// to the user and pass steps, and finally the stat reply given by the caller, such as "+OK 2 400"
// for two messages.
std::string Login(const std::string& stat) {
    return "conn\n" + S("+OK POP3 ready") + R + S("+OK") + R + S("+OK logged in") + R + S(stat);
}
// The closing reply that every scripted check ends with, answering the client's "quit".
const std::string kQuit = R + S("+OK bye");

// A "top" reply with the given Message-ID; the terminating line is "."
std::string Top(const std::string& messageId, const std::string& subject, int split = 0) {
    // The CR LF pairs are written escaped as "\\r\\n", so the whole reply stays on one script
    // line; the piece test shows the client then sees real CR LF. A split of 0 is the default, and
    // the piece test passes 2 or 3 here to cut the reply.
    return R + S("+OK\\r\\nFrom: a@example.org\\r\\nSubject: " + subject + "\\r\\nMessage-ID: " + messageId +
                     "\\r\\n\\r\\nbody\\r\\n.",
                 split);
}

// Each test gets a fresh scripted server, environment and header pass. SetUp turns on header
// reading and hangs the pass on the context, which is what makes Pop3CheckMailbox issue "top" and
// fill records.
class MailboxScript : public ::testing::Test {
protected:
    void SetUp() override {
        env.settings.action.DialogReadHeader = 1;
        env.ctx.headerPass = &pass;
    }
    // Must run before Check. It points the account at the port the script server listens on, and
    // leaves the port untouched if the server fails to start.
    bool Start(const std::string& script) {
        if (!server.Start(script)) return false;
        env.settings.account.Port = server.port();
        return true;
    }
    // Returns the stat count on success (2, 3) and -1 when the pass fails.
    int Check() { return Pop3CheckMailbox(env.ctx, 0, 0); }

    ScriptServer server;
    Pop3Env env;
    MailHeaderPass pass;
};

// After the first check refuses "uidl", the client falls back to Message-ID matching. It stores
// UIDLSupport=2 both in the settings and in the ini, so the second check never asks "uidl" again.
TEST_F(MailboxScript, RefusedUidlSwitchesToMessageIdMatchingForGood) {
    const std::string first = Login("+OK 2 400") + R + S("-ERR unknown command") + Top("<a@x>", "Eins") + R +
                              S("+OK 1 200") + Top("<b@x>", "Zwei") + R + S("+OK 2 200") + kQuit;
    // The next check asks no "uidl" and, both messages being known by
    // their Message-ID, no "list" either; the third one is new.
    const std::string second = Login("+OK 3 600") + Top("<a@x>", "Eins") + Top("<b@x>", "Zwei") +
                               Top("<c@x>", "Drei") + R + S("+OK 3 4711") + kQuit;
    ASSERT_TRUE(Start(first + second));

    ASSERT_EQ(Check(), 2) << env.state.statusText;
    EXPECT_EQ(env.settings.account.UIDLSupport, 2);
    EXPECT_EQ(env.ini.ReadInt(kSectionAccount, "UIDLSupport", -1), 2);
    EXPECT_TRUE(env.Logged("Intern: Error while reading"));
    MailHeaderRecord* a = env.mail.head();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->uidl.has_value());
    EXPECT_EQ(a->messageId, "<a@x>");

    ASSERT_EQ(Check(), 3) << env.state.statusText;
    // The record for the known message is the same object after the second check, so known records
    // are kept, not rebuilt.
    EXPECT_EQ(env.mail.head(), a);
    ASSERT_EQ(env.mail.size(), 3u);
    // The new third message is 4711 bytes, shown in whole kilobytes: 4711 / 1024 gives "4 KB".
    EXPECT_EQ(env.mail.head()->next->next->sizeText, "4 KB");
    // On the first connection "uidl" is tried once only. Each message then gets "top" followed by
    // "list".
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "uidl 1", "top 1 1", "list 1",
                                        "top 2 1", "list 2", "quit"}));
    // On the second connection the two known messages get only "top"; "list" is asked only for the
    // new third one.
    EXPECT_EQ(server.LinesOf(2), (Lines{"user hans", "pass geheim", "stat", "top 1 1", "top 2 1", "top 3 1",
                                        "list 3", "quit"}));
}

// Both checks show the same Message-ID, but the UIDL changes from AAA to BBB. The old record goes
// and a new one with the new UIDL takes its place.
TEST_F(MailboxScript, AMessageWhoseUidlChangedIsNewAndTheOldRecordGoes) {
    const std::string first = Login("+OK 1 200") + R + S("+OK 1 AAA") + Top("<a@x>", "Eins") + R +
                              S("+OK 1 200") + kQuit;
    const std::string second = Login("+OK 1 200") + R + S("+OK 1 BBB") + Top("<a@x>", "Eins") + R +
                               S("+OK 1 200") + kQuit;
    ASSERT_TRUE(Start(first + second));
    ASSERT_EQ(Check(), 1);
    MailHeaderRecord* old = env.mail.head();
    // Cleared by hand so that isNew == 1 afterwards can only come from the new record.
    old->isNew = 0;
    ASSERT_EQ(Check(), 1);
    ASSERT_EQ(env.mail.size(), 1u);
    EXPECT_EQ(env.mail.head()->uidl, "BBB");
    EXPECT_EQ(env.mail.head()->isNew, 1);
}

// The UIDL is the text after the message number. Blanks and tabs before it are skipped but
// trailing blanks are kept, a missing UIDL gives "", and 200 characters are cut to kUidlKeyMax.
TEST_F(MailboxScript, UidlTextIsWhatFollowsTheNumber) {
    struct Case {
        std::string reply;
        std::string uidl;
    } cases[] = {
        {"+OK 1 abc", "abc"},
        {"+OK 12 \t x y ", "x y "},
        {"+OK 1", ""},
        {"+OK 1 " + std::string(200, 'u'), std::string(kUidlKeyMax, 'u')},
    };
    for (const auto& c : cases) EXPECT_EQ(UidlFromReply(c.reply), c.uidl) << c.reply;
}

// "list" is refused for message 1 and answered with size -1 for message 2. Both records end up as
// "---" with 0 bytes, and the check still counts 2.
TEST_F(MailboxScript, RefusedListGivesNoSizeAndThePassGoesOn) {
    ASSERT_TRUE(Start(Login("+OK 2 400") + R + S("+OK 1 u1") + Top("<a@x>", "Eins") + R + S("-ERR no") + R +
                      S("+OK 2 u2") + Top("<b@x>", "Zwei") + R + S("+OK 2 -1") + kQuit));
    ASSERT_EQ(Check(), 2);
    for (MailHeaderRecord* r = env.mail.head(); r; r = r->next) {
        EXPECT_EQ(r->sizeText, "---");
        EXPECT_EQ(r->sizeBytes, 0);
    }
}

TEST_F(MailboxScript, RefusedTopFailsThePassButTheDialogueEndsProperly) {
    // Waiting for the end of a multi-line reply after "-ERR" would run
    // into the time limit and lose the connection; "quit" proves it did not.
    ASSERT_TRUE(Start(Login("+OK 1 200") + R + S("+OK 1 u1") + R + S("-ERR no such message") + kQuit));
    // A refused "top" makes the check fail, and no record from the pass is kept.
    EXPECT_EQ(Check(), -1);
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "uidl 1", "top 1 1", "quit"}));
    EXPECT_EQ(env.mail.size(), 0u);
}

// Each split value uses its own environment, server and pass, so the fixture's members stay unused
// here.
TEST_F(MailboxScript, TopRepliesArrivingInSmallPiecesAreReadWhole) {
    // Pieces of 2 and 3 bytes split the final "\r\n.\r\n" in every way.
    for (int split : {2, 3}) {
        Pop3Env local;
        ScriptServer peer;
        MailHeaderPass localPass;
        local.settings.action.DialogReadHeader = 1;
        // With MailPreview set to 2, the record gets a preview file, which is read back below.
        local.settings.action.MailPreview = 2;
        local.ctx.headerPass = &localPass;
        ASSERT_TRUE(peer.Start(Login("+OK 1 200") + R + S("+OK 1 u1") + Top("<a@x>", "Geteilt", split) + R +
                               S("+OK 1 321") + kQuit));
        local.settings.account.Port = peer.port();
        ASSERT_EQ(Pop3CheckMailbox(local.ctx, 0, 0), 1) << "split " << split;
        ASSERT_EQ(local.mail.size(), 1u);
        EXPECT_EQ(local.mail.head()->subject, "Geteilt");
        // Sizes under a kilobyte are shown in bytes: 321 gives "321 B".
        EXPECT_EQ(local.mail.head()->sizeText, "321 B");
        // The preview holds the reply as it arrived, "+OK" line included. It ends before the
        // terminating "." line, so the expected bytes stop at "body\r\n".
        EXPECT_EQ(test::ReadBytes(local.mail.head()->previewFile),
                  "+OK\r\nFrom: a@example.org\r\nSubject: Geteilt\r\nMessage-ID: <a@x>\r\n\r\nbody\r\n");
    }
}

// The second check stops after the "uidl" of message 1. Only the record for that message survives,
// and the record for message 2, which the pass never reached, is removed.
TEST_F(MailboxScript, AFailedPassDropsTheRecordsItDidNotReach) {
    const std::string first = Login("+OK 2 400") + R + S("+OK 1 u1") + Top("<a@x>", "Eins") + R + S("+OK 1 1") +
                              R + S("+OK 2 u2") + Top("<b@x>", "Zwei") + R + S("+OK 2 2") + kQuit;
    // The server goes away after the first "uidl".
    const std::string second = Login("+OK 2 400") + R + S("+OK 1 u1") + "close\n";
    ASSERT_TRUE(Start(first + second));
    ASSERT_EQ(Check(), 2);
    MailHeaderRecord* kept = env.mail.head();
    EXPECT_EQ(Check(), -1);
    ASSERT_EQ(env.mail.size(), 1u);
    EXPECT_EQ(env.mail.head(), kept);
}

}  // namespace
}  // namespace melder
