/*
 * Builds a real MainWindow whose collaborators are all recording fakes, so that tests drive it
 * through Command, Timer and tray presses and then read the counters and lists the fakes fill.
 * FakeChecker and FakeDialup write into the shared AppState as the real parts do: filtered count
 * and status text, and the self-dialled flag. Tests set settings and state, call Create,
 * optionally load checker.results, then call Check and RunPosted. Members are declared so that dir
 * exists before ini uses its path, and window comes last, so it is destroyed before the fakes it
 * points to.
 */
#pragma once
// The main window with recording fakes around it: tray, clock and keyboard,
// POP3 status check, dial-up, signals, windows and the history store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/command_ids.h"
#include "core/dialup_ops.h"
#include "core/mailbox_checker.h"
#include "core/main_window.h"
#include "core/tray_icons.h"
#include "core/window_services.h"
#include "platform/desktop.h"
#include "state/app_state.h"
#include "state/ini_file.h"
#include "state/settings.h"
#include "support/fake_tray.h"
#include "support/scripted_presenter.h"

namespace melder::test {

class FakeDesktop : public Desktop {
public:
    // A fixed clock at 12:00:00 unless a test changes now.
    LocalClock Now() override { return now; }
    bool ShiftDown() override { return shift; }
    void Beep() override { ++beeps; }
    void BringToForeground(QWidget* window) override { raised.push_back(window); }

    LocalClock now{12, 0, 0};
    bool shift = false;
    int beeps = 0;
    std::vector<QWidget*> raised;
};

// Answers each check from a script of results. The status check leaves its
// filtered count and, on failure, its reason in the state, as the POP3
// client does.
class FakeChecker : public MailboxChecker {
public:
    // The constructor is implicit, so a script entry can be written as {2} or {-1, 0, "reason"}.
    struct Result {
        Result(int32_t n, int32_t f = 0, std::string s = {})
            : newCount(n), filtered(f), status(std::move(s)) {}
        int32_t newCount;
        int32_t filtered;
        std::string status;
    };
    explicit FakeChecker(AppState& state) : state_(state) {}

    // Records the arguments, runs the hook as if events were dispatched during the network wait,
    // and only then takes the next scripted result; an empty script answers 0 new messages.
    int32_t Check(int mailerRule, int freshListing) override {
        calls.emplace_back(mailerRule, freshListing);
        if (whileChecking) whileChecking();
        Result r = results.empty() ? Result{0} : results.front();
        if (!results.empty()) results.pop_front();
        state_.filteredCount = r.filtered;
        // Overwritten on every call, so a successful check clears the reason left by an earlier
        // failure.
        state_.statusText = r.status;
        return r.newCount;
    }
    void CancelCurrent() override { ++cancels; }

    std::deque<Result> results;
    std::vector<std::pair<int, int>> calls;  // (mail-program rule, fresh listing)
    int cancels = 0;
    // Runs inside the check, like the events dispatched while it waits.
    std::function<void()> whileChecking;

private:
    AppState& state_;
};

class FakeDialup : public DialupOps {
public:
    explicit FakeDialup(AppState& state) : state_(state) {}
    bool Bound() const override { return true; }
    int CountDialEntries() override { return entries; }
    // Asking while no line is up clears selfDialed, as happens when a dialled line has dropped in
    // the meantime.
    int IsConnected() override {
        ++connectionQueries;
        if (!connected) state_.selfDialed = 0;
        return connected ? 1 : 0;
    }
    // A successful dial both marks the line as up and records that this program dialled it; a
    // failed dial changes neither.
    int Dial() override {
        ++dials;
        if (dialSucceeds) {
            connected = true;
            state_.selfDialed = 1;
        }
        return dialSucceeds ? 1 : 0;
    }
    // Hanging up also clears selfDialed, so a following IsConnected reports no line.
    void Disconnect() override {
        ++disconnects;
        connected = false;
        state_.selfDialed = 0;
    }

    int entries = 1;
    bool connected = false;
    bool dialSucceeds = true;
    int dials = 0;
    int disconnects = 0;
    int connectionQueries = 0;

private:
    AppState& state_;
};

class FakeAttention : public AttentionSignals {
public:
    void StartLedBlinker() override { ++blinkers; }
    void PlayNewMailSound(const std::string& file) override { sounds.push_back(file); }
    int blinkers = 0;
    std::vector<std::string> sounds;
};

class FakeNotification : public NotificationWindows {
public:
    explicit FakeNotification(AppState& state) : state_(state) {}
    void RememberForeground() override { ++remembered; }
    void RunOverview(int dialogId) override { overviews.push_back(dialogId); }
    void Refresh() override { ++refreshes; }
    // Clears the window pointer so the window sees the notification window as closed afterwards.
    void Cancel() override {
        ++cancels;
        state_.notificationWindow = nullptr;
    }
    void CancelDeletion() override { ++deletionCancels; }

    int remembered = 0;
    std::vector<int> overviews;
    int refreshes = 0;
    int cancels = 0;
    int deletionCancels = 0;

private:
    AppState& state_;
};

class FakeMailer : public MailProgram {
public:
    void ActivateMailer() override { ++activations; }
    bool FindMailerWindow() override {
        ++lookups;
        return running;
    }
    bool running = false;
    int activations = 0;
    int lookups = 0;
};

class FakeDialogs : public SettingsWindows {
public:
    // Both dialogs go through Run, which records which one opened and the value of dialogsFree at
    // that moment.
    explicit FakeDialogs(AppState& state) : state_(state) {}
    void RunProperties() override { Run(CMD_PROPERTIES); }
    void RunAbout() override { Run(CMD_ABOUT); }
    std::vector<int> opened;
    std::vector<int> dialogsFreeWhileOpen;

private:
    void Run(int which) {
        opened.push_back(which);
        dialogsFreeWhileOpen.push_back(state_.dialogsFree);
    }
    AppState& state_;
};

class FakeStore : public SessionStore {
public:
    void ReloadConfiguration() override { ++reloads; }
    // Records each mode and returns 0 for every load.
    int LoadHistory(int mode) override {
        historyLoads.push_back(mode);
        return 0;
    }
    void SaveHistory() override { ++saves; }
    int reloads = 0;
    std::vector<int> historyLoads;
    int saves = 0;
};

// Stand-ins for open windows; only their addresses are used.
inline QWidget* SomeWindow(int n) { return reinterpret_cast<QWidget*>(static_cast<intptr_t>(0x1000 * n)); }

class HubTest : public ::testing::Test {
protected:
    // The ini file lives in the temporary directory, so every test starts from a fresh, empty file
    // that is removed afterwards.
    HubTest() : ini(dir.filePath("melder.ini").toStdString()) {
        instance.instanceName = "Post";
        instance.tooltipPrefix = "Post: ";
        settings.account.Host = "127.0.0.1";
    }

    // Creates the window; dial-up is unbound unless withDialup is set.
    void Create(bool withDialup = false) {
        MainWindowParts parts;
        parts.tray = &tray;
        parts.desktop = &desktop;
        parts.checker = &checker;
        parts.dialup = withDialup ? &dialup : nullptr;
        parts.store = &store;
        parts.notification = &notification;
        parts.mailer = &mailer;
        parts.dialogs = &dialogs;
        parts.attention = &attention;
        parts.quit = [this] { ++quits; };
        window = std::make_unique<MainWindow>(state, settings, instance, ini, parts);
    }

    // Runs what was posted (and what that posts in turn).
    static void RunPosted() {
        // Five passes run posted events and whatever they post in turn, up to that depth; longer
        // chains would be left pending.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    void Check(int origin) { window->Command(CMD_CHECK, origin); }

    QTemporaryDir dir;
    AppState state;
    Settings settings;
    InstanceInfo instance;
    IniFile ini;
    FakeTray tray;
    FakeDesktop desktop;
    FakeChecker checker{state};
    FakeDialup dialup{state};
    FakeAttention attention;
    FakeNotification notification{state};
    FakeMailer mailer;
    FakeDialogs dialogs{state};
    FakeStore store;
    ScriptedPresenter presenter;
    // Declared after presenter, so it is constructed after it and destroyed before it.
    ScopedPresenter presenterScope{&presenter};
    int quits = 0;
    std::unique_ptr<MainWindow> window;
};

}  // namespace melder::test
