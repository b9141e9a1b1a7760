#pragma once
// One complete check: decide whether to talk to the server, dial if asked,
// run the status check, show the result in the tray, raise the signals,
// open or refresh the notification window, start the mail program, arm the
// hang-up. Runs on the UI thread inside the main window's check command;
// the network waits pump events, so the check can be cancelled meanwhile.
#include <cstdint>
#include <functional>

namespace melder {

class AttentionSignals;
class Desktop;
class DialupOps;
class MailboxChecker;
class NotificationWindows;
class TrayDisplay;
struct AppState;
struct InstanceInfo;
struct Settings;

struct CheckCycleParts {
    MailboxChecker* checker = nullptr;          // required
    DialupOps* dialup = nullptr;                // required
    Desktop* desktop = nullptr;                 // required (Shift key)
    AttentionSignals* attention = nullptr;      // optional
    NotificationWindows* notification = nullptr;  // optional
    // Posts a command with an origin to the main window.
    std::function<void(int command, int origin)> post;
    // Starts the hang-up timer.
    std::function<void(int periodMs)> startHangupTimer;
    // False once the main window is being destroyed.
    std::function<bool()> alive;
};

class CheckCycle {
public:
    CheckCycle(AppState& state, const Settings& settings, const InstanceInfo& instance,
               TrayDisplay& display, CheckCycleParts parts);

    // The check command with its origin (menu, start-up, automatic,
    // refresh, hot key).
    void Run(int origin);
    // The cancel command offered while a check runs.
    void Cancel();

private:
    bool NoCheckFollows(int origin);
    void ShowChecking(int iconId);
    void ShowResult(int origin);
    bool HangupAtOnce(int32_t previousNew) const;
    void AttentionAndWindows(int32_t previousNew, int32_t previousFiltered);

    AppState& state_;
    const Settings& settings_;
    const InstanceInfo& instance_;
    TrayDisplay& display_;
    CheckCycleParts parts_;
};

}  // namespace melder
