/*
 * Runs the tray program's commands: tray clicks, menu choices, hot keys, timers and second-start
 * requests all end in Command or Timer. Commands go through PostCommand so they run from the event
 * loop after the current handler returns; CheckCycle does the mail checks through the parts passed
 * in, and flags in AppState such as checking, dialogsFree, dialIdle, attentionAck and countdown
 * coordinate the cycle, the dialogs and shutdown. Closing goes from RequestClose to Destroy, at
 * once or after a delay, then to the quit callback; once destroyed_ is set, Command, Timer, the
 * tray handler and the other entry points that test it return at once.
 */
#include "core/main_window.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/command_ids.h"
#include "core/dialup_ops.h"
#include "core/mailbox_checker.h"
#include "core/messages/messages.h"
#include "core/tray_icons.h"
#include "core/tray_menus.h"
#include "core/window_services.h"
#include "platform/desktop.h"
#include "platform/popup_menu.h"
#include "platform/tray_icon.h"
#include "state/app_state.h"
#include "state/ini_file.h"
#include "state/settings.h"

namespace melder {

namespace {

// Message ids for ShowMessage and LoadString.
constexpr int kStrNoMail = 6;
constexpr int kStrCannotEditProperties = 17;
constexpr int kStrNoMailProgram = 27;
constexpr int kStrCannotShowAbout = 29;
constexpr int kStrEnding = 75;
constexpr int kStrCannotReload = 82;

// Dialog ids for RunOverview: the full overview with headers, or the short one.
constexpr int kDialogOverview = 109;
constexpr int kDialogShortOverview = 114;

// The poll timer ticks once a minute, and account.Poll counts these ticks.
constexpr int kMinuteMs = 60000;
// Pause between a close request that must wait and Destroy.
constexpr int kCloseDelayMs = 1000;
// Period of the connection watch timer.
constexpr int kConnectionWatchMs = 3000;

}  // namespace

MainWindow::MainWindow(AppState& state, Settings& settings, const InstanceInfo& instance,
                       IniFile& ini, MainWindowParts parts, QObject* parent)
    : QObject(parent), state_(state), settings_(settings), instance_(instance), ini_(ini),
      parts_(std::move(parts)), display_(*parts_.tray, state),
      timers_([this](int id) { Timer(id); }) {
    // Without a dial-up backend an UnboundDialup stands in, so parts_.dialup is never null
    // afterwards.
    if (!parts_.dialup) {
        unboundDialup_ = std::make_unique<UnboundDialup>(state);
        parts_.dialup = unboundDialup_.get();
    }
    if (!parts_.quit) {
        // The default quit is queued, so the event loop ends after Destroy has returned.
        parts_.quit = [] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
        };
    }

    CheckCycleParts cycleParts;
    cycleParts.checker = parts_.checker;
    cycleParts.dialup = parts_.dialup;
    cycleParts.desktop = parts_.desktop;
    cycleParts.attention = parts_.attention;
    cycleParts.notification = parts_.notification;
    // The cycle reaches back only through these callbacks; alive lets it notice a Destroy that
    // happened while it pumped events.
    cycleParts.post = [this](int command, int origin) { PostCommand(command, origin); };
    cycleParts.startHangupTimer = [this](int ms) { timers_.Start(kTimerHangup, ms); };
    cycleParts.alive = [this] { return !destroyed_; };
    cycle_ = std::make_unique<CheckCycle>(state_, settings_, instance_, display_, cycleParts);

    trayMenu_ = BuildTrayMenu();
    checkMenu_ = BuildCheckMenu();
    for (PopupMenu* menu : {trayMenu_.get(), checkMenu_.get()}) {
        // A choice arrives as a command once the menu has closed.
        menu->SetChoiceHandler([this](int command) { PostCommand(command, kOriginMenu); });
        menu->SetHelpHandler(
            [this](int command) { ShowHelp(command != 0 ? MenuHelpContext(command) : 0); });
    }
    parts_.tray->SetMouseHandler([this](TrayMouse event) { Tray(event); });

    // No check is running and none has run yet when the window starts.
    state_.checking = 0;
    state_.checkedOnce = 0;
}

MainWindow::~MainWindow() {
    // The tray must not call back into a window being destroyed, and no timer may fire afterwards.
    parts_.tray->SetMouseHandler(nullptr);
    timers_.KillAll();
}

void MainWindow::PostCommand(int command, int origin) {
    // Queued: the command runs from the event loop after the caller, such as a menu, the cycle or
    // a timer, has returned.
    QMetaObject::invokeMethod(
        this, [this, command, origin] { Command(command, origin); }, Qt::QueuedConnection);
}

void MainWindow::Command(int command, int origin) {
    // A command queued before Destroy arrives afterwards and is ignored; unknown command numbers
    // are ignored too.
    if (destroyed_) return;
    switch (command) {
    case CMD_CHECK: cycle_->Run(origin); break;
    case CMD_CANCEL_CHECK: cycle_->Cancel(); break;
    case CMD_PROPERTIES:
    case CMD_ABOUT: SettingsDialog(command); break;
    case CMD_START_MAILER: StartMailer(); break;
    case CMD_OVERVIEW: Overview(); break;
    case CMD_TOGGLE_ACTIVE: ToggleActive(); break;
    case CMD_HELP: ShowHelp(0); break;
    case CMD_EXIT: Exit(); break;
    default: break;
    }
}

void MainWindow::SettingsDialog(int command) {
    // dialogsFree works as a lock: it stays 0 for the whole dialog call, so a right click
    // meanwhile only beeps or raises the dialog; during a check neither dialog opens and an
    // information message is shown instead.
    if (state_.dialogsFree == 1 && state_.checking == 0) {
        state_.dialogsFree = 0;
        if (parts_.dialogs) {
            if (command == CMD_PROPERTIES)
                parts_.dialogs->RunProperties();
            else
                parts_.dialogs->RunAbout();
        }
        state_.dialogsFree = 1;
        return;
    }
    ShowMessage(nullptr, kMbIconInformation,
                command == CMD_PROPERTIES ? kStrCannotEditProperties : kStrCannotShowAbout);
}

void MainWindow::StartMailer() {
    // No mail program configured: tell the user instead of activating anything.
    if (settings_.account.Mail.empty()) {
        ShowMessage(nullptr, kMbIconInformation, kStrNoMailProgram);
        return;
    }
    if (parts_.mailer) parts_.mailer->ActivateMailer();
}

void MainWindow::Overview() {
    NotificationWindows* windows = parts_.notification;
    if (!windows) return;
    windows->RememberForeground();
    const bool open = state_.notificationWindow != nullptr;
    // The full overview only when headers are read and something is waiting, e.g. newCount 0 with
    // filteredCount 2 still chooses it; an open window is refreshed instead of opening another.
    const bool headers = settings_.action.DialogReadHeader == 1 &&
                         state_.newCount + state_.filteredCount > 0;
    if (open)
        windows->Refresh();
    else
        windows->RunOverview(headers ? kDialogOverview : kDialogShortOverview);
}

void MainWindow::ToggleActive() {
    int& active = settings_.account.Active;
    active = active ? 0 : 1;
    // The new state is written to the configuration at once and the icon follows it.
    ini_.WriteString(kSectionAccount, "Active", active ? "1" : "0");
    display_.ChangeIcon(ResultIcon(state_.newCount, active));
}

void MainWindow::ShowBusyIcon() {
    display_.Show(kIconBusy, LoadString(1024, kStrEnding));
}

void MainWindow::Exit() {
    // The icon turns busy at once; the close itself runs later from the event loop.
    ShowBusyIcon();
    PostClose();
}

void MainWindow::ShowHelp(int contextId) {
    if (parts_.help) parts_.help->ShowHelp(contextId);
}

void MainWindow::ShowNoMailState() {
    // With ShowIcon other than 1 the icon is removed when there is no mail.
    if (settings_.action.ShowIcon == 1)
        display_.Show(IdleIcon(settings_.account.Active),
                      LoadString(1024, kStrNoMail, instance_.tooltipPrefix.c_str()));
    else
        display_.Remove();
}

void MainWindow::Disconnect() { parts_.dialup->Disconnect(); }

void MainWindow::Tray(TrayMouse event) {
    if (destroyed_) return;
    switch (event) {
    case TrayMouse::LeftDown:
        // A left press raises any open settings dialog or notification window.
        if (state_.settingsDialog) parts_.desktop->BringToForeground(state_.settingsDialog);
        if (state_.notificationWindow)
            parts_.desktop->BringToForeground(state_.notificationWindow);
        break;
    case TrayMouse::LeftDoubleClick:
        // Double click shows the overview only with new mail and both header settings on, else
        // starts the mail program; Command is called directly here, not posted.
        if (state_.newCount > 0 && settings_.action.DialogReadHeader == 1 &&
            settings_.action.ShowHeader == 1)
            Command(CMD_OVERVIEW);
        else
            Command(CMD_START_MAILER);
        break;
    case TrayMouse::RightDown: ShowRightClickMenu(); break;
    }
}

void MainWindow::ShowRightClickMenu() {
    // A dialog call is under way: raise the settings dialog if there is one, else beep, and open
    // no menu.
    if (state_.dialogsFree == 0) {
        if (state_.settingsDialog)
            parts_.desktop->BringToForeground(state_.settingsDialog);
        else
            parts_.desktop->Beep();
        return;
    }
    // During a check only the check menu is offered, prepared for whether a progress window is
    // open.
    if (state_.checking) {
        PrepareCheckMenu(*checkMenu_, state_.progressWindow != nullptr);
        parts_.tray->ShowMenu(*checkMenu_);
        return;
    }
    TrayMenuFacts facts;
    facts.notificationOpen = state_.notificationWindow != nullptr;
    facts.mailerActive = parts_.mailer && parts_.mailer->FindMailerWindow();
    // With NoSelfConnect 0 the connection is taken as fine without asking the dial-up backend.
    facts.connectedOk =
        settings_.dialup.NoSelfConnect == 0 || parts_.dialup->IsConnected() != 0;
    facts.now = parts_.desktop->Now();
    PrepareTrayMenu(*trayMenu_, state_, settings_, facts);
    parts_.tray->ShowMenu(*trayMenu_);
}

void MainWindow::Busy(int checking) { state_.checking = checking; }

void MainWindow::Reload(int checkAfter) {
    if (destroyed_) return;
    // An open notification window is cancelled even when the reload itself is refused.
    if (state_.notificationWindow && parts_.notification) parts_.notification->Cancel();
    // Reload is refused while checking or while the settings dialog is open; the message is
    // parented to that dialog.
    if (state_.checking || state_.settingsDialog) {
        ShowMessage(state_.settingsDialog, kMbIconExclamation, kStrCannotReload);
    } else if (parts_.store) {
        parts_.store->ReloadConfiguration();
        parts_.store->LoadHistory(0);
    }
    // The follow-up check is posted whether or not the reload ran.
    if (checkAfter == 1) PostCommand(CMD_CHECK, kOriginAutomatic);
}

void MainWindow::PostClose() {
    QMetaObject::invokeMethod(this, [this] { RequestClose(); }, Qt::QueuedConnection);
}

void MainWindow::RequestClose() {
    if (destroyed_) return;
    ShowBusyIcon();
    // Destroy runs now only when the line is idle and there is no new mail or it is already
    // acknowledged, or when attentionAck was already set; otherwise attentionAck is set, dialAbort
    // too when dialIdle is not 1, and Destroy follows after kCloseDelayMs, e.g. dialIdle 1,
    // newCount 3, attentionAck 0 waits one second.
    if (state_.dialIdle == 1) {
        if (state_.newCount <= 0 || state_.attentionAck) {
            Destroy();
            return;
        }
        // Let the LED blinker see the flag and restore the LED first.
        state_.attentionAck = 1;
    } else {
        if (state_.attentionAck) {
            Destroy();
            return;
        }
        state_.attentionAck = 1;
        state_.dialAbort = 1;
    }
    timers_.Start(kTimerClose, kCloseDelayMs);
}

bool MainWindow::QueryEndSession() {
    if (destroyed_) return true;
    // A running check is cancelled here so the session end is not held up; the close is posted and
    // the answer is always true.
    if (state_.checking) {
        parts_.checker->CancelCurrent();
        state_.checking = 0;
    }
    PostClose();
    return true;
}

void MainWindow::Destroy() {
    if (destroyed_) return;
    ShowBusyIcon();
    timers_.Kill(kTimerPoll);
    // The connection watch only runs with a bound backend.
    if (parts_.dialup->Bound()) timers_.Kill(kTimerConnectionWatch);
    if (state_.checking) {
        parts_.checker->CancelCurrent();
        state_.checking = 0;
    }
    if (state_.notificationWindow && parts_.notification) parts_.notification->Cancel();
    // History is saved before the icon and display go.
    if (parts_.store) parts_.store->SaveHistory();
    display_.Remove();
    display_.Shut();
    // Set before quitting so queued commands, timers and tray events that still arrive return at
    // once.
    destroyed_ = true;
    // Nothing may fire between here and the end of the loop.
    timers_.KillAll();
    parts_.quit();
}

void MainWindow::HotKeyPressed(HotKey key) {
    if (destroyed_) return;
    switch (key) {
    case HotKey::CheckMail: PostCommand(CMD_CHECK, kOriginHotKey); break;
    case HotKey::StartMailer: PostCommand(CMD_START_MAILER); break;
    // The header overview needs the header dialog setting and at least one new or filtered mail,
    // else it beeps.
    case HotKey::MailHeader:
        if (settings_.action.DialogReadHeader == 1 &&
            state_.newCount + state_.filteredCount >= 1)
            PostCommand(CMD_OVERVIEW);
        else
            parts_.desktop->Beep();
        break;
    }
}

void MainWindow::StartPollTimer() {
    state_.countdown = settings_.account.Poll;
    const LocalClock now = parts_.desktop->Now();
    // The first tick lands on the next full minute, e.g. at second 45 after 15000 ms; PollTick
    // then restarts the timer with whole minutes.
    timers_.Start(kTimerPoll, kMinuteMs - 1000 * now.second);
}

void MainWindow::StartConnectionWatch() {
    if (!parts_.dialup->Bound()) return;
    // The state at start is recorded so a connection already up does not count as new.
    state_.connectionSeen = parts_.dialup->IsConnected() != 0 ? 1 : 0;
    timers_.Start(kTimerConnectionWatch, kConnectionWatchMs);
}

void MainWindow::Timer(int id) {
    if (destroyed_) return;
    switch (id) {
    case kTimerPoll: PollTick(); break;
    case kTimerClose:
        timers_.Kill(kTimerClose);
        Destroy();
        break;
    case kTimerHangup:
        // Only a line this program dialed is hung up, and the timer is killed so it acts once.
        if (state_.selfDialed) parts_.dialup->Disconnect();
        timers_.Kill(kTimerHangup);
        break;
    case kTimerConnectionWatch: ConnectionWatchTick(); break;
    case kTimerConnectDelay:
        timers_.Kill(kTimerConnectDelay);
        // After the delay the check still needs a live connection and an active account.
        if (parts_.dialup->IsConnected() != 0 && settings_.account.Active == 1)
            PostCommand(CMD_CHECK, kOriginAutomatic);
        break;
    default: break;
    }
}

void MainWindow::PollTick() {
    // Replaces the shortened first interval with a full minute, once.
    if (firstTick_) {
        timers_.Start(kTimerPoll, kMinuteMs);
        firstTick_ = false;
    }
    const AccountSettings& account = settings_.account;
    // Inactive or polling off: the countdown is left untouched.
    if (account.Active != 1 || account.Poll == 0) return;
    // Counts down the minutes, e.g. Poll 5 checks on every fifth tick.
    if (--state_.countdown != 0) return;

    // No mail program known by window or title: check without looking for it.
    if (state_.mailerWindow == 0 && account.MailTitle.empty()) {
        PostCommand(CMD_CHECK, kOriginAutomatic);
        state_.countdown = account.Poll;
        return;
    }
    const bool mailerRuns = parts_.mailer && parts_.mailer->FindMailerWindow();
    bool skip = false;
    // With the mail program running, MailMute 0 always checks, 1 checks only under -e, and any
    // other value skips this round; the countdown restarts either way.
    if (mailerRuns)
        skip = !(account.MailMute == 0 || (account.MailMute == 1 && instance_.ignoreMailer));
    if (!skip) PostCommand(CMD_CHECK, kOriginAutomatic);
    state_.countdown = account.Poll;
}

void MainWindow::ConnectionWatchTick() {
    const DialupSettings& dial = settings_.dialup;
    if (dial.CheckOnConnect != 1 || state_.checking != 0) return;
    // While a connection is already seen only its drop is noted, so only a newly appearing
    // connection can start a check.
    if (state_.connectionSeen == 1) {
        if (parts_.dialup->IsConnected() == 0) state_.connectionSeen = 0;
        return;
    }
    if (parts_.dialup->IsConnected() == 0) return;
    state_.connectionSeen = 1;
    // The connection is recorded as seen even when no check follows.
    if (state_.dialIdle != 1 || settings_.account.Active != 1) return;
    if (dial.CheckDelay == 0) {
        PostCommand(CMD_CHECK, kOriginAutomatic);
        return;
    }
    // A line this program dialed itself gets no delayed check; another connection waits CheckDelay
    // seconds, and Timer checks again before posting.
    if (state_.selfDialed) return;
    timers_.Start(kTimerConnectDelay, dial.CheckDelay * 1000);
}

}  // namespace melder
