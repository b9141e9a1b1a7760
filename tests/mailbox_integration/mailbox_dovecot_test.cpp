// The header pass against a real Dovecot: the mail list it builds, the
// preview files, a restart through the history file, messages that go,
// filters, and a "top" reply larger than the header buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pop3/pop3_check.h"
#include "pop3/pop3_headers.h"
#include "pop3_integration/pop3_fixture.h"
#include "state/history.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/dovecot_server.h"

namespace melder {
namespace {

namespace fs = std::filesystem;
using test::DovecotServer;
using test::Pop3Env;

// Messages as a Maildir holds them (LF line ends).
std::string Mail(const std::string& headers, const std::string& body) { return headers + "\n" + body; }

// The first test message, with an encoded subject, a display name, a full Date with seconds and
// zone, and a body line starting with a dot that POP3 must stuff and the preview must unstuff.
const std::string kFirst = Mail(
    "From: \"Max Muster\" <max@example.org>\nTo: hans@example.org\n"
    "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\nDate: Tue, 4 Jan 2000 17:03:12 +0100\n"
    "Message-ID: <m1@example.org>\n",
    "Zeile 1\nZeile 2\n.punkt\nZeile 4\n");

// A message of exactly 2000000 octets as the server counts them (CR LF).
std::string TwoMillionOctets() {
    // The byte count is kept as the server counts it, one extra CR for each LF.
    std::string text =
        "From: anna@example.org (Anna)\nSubject: Zwei\nDate: 4 Jan 00 09:05\nMessage-ID: <m2@example.org>\n\n";
    // Starts at the header's length plus one octet for every LF it contains.
    size_t octets = text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::string line = std::string(98, 'x') + "\n";  // 100 octets with its CR
    // Stops while 2 to 101 octets remain, so that the final line below has a length of zero or
    // more.
    while (octets + 102 <= 2000000) {  // leaves room for a last line
        text += line;
        octets += 100;
    }
    // The last line's length plus its LF and CR fill the rest exactly; with 60 octets remaining,
    // for example, it holds 58 'y's.
    text += std::string(2000000 - octets - 2, 'y') + "\n";
    return text;
}

// A message with no Date header and a small body, used to check the missing date and the plain
// byte size text.
const std::string kThird = Mail("From: carl@example.org\nSubject: Drei\nMessage-ID: <m3@example.org>\n", "Hallo\n");

// Counts the log lines that begin with prefix; rfind(prefix, 0) == 0 tests only the start of the
// line.
int CountLogged(const Pop3Env& env, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : env.Log()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Record pointers in list order, used to compare the list before and after a later check.
std::vector<MailHeaderRecord*> Records(const MailList& list) {
    std::vector<MailHeaderRecord*> out;
    for (MailHeaderRecord* r = list.head(); r; r = r->next) out.push_back(r);
    return out;
}

// Runs Pop3CheckMailbox against a Dovecot server started per test, with header reading and
// previews switched on, and skips the test when Dovecot is not installed.
class MailboxDovecot : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips the test instead of failing it on machines without the server.
        if (!test::DovecotAvailable()) GTEST_SKIP() << "dovecot is not installed";
        // Header reading is switched on, and previews are asked for with the value 3; the first
        // test's preview holds three body lines.
        env.settings.action.DialogReadHeader = 1;
        env.settings.action.MailPreview = 3;
        // The check reaches the header pass through the context, so the list and previews are
        // built by this pass object.
        env.ctx.headerPass = &pass;
        // Both filter files live in the test's own directory, so the filter test can write them
        // without touching anything else.
        env.instance.senderFilterPath = env.dir + "/melder.abs";
        env.instance.subjectFilterPath = env.dir + "/melder.thm";
    }
    // Starts the server with one user holding the given messages in order, and points the account
    // at the server's port.
    bool Start(const std::vector<std::string>& messages) {
        std::string error;
        const bool ok = server.Start({{"hans", "geheim", messages}}, &error);
        EXPECT_TRUE(ok) << error;
        env.settings.account.Port = server.port();
        return ok;
    }
    // Returns the number of new messages that the check reports.
    int Check() { return Pop3CheckMailbox(env.ctx, 0, 0); }

    DovecotServer server;
    Pop3Env env;
    MailHeaderPass pass;
};

// The first check builds three records and writes their previews; the second check must recognise
// all of them and leave the list and the top count unchanged.
TEST_F(MailboxDovecot, FirstCheckFillsTheListAndTheNextFetchesNothingAgain) {
    ASSERT_TRUE(Start({kFirst, TwoMillionOctets(), kThird}));
    ASSERT_EQ(Check(), 3) << env.state.statusText;
    // The check records in the ini file that the server supports UIDL.
    EXPECT_EQ(env.ini.ReadInt(kSectionAccount, "UIDLSupport", -1), 1);

    // The sender shows only the display name, the subject is decoded, and the date is rewritten in
    // the day.month.year form with two blanks between date and time.
    const auto records = Records(env.mail);
    ASSERT_EQ(records.size(), 3u);
    const MailHeaderRecord& a = *records[0];
    EXPECT_EQ(a.sender, "Max Muster");
    EXPECT_EQ(a.subject, "Gr\xFC\xDF" "e");
    EXPECT_EQ(a.date, "04.01.2000   17:03");
    // The expected key is built from the day number (10960 days after 1 Jan 1970), the hour and
    // the minute, as the expression shows; the seconds and the +0100 offset do not enter it.
    EXPECT_EQ(a.dateSortKey, (10960 * 60 + 17) * 60 + 3);  // 4 Jan 2000 is day 10960
    EXPECT_EQ(a.messageId, "<m1@example.org>");
    ASSERT_TRUE(a.uidl.has_value());
    EXPECT_FALSE(a.uidl->empty());
    const MailHeaderRecord& b = *records[1];
    EXPECT_EQ(b.sender, "Anna");
    EXPECT_EQ(b.date, "04.01.2000   09:05");
    EXPECT_EQ(b.sizeBytes, 2000000);
    // 2000000 / 1048576 is about 1.907, shown with two decimals and a comma as "1,91 MB".
    EXPECT_EQ(b.sizeText, "1,91 MB");
    // Without a Date header, date stays unset, and the size text is the plain byte count followed
    // by " B".
    EXPECT_FALSE(records[2]->date.has_value());  // no Date header
    EXPECT_EQ(records[2]->sizeText, std::to_string(records[2]->sizeBytes) + " B");
    for (const MailHeaderRecord* r : records) EXPECT_EQ(r->isNew, 1);

    // The preview: header block as received, empty line, three body lines
    // with the stuffed dot removed.
    const fs::path preview(a.previewFile);
    // Preview files are written in the test's directory with the "MLD" prefix, the same form that
    // MailList's delete guard allows.
    EXPECT_EQ(preview.parent_path(), fs::path(env.dir));
    EXPECT_EQ(preview.filename().string().rfind("MLD", 0), 0u);
    const std::string text = test::ReadBytes(a.previewFile);
    EXPECT_EQ(text.rfind("+OK", 0), 0u);
    EXPECT_NE(text.find("\r\nSubject: =?ISO-8859-1?Q?Gr=FC=DFe?=\r\n"), std::string::npos);
    // After the header block and its empty line come exactly three body lines; the fourth is not
    // included, and the stuffed dot is back to a single one.
    const std::string tail = "\r\n\r\nZeile 1\r\nZeile 2\r\n.punkt\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // Known messages cost one "uidl" each and nothing more.
    const int topsBefore = CountLogged(env, "Write : top ");
    // One "top" was sent per message in the first check.
    EXPECT_EQ(topsBefore, 3);
    EXPECT_EQ(Check(), 3);
    // The second check keeps the same record objects, in the same order.
    EXPECT_EQ(Records(env.mail), records);
    EXPECT_EQ(CountLogged(env, "Write : top "), topsBefore);
    // Across both checks there are three "list" commands in all, so the second check sends none
    // for the messages it already knows.
    EXPECT_EQ(CountLogged(env, "Write : list "), 3);
}

// Saves the list to the history file, clears it, loads it back into a fresh state, and checks that
// a later check treats the loaded records as known.
TEST_F(MailboxDovecot, RestartRestoresTheListFromTheHistoryFile) {
    ASSERT_TRUE(Start({kFirst, kThird}));
    ASSERT_EQ(Check(), 2);
    env.mail.head()->isNew = 0;  // the user has turned to the mail program
    const std::string keptPreview = env.mail.head()->previewFile;
    const std::string history = env.dir + "/melder.his";
    env.state.newCount = 2;  // what the check cycle keeps
    // SaveHistory writes both the records and the state's newCount, which LoadHistory is expected
    // to give back.
    ASSERT_TRUE(SaveHistory(history, env.mail, env.state));

    // Program end frees the list but keeps the previews; the next start
    // loads it again.
    env.mail.Clear(0);
    // Clear(0) leaves the preview on disk, so the record loaded back can point to it again.
    ASSERT_TRUE(fs::exists(keptPreview));
    AppState fresh;
    // LoadHistory returns the number of records it restored.
    ASSERT_EQ(LoadHistory(0, history, env.mail, fresh), 2);
    EXPECT_EQ(fresh.newCount, 2);

    const int tops = CountLogged(env, "Write : top ");
    // The message marked not new before saving stays not new after loading, and no "top" is needed
    // for either known message.
    EXPECT_EQ(Check(), 1);  // the seen message is not new again
    EXPECT_EQ(CountLogged(env, "Write : top "), tops);

    // A message added while the check loop is idle must be fetched with exactly one more "top".
    ASSERT_TRUE(server.AddMessage("hans", Mail("From: neu@example.org\nSubject: Neu\n", "x\n")));
    EXPECT_EQ(Check(), 2);
    EXPECT_EQ(CountLogged(env, "Write : top "), tops + 1);
    ASSERT_EQ(env.mail.size(), 3u);
    // The restored record keeps its place at the head and its old preview file.
    EXPECT_EQ(env.mail.head()->previewFile, keptPreview);
}

// When a message is gone from the server, the next check drops its record and deletes its preview,
// and keeps the other record and its preview.
TEST_F(MailboxDovecot, RecordsOfMessagesGoneFromTheServerAreDroppedWithTheirPreviews) {
    ASSERT_TRUE(Start({kFirst, kThird}));
    ASSERT_EQ(Check(), 2);
    const auto records = Records(env.mail);
    const std::string gonePreview = records[0]->previewFile;
    ASSERT_TRUE(fs::exists(gonePreview));

    // Take the first message out of the Maildir behind the server's back.
    bool removed = false;
    // Dovecot may keep the message in either new or cur, so both are searched for the file holding
    // its Message-ID.
    for (const char* sub : {"/new", "/cur"}) {
        for (const auto& e : fs::directory_iterator(server.dir() + "/mail/hans/Maildir" + sub)) {
            if (test::ReadBytes(e.path()).find("<m1@example.org>") != std::string::npos)
                removed = fs::remove(e.path());
        }
    }
    ASSERT_TRUE(removed);
    // Only the remaining message is counted as new.
    EXPECT_EQ(Check(), 1);
    ASSERT_EQ(env.mail.size(), 1u);
    // The surviving record is the same object as before, not a fresh copy.
    EXPECT_EQ(env.mail.head(), records[1]);
    // The dropped record's preview is deleted along with it.
    EXPECT_FALSE(fs::exists(gonePreview));
    EXPECT_TRUE(fs::exists(records[1]->previewFile));
}

// With filtering on and case ignored, a sender pattern matches "Anna" and a subject pattern
// matches "Drei"; those two records are marked and counted as filtered rather than new.
TEST_F(MailboxDovecot, FiltersTakeMatchingMessagesOffTheNewCount) {
    ASSERT_TRUE(Start({kFirst, TwoMillionOctets(), kThird}));
    env.settings.action.Filtering = 1;
    env.settings.action.FilterCaseSensitive = 0;
    // Filter files hold one pattern per CR LF line; "nobody" matches no sender here, and the
    // subject file has a single pattern with no line end.
    std::ofstream(env.instance.senderFilterPath, std::ios::binary) << "nobody\r\n*ANNA*\r\n";
    std::ofstream(env.instance.subjectFilterPath, std::ios::binary) << "*drei";
    // 3 messages - 2 filtered = 1 new.
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(env.state.filteredCount, 2);
    const auto records = Records(env.mail);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->filterMatch, 0);
    EXPECT_EQ(records[1]->filterMatch, 1);
    EXPECT_EQ(records[2]->filterMatch, 1);
}

// The first message's header is over 32000 bytes, while the buffer is limited to 2048. The check
// must log the overflow, skip the rest of that reply and still read the following replies
// correctly.
TEST_F(MailboxDovecot, AnOverlongTopReplyIsCutAndTheDialogueGoesOn) {
    std::string headers = "From: Erika <erika@example.org>\nSubject: Lang\nMessage-ID: <long@example.org>\n";
    // 400 filler lines of roughly 95 octets each put the header far above the buffer size set
    // below.
    for (int i = 0; i < 400; ++i) headers += "X-Filler-" + std::to_string(i) + ": " + std::string(80, 'f') + "\n";
    ASSERT_TRUE(Start({Mail(headers, "body\n"), kThird}));
    // The buffer limit is read from the ini file, so it is written before the check starts.
    env.ini.WriteInt(kSectionAccount, "MaxBufferSize", 2048);
    // With previews off, no preview files may be left in the directory, which the last loop
    // checks.
    env.settings.action.MailPreview = 0;

    ASSERT_EQ(Check(), 2) << env.state.statusText;
    EXPECT_TRUE(env.Logged("Intern: Buffer overflow. Ignoring overflow."));
    // Without previews, "top" asks for one body line per message.
    EXPECT_EQ(CountLogged(env, "Write : top 1 1"), 1);  // one body line without previews
    const auto records = Records(env.mail);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->sender, "Erika");
    EXPECT_EQ(records[0]->subject, "Lang");
    // A size above 32000 shows that the "list" reply after the drained "top" was parsed as the
    // answer to "list".
    EXPECT_GT(records[0]->sizeBytes, 32000);  // "list" after the drain was understood
    EXPECT_EQ(records[1]->subject, "Drei");
    for (const MailHeaderRecord* r : records) EXPECT_TRUE(r->previewFile.empty());
    // No file in the directory may have the preview prefix.
    for (const auto& e : fs::directory_iterator(env.dir))
        EXPECT_NE(e.path().filename().string().rfind("MLD", 0), 0u) << e.path();
}

}  // namespace
}  // namespace melder
