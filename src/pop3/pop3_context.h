#pragma once
// Everything one POP3 operation works with: the shared program objects,
// the current connection, and small interfaces for what lies above the
// POP3 client (the login prompt, the overview window, the mail program's
// window, the header pass).
#include <string>

#include "state/app_state.h"
#include "state/ini_file.h"
#include "state/mail_list.h"
#include "state/settings.h"

class QObject;

namespace melder {

struct NetSession;
struct Pop3Context;
class HeaderPass;  // pop3/header_pass.h

// The login dialog: asks for user name and password and logs in with
// them (Pop3Login). Returns 1 when the login succeeded and the current
// connection is open, else 0.
class CredentialPrompt {
public:
    virtual ~CredentialPrompt() = default;
    virtual int PromptCredentials(Pop3Context& ctx) = 0;
};

// The notification/overview window, which a fresh listing closes.
class OverviewWindow {
public:
    virtual ~OverviewWindow() = default;
    virtual bool OverviewExists() = 0;
    virtual void DestroyOverview() = 0;
};

// The mail program's top-level window (X11 window ids, 0 = none).
class MailerWindows {
public:
    virtual ~MailerWindows() = default;
    virtual bool WindowExists(unsigned long window) = 0;
    virtual unsigned long FindWindowByTitle(const std::string& titlePattern) = 0;
};

struct Pop3Context {
    Pop3Context(Settings& s, AppState& a, const InstanceInfo& i, IniFile& f, MailList& m)
        : settings(s), state(a), instance(i), ini(f), mail(m) {}

    Settings& settings;
    AppState& state;
    const InstanceInfo& instance;
    IniFile& ini;
    MailList& mail;

    // Receiver of the connection's notifications; none = the socket
    // layer's own object.
    QObject* window = nullptr;
    CredentialPrompt* prompt = nullptr;     // none: no prompt, "nopass"
    OverviewWindow* overview = nullptr;     // none: no window to close
    MailerWindows* mailer = nullptr;        // none: no mail program window
    HeaderPass* headerPass = nullptr;       // none: checks run without headers

    // The current connection: set by a successful Pop3Login, cleared
    // whenever the connection is freed. The check cycle cancels it with
    // NetCancel(ctx.connection) (none while connecting is fine too).
    NetSession* connection = nullptr;
};

}  // namespace melder
