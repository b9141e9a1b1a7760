// Login and status check against a real Dovecot on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pop3/net.h"
#include "pop3/pop3_check.h"
#include "pop3/pop3_login.h"
#include "pop3_fixture.h"
#include "support/dovecot_server.h"

namespace melder {
namespace {

using test::DovecotServer;
using test::Pop3Env;

std::string Message(int i) {
    return "From: Sender " + std::to_string(i) + " <s" + std::to_string(i) +
           "@example.org>\nTo: hans@example.org\nSubject: Nachricht " + std::to_string(i) +
           "\nDate: Tue, 4 Jan 2000 17:03:12 +0100\nMessage-ID: <m" + std::to_string(i) +
           "@example.org>\n\nText " + std::to_string(i) + "\n";
}

class Dovecot : public ::testing::Test {
protected:
    // APOP must be set before the server starts. Two mailboxes are set up: "hans" with two
    // messages and "leer" with none. The port is written even when the start fails, and the caller
    // then stops on the false result.
    bool Start(bool apop = true) {
        std::string error;
        server.SetApop(apop);
        bool ok = server.Start({{"hans", "geheim", {Message(1), Message(2)}}, {"leer", "nix", {}}}, &error);
        EXPECT_TRUE(ok) << error;
        env.settings.account.Port = server.port();
        return ok;
    }
    DovecotServer server;
    Pop3Env env;
};

// With PassSecurity 0 the login uses user and pass. A successful check leaves statusText empty,
// and the password never reaches the log.
TEST_F(Dovecot, UserPassLoginAndStatCounts) {
    ASSERT_TRUE(Start());
    env.settings.account.PassSecurity = 0;
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 2);
    EXPECT_EQ(env.state.statusText, "");
    EXPECT_TRUE(env.Logged("Write : pass ********"));
    EXPECT_TRUE(env.Logged("Write : quit"));

    // Switching the account to the empty mailbox gives 0. A later delivery is counted as 1, and no
    // session stays open afterwards.
    env.settings.account.User = "leer";
    env.settings.account.Pass = "nix";
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 0);

    // A message delivered meanwhile is counted by the next check.
    ASSERT_TRUE(server.AddMessage("leer", Message(3)));
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 1);
    EXPECT_EQ(NetSessions(), nullptr);
}

// Pop3Login returns 1 and leaves the connection open in the context, so the test closes it itself.
// A successful APOP keeps PassSecurity at 1, and no "user" line is ever written.
TEST_F(Dovecot, ApopLogin) {
    ASSERT_TRUE(Start(true));
    env.settings.account.PassSecurity = 1;
    EXPECT_EQ(Pop3Login(env.ctx, "hans", "geheim"), 1);
    ASSERT_NE(env.ctx.connection, nullptr);
    NetClose(env.ctx.connection);
    env.ctx.connection = nullptr;
    EXPECT_EQ(env.settings.account.PassSecurity, 1);
    bool apop = false, user = false;
    for (const std::string& line : env.Log()) {
        apop = apop || line.rfind("Write : apop hans ", 0) == 0;
        user = user || line.rfind("Write : user", 0) == 0;
    }
    EXPECT_TRUE(apop);
    EXPECT_FALSE(user);
}

TEST_F(Dovecot, WrongPasswordIsRefusedAndQuitSent) {
    ASSERT_TRUE(Start());
    env.settings.account.Pass = "falsch";
    // With APOP the refusal falls back to USER/PASS, which fails as well.
    for (int security : {0, 1}) {
        env.settings.account.PassSecurity = static_cast<uint16_t>(security);
        // Both settings end in -1 with the same status text. The last log line is a "+OK", so the
        // quit was sent and answered before the session was freed.
        EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), -1);
        EXPECT_EQ(env.state.statusText, "Fehler: das Kennwort ist falsch");
        EXPECT_EQ(env.Log().back().rfind("Read  : +OK", 0), 0u) << env.Log().back();
        EXPECT_TRUE(env.Logged("Write : quit"));
        EXPECT_EQ(NetSessions(), nullptr);
    }
}

// When the greeting carries no timestamp, the login uses user and pass instead. PassSecurity drops
// to 0 both in the settings and in the ini, so later checks skip APOP.
TEST_F(Dovecot, GreetingWithoutTimestampFallsBackToUserPass) {
    ASSERT_TRUE(Start(false));
    env.settings.account.PassSecurity = 1;
    EXPECT_EQ(Pop3CheckMailbox(env.ctx, 0, 0), 2);
    EXPECT_EQ(env.settings.account.PassSecurity, 0);
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassSecurity", ""), "0");
    EXPECT_TRUE(env.Logged("Write : user hans"));
}

}  // namespace
}  // namespace melder
