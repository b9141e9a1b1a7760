/*
 * Logs in to the POP3 account. Pop3Authenticate picks the credentials in order: the account
 * settings, then the pair kept for the program's lifetime, then a prompt. Pop3Login connects
 * through Connect, which replaces ctx.connection. It reads the greeting with retries and tries
 * APOP when PassSecurity is 1, before falling back to USER/PASS on the same connection. A refused
 * name or password ends with Pop3Quit. KeepCredentials stores what the login dialog decided about
 * a working pair, in memory and in the ini file.
 */
#include "pop3/pop3_login.h"

#include <cstdint>
#include <cstring>

#include "core/command_ids.h"
#include "core/messages/messages.h"
#include "pop3/net.h"
#include "pop3/net_errors.h"
#include "pop3/pop3_dialogue.h"
#include "pop3/pop3_text.h"
#include "state/scramble.h"

namespace melder {

namespace {

constexpr int kStringLoginError = 34;
constexpr int kStringUserRefused = 35;
constexpr int kStringPassRefused = 36;

NetSession* Connect(Pop3Context& ctx, uint32_t timeout) {
    // Without a window of its own, socket events go as WM_NETSOCKET to the default window.
    QObject* window = ctx.window ? ctx.window : NetDefaultWindow();
    ctx.connection = NetConnect(ctx.settings.account.Host.c_str(), ctx.settings.account.Port, window,
                                WM_NETSOCKET, timeout);
    return ctx.connection;
}

int ConnectFailed(Pop3Context& ctx) {
    // A cancelled connect (aborted) leaves the status text as it was.
    if (NetLastError() != kWsaEconnaborted) Pop3SetStatus(ctx, kStringLoginError, NetErrorText());
    return 0;
}

// Reads the greeting, retrying while the server closes at once. Returns 1
// with the greeting, 0 after a failure (status text set unless cancelled).
int ReadGreeting(Pop3Context& ctx, uint32_t timeout, std::string& greeting) {
    for (int attempt = 1;; ++attempt) {
        if (Pop3ReadLine(ctx, greeting) >= 0) return 1;
        // An endless greeting (10040) cannot get the dialogue in step; only
        // a server that closes at once is tried again.
        if (NetLastError() != kWsaEconnrefused) {
            WriteLogLine('I', "Server has some problems");
            break;
        }
        // At most kGreetingAttempts (20) greetings are tried, each on a new connection after a
        // one-second pause.
        if (attempt >= kGreetingAttempts) {
            WriteLogLine('I', "Server is overloaded");
            break;
        }
        // A user cancel during the pause is seen as a change of the cancel counter across
        // NetPause.
        uint64_t cancels = NetCancelRequests();
        NetPause(1000);
        if (NetCancelRequests() != cancels) {
            // Cancelled between two attempts: as a cancel while connecting.
            NetSetLastError(kWsaEconnaborted);
            return 0;
        }
        if (!Connect(ctx, timeout)) return ConnectFailed(ctx);
    }
    Pop3SetStatus(ctx, kStringLoginError, NetErrorText());
    WriteLogLine('R', ctx.state.statusText);
    return 0;
}

// The result of Pop3Quit is ignored; a refusal always returns 0 with no connection left open.
int Refused(Pop3Context& ctx, int id) {
    Pop3SetStatus(ctx, id);
    Pop3Quit(ctx);
    return 0;
}

}  // namespace

int Pop3Authenticate(Pop3Context& ctx) {
    const AccountSettings& a = ctx.settings.account;
    // Both parts must be non-empty; a user name without a password goes on to the next source.
    if (!a.User.empty() && !a.Pass.empty()) return Pop3Login(ctx, a.User, a.Pass);
    if (!ctx.state.lifetimeUser.empty() && !ctx.state.lifetimePass.empty()) {
        return Pop3Login(ctx, ctx.state.lifetimeUser, ctx.state.lifetimePass);
    }
    // A prompt result of 1 is returned as logged in without calling Pop3Login here.
    if (ctx.prompt && ctx.prompt->PromptCredentials(ctx) == 1) return 1;
    ctx.state.statusText = kNoPassStatus;
    return 0;
}

int Pop3Login(Pop3Context& ctx, const std::string& user, const std::string& password) {
    const std::string pass = WorkingPassword(password);
    // NetTimeout defaults to 60 and is cut to 16 bits.
    const auto timeout = static_cast<uint16_t>(ctx.ini.ReadInt(kSectionAccount, "NetTimeout", 60));

    // A connection some earlier operation left open would be lost track
    // of when the new one takes its place.
    if (ctx.connection) NetAbort(ctx.connection);
    ctx.connection = nullptr;
    if (!Connect(ctx, timeout)) return ConnectFailed(ctx);
    std::string greeting;
    if (ReadGreeting(ctx, timeout, greeting) != 1) return 0;

    std::string reply;
    if (ctx.settings.account.PassSecurity == 1) {
        std::optional<std::string> input = ApopDigestInput(greeting, pass);
        if (!input) {
            // The server offers no APOP timestamp: fall back for good.
            ctx.settings.account.PassSecurity = 0;
            // Persisted, so later logins go straight to USER/PASS.
            ctx.ini.WriteString(kSectionAccount, "PassSecurity", "0");
        } else {
            if (Pop3Exchange(ctx, ApopCommand(user, Md5(*input)), reply) != 1) return -1;
            // A negative APOP reply is not final: USER/PASS is tried on the same connection.
            if (IsPositiveReply(reply)) return 1;
        }
    }
    if (Pop3Exchange(ctx, "user " + user, reply) != 1) return -1;
    if (!IsPositiveReply(reply)) return Refused(ctx, kStringUserRefused);
    if (Pop3Exchange(ctx, "pass " + pass, reply) != 1) return -1;
    if (!IsPositiveReply(reply)) return Refused(ctx, kStringPassRefused);
    return 1;
}

void KeepCredentials(Pop3Context& ctx, const std::string& user, const std::string& password,
                     CredentialKeep keep) {
    // Reset first, so only Lifetime leaves PassRemember at 1; Ask changes nothing else.
    ctx.ini.WriteString(kSectionAccount, "PassRemember", "0");
    if (keep == CredentialKeep::Store) {
        AccountSettings& a = ctx.settings.account;
        a.User = user;
        a.Pass = password;
        std::string stored = password;
        // Only the file gets the scrambled form; the settings keep the plain password.
        ScramblePassword(stored, a.ScrambleKey, 1);
        ctx.ini.WriteString(kSectionAccount, "User", user);
        ctx.ini.WriteString(kSectionAccount, "Pass", stored);
    } else if (keep == CredentialKeep::Lifetime) {
        ctx.state.lifetimeUser = user;
        ctx.state.lifetimePass = password;
        ctx.ini.WriteString(kSectionAccount, "PassRemember", "1");
    }
}

}  // namespace melder
