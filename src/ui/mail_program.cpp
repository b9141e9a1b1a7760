/*
 * Starts the user's mail program or brings its existing window forward, and tracks that window in
 * the state's mailerWindow. LaunchMailProgram spawns the configured command line through the spawn
 * hook and then waits through waitForWindow for a main window owned by the new process, falling
 * back to a title search with MailTitle. FindMailerWindow revalidates the stored window.
 * ActivateMailer restores and activates a known window and launches only when that fails; on
 * success it marks every listed mail as seen and shows the no-mail state. The countdown is held at
 * -1 while it runs.
 */
#include "ui/mail_program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstring>

#include "core/messages/messages.h"
#include "platform/process.h"
#include "state/cp1252.h"
#include "state/text_utils.h"

namespace melder {
namespace {

// Title length read for matching; log lines use the shorter kLogTitleMax, and error texts are cut
// to kErrorTextMax.
constexpr size_t kTitleMax = 199;
constexpr size_t kLogTitleMax = 99;
constexpr size_t kErrorTextMax = 259;

void Log(const std::string& text) { WriteLogLine('I', text); }

}  // namespace

// Returns the first match in TopLevelWindows order, using MatchWildcard's pattern syntax.
WindowId FindWindowByTitle(DesktopWindows& desktop, const std::string& pattern) {
    for (WindowId w : desktop.TopLevelWindows())
        if (MatchWildcard(pattern, desktop.Title(w, kTitleMax))) return w;
    return 0;
}

// Returns the first top-level window of pid that IsMainWindow accepts, or 0 once timeoutMs has
// passed or the process has ended; with 15000 ms and a 100 ms tick that is about 150 scans unless
// other events wake it sooner.
WindowId WaitForProcessWindow(DesktopWindows& desktop, long pid, int timeoutMs) {
    constexpr int kPollMs = 100;
    QElapsedTimer clock;
    clock.start();
    // The timer wakes the wait below at least this often; meanwhile the
    // program's other events go on being handled. (A nested QEventLoop
    // would return at once once the application has been told to quit.)
    QTimer tick;
    tick.start(kPollMs);
    for (;;) {
        for (WindowId w : desktop.TopLevelWindows())
            if (desktop.ProcessId(w) == pid && desktop.IsMainWindow(w)) return w;
        // Tested after the scan, so a window that appeared just before the process ended is still
        // returned.
        if (clock.elapsed() >= timeoutMs || !ProcessAlive(pid)) return 0;
        // WaitForMoreEvents blocks until some event arrives; the running tick guarantees one at
        // least every kPollMs.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

MailProgramService::MailProgramService(MailProgramContext context) : ctx_(std::move(context)) {
    // Defaults are set only for hooks left empty, so a caller can inject its own spawn and wait.
    if (!ctx_.spawn) ctx_.spawn = [](const std::string& line, long* pid) { return SpawnProgram(line, pid); };
    if (!ctx_.waitForWindow) {
        DesktopWindows& desktop = ctx_.desktop;
        // The lambda holds a reference to the desktop, which lives outside the context, so the
        // desktop must outlive the service.
        ctx_.waitForWindow = [&desktop](long pid) { return WaitForProcessWindow(desktop, pid, kWindowWaitMs); };
    }
}

int MailProgramService::LaunchMailProgram(const std::string& commandLine) {
    Log("Starting mailer <" + commandLine + ">");
    // Cleared first so that a failed start leaves no window from an earlier run.
    ctx_.state.mailerWindow = 0;
    long pid = 0;
    // The setting is Windows-1252; program names and arguments are UTF-8.
    const int error = ctx_.spawn(Cp1252ToUtf8(commandLine), &pid);
    // The errno from spawn is returned unchanged; ActivateMailer turns it into the message through
    // strerror.
    if (error != 0) return error;
    Log("Mailer started");

    Log("Enumerating windows");
    const WindowId window = ctx_.waitForWindow(pid);
    if (window) {
        Log("Found window <" + ctx_.desktop.Title(window, kLogTitleMax) + ">");
        Log("Window of mailer found");
        ctx_.state.mailerWindow = window;
    }
    // The title search runs only when the process wait found no window; an empty MailTitle leaves
    // the window 0.
    if (!window && !ctx_.settings.account.MailTitle.empty()) {
        Log("Searching window by title");
        ctx_.state.mailerWindow = FindWindowByTitle(ctx_.desktop, ctx_.settings.account.MailTitle);
    }
    // Returns 0 even when no window was found; only a failed spawn is an error.
    return 0;
}

bool MailProgramService::FindMailerWindow() {
    AppState& st = ctx_.state;
    const std::string& title = ctx_.settings.account.MailTitle;
    // Searches by title only when the stored window is 0 or no longer exists.
    if ((st.mailerWindow == 0 || !ctx_.desktop.IsWindow(st.mailerWindow)) && !title.empty())
        st.mailerWindow = FindWindowByTitle(ctx_.desktop, title);
    return st.mailerWindow != 0 && ctx_.desktop.IsWindow(st.mailerWindow);
}

void MailProgramService::ActivateMailer() {
    AppState& st = ctx_.state;
    const std::string& mail = ctx_.settings.account.Mail;
    // Clears isNew on every record in the mail list.
    auto everythingSeen = [&] {
        for (MailHeaderRecord* r = ctx_.mailList.head(); r; r = r->next) r->isNew = 0;
    };
    auto noMailState = [&] {
        if (ctx_.showNoMailState) ctx_.showNoMailState();
        st.newCount.store(0);
        st.filteredCount = 0;
    };

    if (mail.empty()) {
        ShowMessage(nullptr, kMbIconInformation, 27);
        return;
    }
    // Holding Shift only marks all mail seen and shows the no-mail state; the program is neither
    // activated nor started.
    if (ctx_.shiftHeld && ctx_.shiftHeld()) {
        everythingSeen();
        noMailState();
        return;
    }

    // countdown is -1 during activation and is restored on both the error path and the success
    // path.
    const int32_t savedCountdown = st.countdown;
    st.countdown = -1;

    bool start = true;
    FindMailerWindow();
    if (st.mailerWindow != 0) {
        const WindowId w = st.mailerWindow;
        bool hidden = false;
        // A minimised window that cannot be restored counts as hidden and leads to a new start;
        // otherwise a failed Activate also leads to a start.
        if (ctx_.desktop.IsIconic(w)) hidden = !ctx_.desktop.RestoreNoActivate(w);
        if (!hidden) start = !ctx_.desktop.Activate(w);
    }
    int error = 0;
    if (start) error = LaunchMailProgram(mail);

    if (error != 0) {
        st.countdown = savedCountdown;
        // strerror's text is treated as UTF-8, converted for the Windows-1252 message, then cut to
        // kErrorTextMax bytes.
        std::string text = Utf8ToCp1252(std::strerror(error));
        if (text.size() > kErrorTextMax) text.resize(kErrorTextMax);
        ShowMessage(nullptr, kMbIconExclamation, 28, mail.c_str(), static_cast<long>(error), text.c_str());
        return;
    }
    // The no-mail state is shown before countdown is restored, and all mail is marked seen last.
    noMailState();
    st.countdown = savedCountdown;
    everythingSeen();
}

}  // namespace melder
