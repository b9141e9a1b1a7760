#pragma once
// The hidden main window: the program's hub. It owns the tray icon with its
// two menus, the five timers and the check cycle, and answers the commands
// and messages that the rest of the program and a second start send it.
// "Sent" means a direct call (Command, Tray, Busy, Reload, RequestClose);
// "posted" means queued on the event loop (PostCommand, PostClose).
#include <QObject>
#include <functional>
#include <memory>

#include "core/check_cycle.h"
#include "core/timer_set.h"
#include "core/tray_display.h"

namespace melder {

class AttentionSignals;
class Desktop;
class DialupOps;
class HelpViewer;
class IniFile;
class MailboxChecker;
class MailProgram;
class NotificationWindows;
class PopupMenu;
class SessionStore;
class SettingsWindows;
class TrayIcon;
class UnboundDialup;
enum class TrayMouse;
struct AppState;
struct InstanceInfo;
struct Settings;

struct MainWindowParts {
    TrayIcon* tray = nullptr;            // required
    Desktop* desktop = nullptr;          // required
    MailboxChecker* checker = nullptr;   // required
    DialupOps* dialup = nullptr;         // null: dial-up unbound
    SessionStore* store = nullptr;       // configuration reload, history
    NotificationWindows* notification = nullptr;
    MailProgram* mailer = nullptr;
    SettingsWindows* dialogs = nullptr;
    HelpViewer* help = nullptr;
    AttentionSignals* attention = nullptr;
    // Ends the event loop; by default a queued QCoreApplication::exit(0).
    std::function<void()> quit;
};

enum class HotKey { CheckMail, StartMailer, MailHeader };

class MainWindow : public QObject {
    Q_OBJECT
public:
    // Creation: builds both menus, clears the checking and checked-once
    // flags and arms the first-tick rule of the poll timer.
    MainWindow(AppState& state, Settings& settings, const InstanceInfo& instance, IniFile& ini,
               MainWindowParts parts, QObject* parent = nullptr);
    ~MainWindow() override;

    // A command with its check origin (CMD_CHECK only), handled now.
    void Command(int command, int origin = 0);
    // The same, queued behind what is already waiting.
    void PostCommand(int command, int origin = 0);

    void Tray(TrayMouse event);      // WM_APP_TRAY
    void Busy(int checking);         // WM_APP_BUSY
    void Reload(int checkAfter);     // WM_APP_RELOAD
    void RequestClose();             // close request
    void PostClose();
    bool QueryEndSession();          // end of session; always agrees
    void HotKeyPressed(HotKey key);
    void Timer(int id);

    // The tray after the user turned to the mail: string 6 with the idle
    // icon, or no icon when `ShowIcon` is 0.
    void ShowNoMailState();
    // Hangs up a self-dialed line.
    void Disconnect();
    // Help at a context id; 0 = the contents.
    void ShowHelp(int contextId);

    // Start-up: countdown = `Poll`, poll timer up to the next full minute.
    void StartPollTimer();
    // Start-up, when dial-up is bound: connection-seen flag, watch timer.
    void StartConnectionWatch();

    // Window destruction: saves the history, removes the icon, ends the
    // event loop. Happens once.
    void Destroy();
    bool destroyed() const { return destroyed_; }

    TimerSet& timers() { return timers_; }
    PopupMenu* trayMenu() const { return trayMenu_.get(); }
    PopupMenu* checkMenu() const { return checkMenu_.get(); }
    TrayDisplay& display() { return display_; }

private:
    void ShowRightClickMenu();
    void SettingsDialog(int command);
    void Overview();
    void StartMailer();
    void ToggleActive();
    void Exit();
    void PollTick();
    void ConnectionWatchTick();
    void ShowBusyIcon();

    AppState& state_;
    Settings& settings_;
    const InstanceInfo& instance_;
    IniFile& ini_;
    MainWindowParts parts_;
    std::unique_ptr<UnboundDialup> unboundDialup_;
    TrayDisplay display_;
    TimerSet timers_;
    std::unique_ptr<CheckCycle> cycle_;
    std::unique_ptr<PopupMenu> trayMenu_;
    std::unique_ptr<PopupMenu> checkMenu_;
    bool firstTick_ = true;
    bool destroyed_ = false;
};

}  // namespace melder
