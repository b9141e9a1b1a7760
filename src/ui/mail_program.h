#pragma once
// The user's mail program: its title pattern, finding its window, starting
// it, and the command that brings it up or starts it.
#include <functional>
#include <string>

#include "core/window_services.h"
#include "platform/desktop_windows.h"
#include "state/app_state.h"
#include "state/mail_list.h"
#include "state/settings.h"

namespace melder {

class QtEventWait;

// The first top-level window whose title (Windows-1252, at most 199
// characters) matches pattern, case-sensitive; 0 when none does.
WindowId FindWindowByTitle(DesktopWindows& desktop, const std::string& pattern);

struct MailProgramContext {
    Settings& settings;
    AppState& state;
    MailList& mailList;
    DesktopWindows& desktop;
    // Shows the no-mail state in the tray (string 6 with the idle icon, or
    // removes the icon when `ShowIcon` is 0).
    std::function<void()> showNoMailState;
    std::function<bool()> shiftHeld;
    // Starts a process from a command line: 0 and its id, or an errno.
    std::function<int(const std::string& commandLine, long* pid)> spawn;
    // Waits (pumping events) until the process shows its main window or
    // the wait gives up; returns that window or 0.
    std::function<WindowId(long pid)> waitForWindow;
};

class MailProgramService : public MailProgram {
public:
    explicit MailProgramService(MailProgramContext context);

    // 0 on success, else the system error code.
    int LaunchMailProgram(const std::string& commandLine);
    // Sets the mail program window from `MailTitle` when it is unknown or
    // gone; true when the mail program runs (the "mail program active" test).
    bool FindMailerWindow() override;
    // CMD_START_MAILER.
    void ActivateMailer() override;

    // How long LaunchMailProgram waits for the new program's window.
    static constexpr int kWindowWaitMs = 15000;

private:
    MailProgramContext ctx_;
};

// The default wait of MailProgramService: polls the desktop for a main
// window of pid in a nested event loop until timeoutMs have passed or the
// process has ended.
WindowId WaitForProcessWindow(DesktopWindows& desktop, long pid, int timeoutMs);

}  // namespace melder
