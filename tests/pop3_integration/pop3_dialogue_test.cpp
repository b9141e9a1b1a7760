// Login and status check against the scripted POP3 peer: the dialogue as
// the server sees it, the status texts, the network log, and every way a
// server can misbehave.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/command_ids.h"
#include "pop3/header_pass.h"
#include "pop3/net.h"
#include "pop3/net_lookup.h"
#include "pop3/pop3_check.h"
#include "pop3/pop3_login.h"
#include "pop3_fixture.h"
#include "state/scramble.h"
#include "support/script_server.h"

namespace melder {
namespace {

using test::Later;
using test::Pop3Env;
using test::R;
using test::S;
using test::ScriptServer;
using Lines = std::vector<std::string>;

const std::string kCancelled = "Post\xFC" "berpr\xFC" "fung wurde abgebrochen";  // string 33
const std::string kUserRefused = "Fehler: der Benutzername ist falsch";         // string 35
const std::string kPassRefused = "Fehler: das Kennwort ist falsch";             // string 36
// Wraps a socket error in the login's failure text, for example LoginError("Connection refused
// [WSAECONNREFUSED]") gives "Fehler beim Anmelden an den MailServer (Connection refused
// [WSAECONNREFUSED])"; the tests expect this text when the connection itself fails.
std::string LoginError(const std::string& why) { return "Fehler beim Anmelden an den MailServer (" + why + ")"; }

// Builds the script for a whole successful check: greeting, the reply to user, the reply to pass,
// the given stat line, then the reply to quit. An R sits between the sends so the server waits for
// each client command. A nonzero split sends every reply in pieces of that many bytes.
std::string GoodCheck(const std::string& stat, int split = 0) {
    return "conn\n" + S("+OK POP3 ready", split) + R + S("+OK", split) + R + S("+OK logged in", split) + R +
           S(stat, split) + R + S("+OK bye", split);
}

// Stands in for the credential dialog: it counts how often the check asks for credentials and
// returns a fixed answer. With the default answer 0 it acts as a cancelled prompt, as
// CredentialChoice shows.
class CountingPrompt : public CredentialPrompt {
public:
    int PromptCredentials(Pop3Context&) override {
        ++calls;
        return answer;
    }
    int calls = 0;
    int answer = 0;
};

class Pop3Dialogue : public ::testing::Test {
protected:
    // Puts back the default host lookup, because CancelWhileConnectingLeavesTheStatusText installs
    // a slow one that would otherwise stay for every later test.
    void TearDown() override { SetHostResolver(nullptr); }
    // Must run before a check so that the account's port points at this scripted server and not at
    // the fixture's default 110.
    bool Start(const std::string& script) {
        if (!server.Start(script)) return false;
        env.settings.account.Port = server.port();
        return true;
    }
    ScriptServer server;
    Pop3Env env;
};

TEST_F(Pop3Dialogue, UserPassCheckWithRepliesWholeOrSplitAtEveryByte) {
    // Split 0 sends each reply whole and split 1 sends it one byte at a time. Both must give the
    // same count, command lines and log, so the reader has to join a reply across many reads.
    for (int split : {0, 1}) {
        // A fresh environment and server for each pass, so LinesOf(1) and Log() show only this
        // pass's connection.
        Pop3Env local;
        ScriptServer peer;
        ASSERT_TRUE(peer.Start(GoodCheck("+OK 3 4711", split)));
        local.settings.account.Port = peer.port();
        local.mail.CreateMailRecord();  // without header reading the list empties

        // The result is the message count from the stat reply: "+OK 3 4711" yields 3.
        EXPECT_EQ(Pop3CheckMailbox(local.ctx, 0, 0), 3) << "split " << split;
        EXPECT_EQ(local.state.statusText, "");
        EXPECT_EQ(local.mail.size(), 0u);
        // After a successful check neither the context nor the global session list holds a
        // connection.
        EXPECT_EQ(local.ctx.connection, nullptr);
        EXPECT_EQ(NetSessions(), nullptr);
        EXPECT_EQ(peer.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "quit"}));
        // The log shows the password as asterisks, while LinesOf shows that the server got it in
        // clear.
        EXPECT_EQ(local.Log(), (Lines{"Read  : +OK POP3 ready", "Write : user hans", "Read  : +OK",
                                      "Write : pass ********", "Read  : +OK logged in", "Write : stat",
                                      "Read  : +OK 3 4711", "Write : quit", "Read  : +OK bye"}));
    }
}

TEST_F(Pop3Dialogue, EmptyMailboxClearsTheListAndCountsZero) {
    ASSERT_TRUE(Start(GoodCheck("+OK 0 0")));
    // With header reading on and "+OK 0 0" as the stat reply, the existing record is dropped and
    // the old status text is replaced by an empty one.
    env.settings.action.DialogReadHeader = 1;
    env.mail.CreateMailRecord();
    env.state.statusText = "old";
    // The second argument is the automatic flag. The "Case" struct further down names it this way,
    // and a value of 1 here is a timed check.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 1, 0), 0);
    EXPECT_EQ(env.mail.size(), 0u);
    EXPECT_EQ(env.state.statusText, "");
}

TEST_F(Pop3Dialogue, ApopDigestCoversTheTimestampOnly) {
    // The greeting holds two bracketed parts; the expected digest below is built only from the
    // first one.
    ASSERT_TRUE(Start("conn\n" + S("+OK hello <4711.1> more <text>") + R + S("+OK") + R + S("+OK 1 10") + R +
                      S("+OK")));
    // PassSecurity 1 makes the login send apop instead of user and pass.
    env.settings.account.PassSecurity = 1;
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 1);
    // md5("<4711.1>geheim")
    EXPECT_EQ(server.LinesOf(1), (Lines{"apop hans f382074a8e92613c7c1f0cad12485bdd", "stat", "quit"}));
}

TEST_F(Pop3Dialogue, RefusedApopFallsBackToUserPassOnTheSameConnection) {
    // The server refuses apop with -ERR and then accepts user and pass, so the same connection has
    // to carry both attempts.
    ASSERT_TRUE(Start("conn\n" + S("+OK <1.2@host>") + R + S("-ERR no") + R + S("+OK") + R + S("+OK") + R +
                      S("+OK 2 20") + R + S("+OK")));
    env.settings.account.PassSecurity = 1;
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 2);
    Lines lines = server.LinesOf(1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 10), "apop hans ");
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), (Lines{"user hans", "pass geheim", "stat", "quit"}));
    // One connection proves that the fallback does not reconnect.
    EXPECT_EQ(server.Connections(), 1);
    // A refused APOP is no reason to give APOP up.
    EXPECT_EQ(env.settings.account.PassSecurity, 1);
}

TEST_F(Pop3Dialogue, GreetingWithoutTimestampSwitchesApopOffForGood) {
    ASSERT_TRUE(Start(GoodCheck("+OK 0 0")));
    env.settings.account.PassSecurity = 1;
    // The INI value is set as well, so the test can see the check write "0" back to the file and
    // not only change the setting in memory.
    env.ini.WriteString(kSectionAccount, "PassSecurity", "1");
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 0);
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "quit"}));
    EXPECT_EQ(env.settings.account.PassSecurity, 0);
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassSecurity", ""), "0");
}

TEST_F(Pop3Dialogue, EmptyPasswordMarkerSendsAnEmptyPasswordWithoutPrompting) {
    ASSERT_TRUE(Start(GoodCheck("+OK 0 0")));
    CountingPrompt prompt;
    env.ctx.prompt = &prompt;
    // This marker password makes the check send "pass " with nothing after it and never call the
    // prompt.
    env.settings.account.Pass = "--DBP--";
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 0);
    EXPECT_EQ(prompt.calls, 0);
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass ", "stat", "quit"}));
}

TEST_F(Pop3Dialogue, CredentialChoice) {
    CountingPrompt prompt;
    env.ctx.prompt = &prompt;
    env.settings.account.User = "hans";
    env.settings.account.Pass = "";
    // The earlier count that a timed check returns when it cannot log in.
    env.state.newCount = 5;

    // Nothing known: the prompt is asked; cancelled it leaves "nopass".
    EXPECT_EQ(Pop3Authenticate(env.ctx), 0);
    // No server has been started for the first three calls, so they depend only on the prompt
    // refusing.
    EXPECT_EQ(env.state.statusText, "nopass");
    EXPECT_EQ(prompt.calls, 1);
    // A timed check keeps the previous count, a fresh listing gives 0.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 1, 0), 5);
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 1), 0);
    EXPECT_EQ(prompt.calls, 3);

    // Lifetime credentials come after the stored ones.
    ASSERT_TRUE(Start(GoodCheck("+OK 0 0")));
    env.state.lifetimeUser = "anna";
    env.state.lifetimePass = "pw";
    // The stored password is empty, so the in-memory pair is used and the prompt is not asked;
    // calls stays at 3.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 0);
    EXPECT_EQ(server.LinesOf(1), (Lines{"user anna", "pass pw", "stat", "quit"}));
    EXPECT_EQ(prompt.calls, 3);
}

TEST_F(Pop3Dialogue, LoginDropsAConnectionLeftOpen) {
    // The first connection gets no greeting and stays open; it serves the stale session, and the
    // GoodCheck part that follows serves the check's own connection.
    ASSERT_TRUE(Start("conn\nhold\n" + GoodCheck("+OK 0 0")));
    // Opens a real session and puts it in the context, as if an earlier check had left it open.
    NetSession* stale = NetConnect("127.0.0.1", server.port(), NetDefaultWindow(), WM_NETSOCKET, 5);
    ASSERT_NE(stale, nullptr);
    env.ctx.connection = stale;
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 0);
    // The login has to abort the stale session before it connects. NetIsSession being false shows
    // that the session is gone from the session list.
    EXPECT_FALSE(NetIsSession(stale));
    EXPECT_EQ(NetSessions(), nullptr);
}

TEST_F(Pop3Dialogue, RefusedLoginSaysQuitAndSetsItsText) {
    // Each case gives the script, the expected status text, and the commands the server must
    // receive. Every case ends with quit, even though the login failed.
    struct Case {
        std::string script;
        std::string status;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"conn\n" + S("+OK") + R + S("-ERR unknown user") + R + S("+OK"), kUserRefused, {"user hans", "quit"}},
        {"conn\n" + S("+OK") + R + S("+OK") + R + S("-ERR wrong") + R + S("+OK"), kPassRefused,
         {"user hans", "pass geheim", "quit"}},
        // Only the first character counts.
        {"conn\n" + S("+OK") + R + S(" +OK") + R + S("+OK"), kUserRefused, {"user hans", "quit"}},
    };
    for (const Case& c : cases) {
        Pop3Env local;
        ScriptServer peer;
        ASSERT_TRUE(peer.Start(c.script));
        local.settings.account.Port = peer.port();
        // A refused user or password makes Pop3Login return 0 and drop the connection after it
        // sends quit.
        EXPECT_EQ(Pop3Login(local.ctx, "hans", "geheim"), 0);
        EXPECT_EQ(local.state.statusText, c.status);
        EXPECT_EQ(local.ctx.connection, nullptr);
        EXPECT_EQ(NetSessions(), nullptr);
        EXPECT_EQ(peer.LinesOf(1), c.lines);
    }
}

TEST_F(Pop3Dialogue, RefusedStatStillSaysQuit) {
    ASSERT_TRUE(Start("conn\n" + S("+OK") + R + S("+OK") + R + S("+OK") + R + S("-ERR mailbox locked") + R +
                      S("+OK")));
    // A -ERR reply to stat makes the check return -1 and put the server's reply inside its status
    // text; quit is still sent.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), -1);
    EXPECT_EQ(env.state.statusText, "Fehler: keine Statusmeldung (-ERR mailbox locked)");
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "quit"}));
    EXPECT_EQ(NetSessions(), nullptr);
}

TEST_F(Pop3Dialogue, ServerThatClosesAtOnceIsTriedTwentyTimes) {
    // The script accepts and at once closes twenty connections. The login retries the greeting
    // exactly that many times and then gives up.
    ASSERT_TRUE(Start("conn 20\nclose\n"));
    env.state.statusText = "before";
    EXPECT_EQ(Pop3Login(env.ctx, "hans", "geheim"), 0);
    // The text left after the last attempt is the refused-connection error. It is also logged as a
    // Read line, next to the internal overload note.
    EXPECT_EQ(env.state.statusText, LoginError("Connection refused [WSAECONNREFUSED]"));
    EXPECT_EQ(server.Connections(), 20);
    EXPECT_TRUE(env.Logged("Intern: Server is overloaded"));
    EXPECT_TRUE(env.Logged("Read  : " + env.state.statusText));
    EXPECT_EQ(NetSessions(), nullptr);
}

TEST_F(Pop3Dialogue, ServerThatClosesTwiceIsReachedOnTheThirdAttempt) {
    // Two connections close at once and the third gets the full dialogue, which is why its lines
    // are read with LinesOf(3).
    ASSERT_TRUE(Start("conn 2\nclose\n" + GoodCheck("+OK 4 400")));
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 4);
    EXPECT_EQ(server.Connections(), 3);
    EXPECT_EQ(server.LinesOf(3), (Lines{"user hans", "pass geheim", "stat", "quit"}));
}

TEST_F(Pop3Dialogue, BadServersEndInAFailureText) {
    struct Case {
        const char* what;
        std::string script;
        int result;
        std::string status;
    };
    // Greeting, user and pass all succeed, so each case that appends to this script misbehaves
    // only from stat on.
    const std::string login = "conn\n" + S("+OK") + R + S("+OK") + R + S("+OK") + R;
    // Failures before login is complete give the login's socket error text, and failures after it
    // leave the check's preset cancelled text. The binary case ends as a refused user name because
    // the reply to user does not start with "+".
    const std::vector<Case> cases = {
        {"silent", "conn\nhold\n", -1, LoginError("Connection timed out [WSAETIMEDOUT]")},
        {"junk without line end", "conn\njunk 300\nhold\n", -1, LoginError("Connection timed out [WSAETIMEDOUT]")},
        {"endless greeting", "conn\nflood\n", -1, LoginError("Message too long [WSAEMSGSIZE]")},
        {"binary greeting, junk reply", "conn\nsend \\x00\\xff\\x80junk\\r\\n\nrecv\nsend \\x01\\x02\\r\\n\nrecv\n"
                                        "send +OK\\r\\n\n",
         -1, kUserRefused},
        {"stat reply never ends", login + "send +OK 3\nhold\n", -1, kCancelled},
        {"endless stat reply", login + "flood\n", -1, kCancelled},
        {"reset during stat", login + "reset\n", -1, kCancelled},
        {"closed before quit reply", login + S("+OK 2 2") + "recv\nclose\n", -1, kCancelled},
    };
    for (const Case& c : cases) {
        Pop3Env local;
        ScriptServer peer;
        ASSERT_TRUE(peer.Start(c.script));
        local.settings.account.Port = peer.port();
        // Lowers the network timeout from the fixture's 10 to 1, so the silent and unfinished
        // cases end quickly.
        local.ini.WriteString(kSectionAccount, "NetTimeout", "1");
        EXPECT_EQ(Pop3CheckMailbox(local.ctx, 0, 0), c.result) << c.what;
        EXPECT_EQ(local.state.statusText, c.status) << c.what;
        EXPECT_EQ(local.ctx.connection, nullptr) << c.what;
        EXPECT_EQ(NetSessions(), nullptr) << c.what;
    }
}

// Replaces the host lookup: it blocks for a second, reports success through code 0, and returns
// the loopback address in network byte order. A cancel after 200 ms therefore arrives while the
// name is still being resolved.
uint32_t SlowLoopback(const std::string&, int& code) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    code = 0;
    return htonl(INADDR_LOOPBACK);
}

TEST_F(Pop3Dialogue, CancelWhileConnectingLeavesTheStatusText) {
    // The server would answer, but the slow lookup means no connection exists when the cancel
    // comes. Connections() stays 0.
    ASSERT_TRUE(Start("conn *\n" + S("+OK") + "hold\n"));
    SetHostResolver(&SlowLoopback);
    env.settings.account.Host = "mail.example";
    // The check cycle cancels "the current connection", which is none yet.
    Later(200, [this] { NetCancel(env.ctx.connection); });
    // The check sets the cancelled text first, so a cancel before any connection leaves that text
    // in place and returns -1.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), -1);
    EXPECT_EQ(env.state.statusText, kCancelled);

    // A bare login sets no text beforehand, so the text set here survives the cancel.
    env.state.statusText = "unchanged";
    Later(200, [this] { NetCancel(env.ctx.connection); });
    EXPECT_EQ(Pop3Login(env.ctx, "hans", "geheim"), 0);
    EXPECT_EQ(env.state.statusText, "unchanged");
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(Pop3Dialogue, CancelDuringTheDialogue) {
    // While the greeting is awaited: the login's failure text names it.
    ASSERT_TRUE(Start("conn\nhold\nconn\n" + S("+OK") + R + S("+OK") + R + S("+OK") + R + "hold\n"));
    // Fires during the first connection's wait for a greeting.
    Later(300, [this] { NetCancel(env.ctx.connection); });
    EXPECT_EQ(Pop3Login(env.ctx, "hans", "geheim"), 0);
    EXPECT_EQ(env.state.statusText, LoginError("Software caused connection abort [WSAECONNABORTED]"));

    // While "stat" is answered: the check's preset text stays.
    Later(500, [this] { NetCancel(env.ctx.connection); });
    // The second check starts a new connection and hits the second script part, where the cancel
    // at 500 ms lands while the stat reply is awaited.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), -1);
    EXPECT_EQ(env.state.statusText, kCancelled);
    EXPECT_EQ(NetSessions(), nullptr);
}

TEST_F(Pop3Dialogue, CancelBetweenGreetingAttemptsStopsRetrying) {
    ASSERT_TRUE(Start("conn *\nclose\n"));
    env.state.statusText = "unchanged";
    // Every connection closes at once, so the login keeps retrying. The cancel at 1.5 s stops the
    // retries, leaving at most three connections and the text unchanged.
    Later(1500, [this] { NetCancel(env.ctx.connection); });
    EXPECT_EQ(Pop3Login(env.ctx, "hans", "geheim"), 0);
    EXPECT_EQ(env.state.statusText, "unchanged");
    EXPECT_LE(server.Connections(), 3);
}

// A header pass that plays the mailbox: known UIDLs stay, others are new.
class PlayedHeaderPass : public HeaderPass {
public:
    // Records the count it was given. Unless fail is set, it clears present on every record, marks
    // or creates a record for each mailbox UIDL, and then deletes the unmarked ones.
    int ReadHeaders(Pop3Context& ctx, int count) override {
        seenCount = count;
        // Returns before touching the list, as a header read that failed.
        if (fail) return 0;
        for (MailHeaderRecord* r = ctx.mail.head(); r; r = r->next) r->present = 0;
        for (const std::string& uidl : mailbox) {
            MailHeaderRecord* r = ctx.mail.FindMailRecord(&uidl, kKeyUidl);
            if (!r) {
                r = ctx.mail.CreateMailRecord();
                r->uidl = uidl;
                ctx.mail.KeysChanged(r);
            }
            r->present = 1;
        }
        for (MailHeaderRecord* r = ctx.mail.head(); r;) {
            // next is saved first because RemoveMailRecord takes r out of the list.
            MailHeaderRecord* next = r->next;
            if (!r->present) ctx.mail.RemoveMailRecord(r, 1);
            r = next;
        }
        return 1;
    }
    // Marks new records whose UIDL equals filtered, and stores the number of matches in
    // filteredCount as well as returning it.
    int ApplyFilters(Pop3Context& ctx) override {
        int matched = 0;
        for (MailHeaderRecord* r = ctx.mail.head(); r; r = r->next) {
            if (r->isNew && r->uidl && *r->uidl == filtered) {
                r->filterMatch = 1;
                ++matched;
            }
        }
        ctx.state.filteredCount = matched;
        return matched;
    }
    std::vector<std::string> mailbox;
    std::string filtered;
    bool fail = false;
    int seenCount = 0;
};

class FakeMailer : public MailerWindows {
public:
    // Handle 77 exists only while open is set, and the title search finds it only for the pattern
    // "*Mail*".
    bool WindowExists(unsigned long window) override { return open && window == 77; }
    unsigned long FindWindowByTitle(const std::string& pattern) override {
        ++searches;
        return open && pattern == "*Mail*" ? 77 : 0;
    }
    bool open = false;
    int searches = 0;
};

TEST_F(Pop3Dialogue, HeaderPassNewCountMailProgramAndFilters) {
    struct Case {
        const char* what;
        int automatic;
        bool mailerOpen;
        int filtering;
        int expected;
        int newAfter;  // records with the new flag afterwards
    };
    // Known u1 to u3 plus "gone" meet the mailbox u1 to u4. So "gone" is removed, u4 is new and
    // the list stays at four records. A timed check with the mail program open counts 0 and clears
    // the new flag; a check from the menu still counts 1. A filtered u4 counts 0 but stays new.
    const Case cases[] = {
        {"one new message", 1, false, 0, 1, 1},
        {"mail program open, timed check", 1, true, 0, 0, 0},
        {"mail program open, menu check", 0, true, 0, 1, 1},
        {"filtered", 0, false, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Pop3Env local;
        ScriptServer peer;
        ASSERT_TRUE(peer.Start(GoodCheck("+OK 4 4000")));
        local.settings.account.Port = peer.port();
        local.settings.action.DialogReadHeader = 1;
        local.settings.action.Filtering = c.filtering;
        local.settings.account.MailMute = 1;
        // The pattern that FakeMailer searches for, so that an open mail program is found.
        local.settings.account.MailTitle = "*Mail*";
        PlayedHeaderPass pass;
        pass.mailbox = {"u1", "u2", "u3", "u4"};
        pass.filtered = "u4";
        FakeMailer mailer;
        mailer.open = c.mailerOpen;
        local.ctx.headerPass = &pass;
        local.ctx.mailer = &mailer;
        for (const char* known : {"u1", "u2", "u3", "gone"}) {
            MailHeaderRecord* r = local.mail.CreateMailRecord();
            r->uidl = known;
            r->isNew = 0;
            local.mail.KeysChanged(r);
        }

        EXPECT_EQ(Pop3CheckMailbox(local.ctx, c.automatic, 0), c.expected) << c.what;
        // The header pass receives the message count from the stat reply.
        EXPECT_EQ(pass.seenCount, 4) << c.what;
        EXPECT_EQ(local.mail.size(), 4u) << c.what;
        EXPECT_EQ(CountNewRecords(local.mail), c.newAfter) << c.what;
        EXPECT_EQ(local.state.filteredCount, c.filtering) << c.what;
        EXPECT_EQ(local.state.mailerWindow, c.mailerOpen ? 77u : 0u) << c.what;
        EXPECT_EQ(peer.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "quit"})) << c.what;
    }
}

TEST_F(Pop3Dialogue, FailedHeaderPassStillClosesTheConnection) {
    ASSERT_TRUE(Start(GoodCheck("+OK 2 20")));
    env.settings.action.DialogReadHeader = 1;
    PlayedHeaderPass pass;
    pass.fail = true;
    env.ctx.headerPass = &pass;
    // A failing header pass makes the result -1, yet quit is still sent and no session is left.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), -1);
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass geheim", "stat", "quit"}));
    EXPECT_EQ(NetSessions(), nullptr);
}

class FakeOverview : public OverviewWindow {
public:
    bool OverviewExists() override { return exists; }
    // Clears exists so the test can see that the window was closed.
    void DestroyOverview() override { exists = false; }
    bool exists = true;
};

TEST_F(Pop3Dialogue, FreshListingDropsTheListAndClosesTheOverview) {
    ASSERT_TRUE(Start(GoodCheck("+OK 1 10")));
    FakeOverview overview;
    env.ctx.overview = &overview;
    MailHeaderRecord* r = env.mail.CreateMailRecord();
    // A real file is written so that its deletion can be checked with access.
    r->previewFile = env.dir + "/MLD1234.TMP";
    ASSERT_TRUE(test::WriteBytes(r->previewFile, "preview"));
    const std::string preview = r->previewFile;

    // The fresh-listing flag clears the list first: the overview is closed and the records are
    // dropped together with their preview files, and both steps head the log.
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 1), 1);
    EXPECT_FALSE(overview.exists);
    EXPECT_EQ(env.mail.size(), 0u);
    EXPECT_NE(access(preview.c_str(), F_OK), 0);
    Lines log = env.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Intern: Reseting internal structures");
    EXPECT_EQ(log[1], "Intern: Closing overview window");
}

TEST_F(Pop3Dialogue, KeepingCredentials) {
    // Ask writes PassRemember 0 and keeps nothing.
    KeepCredentials(env.ctx, "anna", "pw", CredentialKeep::Ask);
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassRemember", ""), "0");
    EXPECT_EQ(env.state.lifetimeUser, "");

    // Lifetime writes PassRemember 1 and keeps the pair only in memory, with no Pass key in the
    // INI.
    KeepCredentials(env.ctx, "anna", "pw", CredentialKeep::Lifetime);
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassRemember", ""), "1");
    EXPECT_EQ(env.state.lifetimeUser, "anna");
    EXPECT_EQ(env.state.lifetimePass, "pw");
    EXPECT_FALSE(env.ini.Find(kSectionAccount, "Pass").has_value());

    // Store writes PassRemember 0, puts the user name into the INI and the settings, and stores
    // the password in the INI only in scrambled form.
    KeepCredentials(env.ctx, "bert", "s3cret", CredentialKeep::Store);
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassRemember", ""), "0");
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "User", ""), "bert");
    EXPECT_EQ(env.settings.account.User, "bert");
    EXPECT_EQ(env.settings.account.Pass, "s3cret");
    std::string stored = env.ini.ReadString(kSectionAccount, "Pass", "");
    EXPECT_NE(stored, "s3cret");
    // ScramblePassword with the account key and 0 turns the stored text back into the password.
    EXPECT_EQ(ScramblePassword(stored, env.settings.account.ScrambleKey, 0), "s3cret");
}

}  // namespace
}  // namespace melder
