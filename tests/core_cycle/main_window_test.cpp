// The main window's timers, tray clicks, menus, guards and close sequence.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/tray_menus.h"
#include "hub_fixture.h"
#include "platform/popup_menu.h"

namespace melder::test {
namespace {

const std::string kEnding = "Melder wird beendet ...";

std::string Clock(LocalClock t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

LocalClock AddMinutes(LocalClock t, int minutes) {
    int m = t.hour * 60 + t.minute + minutes;
    return {(m / 60) % 24, m % 60, 0};
}

class WindowTest : public HubTest {};

// StartPollTimer at 09:58:30 waits 30 s so the ticks land on full minutes, and each tick after
// that is 60 s apart. Each tick counts the countdown down by one. From 10, the ninth tick (10:07)
// leaves 1, and the tenth tick, at 09:58 + 10 minutes = 10:08, runs the check. The countdown then
// goes back to the full Poll value.
TEST_F(WindowTest, FirstTimedCheckComesOnTheMinuteAfterTheCountdown) {
    settings.account.Poll = 10;
    desktop.now = {9, 58, 30};
    Create();
    window->StartPollTimer();
    EXPECT_EQ(window->timers().Interval(kTimerPoll), 30000) << "first tick at 09:59:00";
    EXPECT_EQ(state.countdown, 10);

    std::string checkedAt;
    LocalClock tick{9, 58, 0};
    // The loop stops at the first tick that led to a check. Its 12-minute bound lets a late check
    // show up as a wrong clock time rather than hang the test.
    for (int minute = 1; minute <= 12 && checkedAt.empty(); ++minute) {
        tick = AddMinutes({9, 58, 0}, minute);
        desktop.now = tick;
        window->Timer(kTimerPoll);
        EXPECT_EQ(window->timers().Interval(kTimerPoll), 60000);
        // Ticks only post the check, so the check is counted only after the posted work has run.
        RunPosted();
        if (!checker.calls.empty()) checkedAt = Clock(tick);
    }
    EXPECT_EQ(checkedAt, "10:08");
    EXPECT_EQ(checker.calls.front(), std::make_pair(1, 0)) << "a timed check is automatic";
    EXPECT_EQ(state.countdown, 10);
}

// 12:34:50 is 10 s before 12:35:00, so the first interval is 10000 ms.
TEST_F(WindowTest, FirstTickFallsOnTheNextFullMinute) {
    desktop.now = {12, 34, 50};
    Create();
    window->StartPollTimer();
    EXPECT_EQ(window->timers().Interval(kTimerPoll), 10000);
}

// Neither tick counts down. A countdown still at 1 proves that a switched-off account and a zero
// Poll are both skipped before the countdown is touched, not just before the check.
TEST_F(WindowTest, PollTimerIsSilentWhileSwitchedOffOrWithoutPoll) {
    settings.account.Poll = 1;
    Create();
    window->StartPollTimer();
    settings.account.Active = 0;
    window->Timer(kTimerPoll);
    settings.account.Active = 1;
    settings.account.Poll = 0;
    window->Timer(kTimerPoll);
    RunPosted();
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_EQ(state.countdown, 1);
}

// One row of the mail-program rule. mailerRuns is what the fake lookup reports, and checks is
// whether the timed check must run.
struct MuteRow {
    bool mailerRuns;
    int mailMute;
    bool ignoreMailer;
    bool checks;
};

class MailMuteRule : public HubTest, public ::testing::WithParamInterface<MuteRow> {};

// The countdown restarts whether the timed check runs or is held back.
TEST_P(MailMuteRule, HoldsTimedChecksBackWhileTheMailProgramRuns) {
    const MuteRow& row = GetParam();
    settings.account.Poll = 5;
    settings.account.MailTitle = "*Thunderbird*";
    settings.account.MailMute = row.mailMute;
    instance.ignoreMailer = row.ignoreMailer;
    mailer.running = row.mailerRuns;
    Create();
    window->StartPollTimer();
    // A countdown of 1 makes the very next tick the timed one.
    state.countdown = 1;
    window->Timer(kTimerPoll);
    RunPosted();
    EXPECT_EQ(!checker.calls.empty(), row.checks);
    EXPECT_EQ(state.countdown, 5);
    // The running program is looked up once per timed tick in every row, even when MailMute is 0
    // or the lookup ends up not mattering.
    EXPECT_EQ(mailer.lookups, 1);
}

// The rows show what holds a check back. It is held back when the program runs and MailMute is 1
// without ignoreMailer, or MailMute is 2 even with ignoreMailer. When it is not running, or
// MailMute is 0, the check always goes ahead.
INSTANTIATE_TEST_SUITE_P(Mailer, MailMuteRule,
                         ::testing::Values(MuteRow{false, 1, false, true},
                                           MuteRow{true, 1, false, false},
                                           MuteRow{true, 1, true, true},  // -e
                                           MuteRow{true, 0, false, true},
                                           MuteRow{true, 2, true, false}));

// With an empty MailTitle the lookup is skipped entirely and the timed check runs.
TEST_F(WindowTest, WithoutATitlePatternTheMailProgramIsNotLookedFor) {
    settings.account.Poll = 3;
    Create();
    window->StartPollTimer();
    state.countdown = 1;
    window->Timer(kTimerPoll);
    RunPosted();
    EXPECT_EQ(mailer.lookups, 0);
    EXPECT_EQ(checker.calls.size(), 1u);
}

struct MenuTimeRow {
    LocalClock now;
    int32_t countdown;
    const char* text;
};

class CheckItemTime : public ::testing::TestWithParam<MenuTimeRow> {};

// The time shown is now + countdown minutes, seconds dropped, wrapped at midnight. For example,
// 22:30 + 3000 min = 1350 + 3000 = 4350 min, and 4350 mod 1440 = 30, giving 00:30.
TEST_P(CheckItemTime, ShowsTheTimeOfTheNextTimedCheck) {
    EXPECT_EQ(CheckItemText(true, GetParam().now, GetParam().countdown), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Times, CheckItemTime,
    ::testing::Values(MenuTimeRow{{23, 55, 0}, 10, "&Ist Post da?         (00:05)"},
                      MenuTimeRow{{9, 58, 30}, 10, "&Ist Post da?         (10:08)"},
                      MenuTimeRow{{0, 0, 0}, 0, "&Ist Post da?         (00:00)"},
                      MenuTimeRow{{22, 30, 0}, 3000, "&Ist Post da?         (00:30)"}));

// One tray-menu condition row. showsTime is whether the check item carries the "(HH:MM)" of the
// next timed check.
struct MenuRuleRow {
    int poll;
    int active;
    int noSelfConnect;
    bool connected;
    int mailMute;
    bool mailerRuns;
    bool showsTime;
};

class TrayMenuRules : public HubTest, public ::testing::WithParamInterface<MenuRuleRow> {};

// Per the rows, the time appears only when Poll > 0, Active is 1, and the mail program is not
// muting checks. With NoSelfConnect it also needs a live dialup connection.
TEST_P(TrayMenuRules, CheckItemAndToggleText) {
    const MenuRuleRow& row = GetParam();
    settings.account.Poll = static_cast<uint16_t>(row.poll);
    settings.account.Active = row.active;
    settings.account.MailMute = row.mailMute;
    settings.account.MailTitle = "*Mutt*";
    settings.dialup.NoSelfConnect = row.noSelfConnect;
    dialup.connected = row.connected;
    mailer.running = row.mailerRuns;
    desktop.now = {23, 55, 0};
    // The rows that set dialup.connected rely on Create(true).
    Create(true);
    // 23:55 plus a countdown of 10 gives the 00:05 expected below.
    state.countdown = 10;
    tray.Press(TrayMouse::RightDown);
    ASSERT_EQ(tray.shownMenus.size(), 1u);
    PopupMenu* menu = tray.shownMenus.back();
    EXPECT_EQ(menu, window->trayMenu());
    EXPECT_EQ(menu->Text(CMD_CHECK),
              row.showsTime ? "&Ist Post da?         (00:05)" : "&Ist Post da?");
    // The toggle text depends on Active alone, not on any of the other row fields.
    EXPECT_EQ(menu->Text(CMD_TOGGLE_ACTIVE), row.active == 1 ? "&Deaktivieren" : "&Aktivieren");
}

INSTANTIATE_TEST_SUITE_P(Conditions, TrayMenuRules,
                         ::testing::Values(MenuRuleRow{10, 1, 0, false, 1, false, true},
                                           MenuRuleRow{0, 1, 0, false, 1, false, false},
                                           MenuRuleRow{10, 0, 0, false, 1, false, false},
                                           MenuRuleRow{10, 1, 1, false, 1, false, false},
                                           MenuRuleRow{10, 1, 1, true, 1, false, true},
                                           MenuRuleRow{10, 1, 0, false, 1, true, false},
                                           MenuRuleRow{10, 1, 0, false, 0, true, true}));

// One state row for the tray menu. overviewEnabled and defaultId are the expected greying of the
// overview item and the menu's default item.
struct DefaultRow {
    int32_t newCount;
    int32_t filtered;
    int readHeader;
    int showHeader;
    bool windowOpen;
    bool overviewEnabled;
    int defaultId;
};

class TrayMenuDefault : public HubTest, public ::testing::WithParamInterface<DefaultRow> {};

// Per the rows, the overview item is enabled only with new or filtered mail, DialogReadHeader set
// and no notification window open. It becomes the default only when also enabled by new mail with
// ShowHeader; otherwise the mail-program item is the default.
TEST_P(TrayMenuDefault, OverviewItemAndDefault) {
    const DefaultRow& row = GetParam();
    settings.action.DialogReadHeader = row.readHeader;
    settings.action.ShowHeader = row.showHeader;
    Create();
    state.newCount = row.newCount;
    state.filteredCount = row.filtered;
    state.notificationWindow = row.windowOpen ? SomeWindow(1) : nullptr;
    tray.Press(TrayMouse::RightDown);
    PopupMenu* menu = window->trayMenu();
    EXPECT_EQ(menu->IsEnabled(CMD_OVERVIEW), row.overviewEnabled);
    EXPECT_EQ(menu->DefaultId(), row.defaultId);
}

INSTANTIATE_TEST_SUITE_P(
    States, TrayMenuDefault,
    ::testing::Values(DefaultRow{2, 0, 1, 1, false, true, CMD_OVERVIEW},
                      DefaultRow{2, 0, 1, 0, false, true, CMD_START_MAILER},
                      DefaultRow{2, 0, 0, 1, false, false, CMD_START_MAILER},
                      DefaultRow{2, 0, 1, 1, true, false, CMD_START_MAILER},
                      DefaultRow{0, 1, 1, 1, false, true, CMD_START_MAILER},
                      DefaultRow{0, 0, 1, 1, false, false, CMD_START_MAILER}));

// The second right-click shows the menu re-evaluated after Mail was set, so the enabled state is
// worked out on every opening.
TEST_F(WindowTest, MailProgramItemIsGreyedWithoutAMailProgram) {
    Create();
    tray.Press(TrayMouse::RightDown);
    EXPECT_FALSE(window->trayMenu()->IsEnabled(CMD_START_MAILER));
    settings.account.Mail = "mutt";
    tray.Press(TrayMouse::RightDown);
    EXPECT_TRUE(window->trayMenu()->IsEnabled(CMD_START_MAILER));
}

// Shift is read when the choice is made, not when the menu was opened.
TEST_F(WindowTest, MenuChoiceArrivesAsCommand) {
    Create();
    tray.Press(TrayMouse::RightDown);
    desktop.shift = true;
    window->trayMenu()->Choose(CMD_CHECK);
    EXPECT_TRUE(checker.calls.empty()) << "the choice is posted, not run inside the menu";
    RunPosted();
    ASSERT_EQ(checker.calls.size(), 1u);
    EXPECT_EQ(checker.calls[0], std::make_pair(0, 1)) << "menu with Shift asks for a fresh listing";
}

// While dialogsFree is 0 the menu is never shown. An open settings dialog is raised instead, and
// without one the press just beeps once.
TEST_F(WindowTest, RightClickWhileASettingsDialogIsOpenRaisesIt) {
    Create();
    state.dialogsFree = 0;
    state.settingsDialog = SomeWindow(2);
    tray.Press(TrayMouse::RightDown);
    EXPECT_TRUE(tray.shownMenus.empty());
    EXPECT_EQ(desktop.raised, std::vector<QWidget*>{SomeWindow(2)});

    state.settingsDialog = nullptr;
    tray.Press(TrayMouse::RightDown);
    EXPECT_TRUE(tray.shownMenus.empty());
    EXPECT_EQ(desktop.beeps, 1);
}

// The order matters: the settings dialog is raised before the notification window.
TEST_F(WindowTest, LeftPressRaisesSettingsDialogThenNotificationWindow) {
    Create();
    state.settingsDialog = SomeWindow(2);
    state.notificationWindow = SomeWindow(1);
    tray.Press(TrayMouse::LeftDown);
    EXPECT_EQ(desktop.raised, (std::vector<QWidget*>{SomeWindow(2), SomeWindow(1)}));
}

// opensOverview is true when the double click must open the overview; otherwise it must start the
// mail program once.
struct DoubleClickRow {
    int32_t newCount;
    int readHeader;
    int showHeader;
    bool opensOverview;
};

class DoubleClick : public HubTest, public ::testing::WithParamInterface<DoubleClickRow> {};

// Mail is set so the mail-program path can actually activate.
TEST_P(DoubleClick, OpensOverviewOrStartsTheMailProgram) {
    const DoubleClickRow& row = GetParam();
    settings.account.Mail = "mutt";
    settings.action.DialogReadHeader = row.readHeader;
    settings.action.ShowHeader = row.showHeader;
    Create();
    state.newCount = row.newCount;
    tray.Press(TrayMouse::LeftDoubleClick);
    EXPECT_EQ(notification.overviews.size(), row.opensOverview ? 1u : 0u);
    EXPECT_EQ(mailer.activations, row.opensOverview ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(States, DoubleClick,
                         ::testing::Values(DoubleClickRow{2, 1, 1, true},
                                           DoubleClickRow{2, 1, 0, false},
                                           DoubleClickRow{2, 0, 1, false},
                                           DoubleClickRow{0, 1, 1, false}));

// The first two calls open an overview, with different variant numbers for new mail and no new
// mail. The third finds the window open and refreshes it instead of opening another. All three
// calls are remembered.
TEST_F(WindowTest, OverviewChoosesVariantOrRefreshesTheOpenWindow) {
    settings.action.DialogReadHeader = 1;
    Create();
    state.newCount = 1;
    window->Command(CMD_OVERVIEW);
    state.newCount = 0;
    window->Command(CMD_OVERVIEW);
    state.notificationWindow = SomeWindow(1);
    window->Command(CMD_OVERVIEW);
    EXPECT_EQ(notification.overviews, (std::vector<int>{109, 114}));
    EXPECT_EQ(notification.refreshes, 1);
    EXPECT_EQ(notification.remembered, 3);
}

// The check with two new messages sets the new-mail icon and a tooltip first, so the toggle has
// both to keep or change.
TEST_F(WindowTest, ToggleSwitchesIconButKeepsTooltip) {
    Create();
    checker.results = {{2}};
    Check(kOriginMenu);
    const std::string tooltip = tray.tooltip;
    window->Command(CMD_TOGGLE_ACTIVE);
    EXPECT_EQ(settings.account.Active, 0);
    EXPECT_EQ(tray.icon, kIconNewMailOff);
    EXPECT_EQ(tray.tooltip, tooltip);
    // The toggle's Modify passes no tooltip at all, which is why the text stays.
    EXPECT_FALSE(tray.calls.back().tooltip.has_value());
    // Each toggle is written straight to the ini file as "0" or "1".
    EXPECT_EQ(ini.ReadString(kSectionAccount, "Active", ""), "0");

    window->Command(CMD_TOGGLE_ACTIVE);
    EXPECT_EQ(tray.icon, kIconNewMail);
    EXPECT_EQ(ini.ReadString(kSectionAccount, "Active", ""), "1");
}

// With ShowIcon 0 the check leaves no icon, and toggling must not add one back.
TEST_F(WindowTest, ToggleDoesNotBringBackARemovedIcon) {
    settings.action.ShowIcon = 0;
    Create();
    Check(kOriginMenu);
    ASSERT_FALSE(tray.shown);
    window->Command(CMD_TOGGLE_ACTIVE);
    EXPECT_FALSE(tray.shown);
}

// A running check and a cleared dialogsFree both refuse dialogs, each with its own information
// message. rfind(text, 0) == 0 is a starts-with test on the message.
TEST_F(WindowTest, DialogsAreRefusedWhileBusy) {
    Create();
    state.checking = 1;
    window->Command(CMD_PROPERTIES);
    state.checking = 0;
    state.dialogsFree = 0;
    window->Command(CMD_ABOUT);
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].flags, kMbIconInformation);
    EXPECT_EQ(presenter.shown[0].text.rfind("Melder l\xE4sst derzeit keine Bearbeitung", 0), 0u);
    EXPECT_EQ(presenter.shown[1].text.rfind("Melder kann derzeit keine Programminformationen", 0),
              0u);
}

// Each dialog runs with dialogsFree at 0 and leaves it back at 1 afterwards.
TEST_F(WindowTest, DialogRunsWithTheDialogsFreeFlagCleared) {
    Create();
    window->Command(CMD_PROPERTIES);
    window->Command(CMD_ABOUT);
    EXPECT_EQ(dialogs.opened, (std::vector<int>{CMD_PROPERTIES, CMD_ABOUT}));
    EXPECT_EQ(dialogs.dialogsFreeWhileOpen, (std::vector<int>{0, 0}));
    EXPECT_EQ(state.dialogsFree, 1);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(WindowTest, MailProgramCommandExplainsAMissingMailProgram) {
    Create();
    window->Command(CMD_START_MAILER);
    EXPECT_EQ(mailer.activations, 0);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text.rfind("Um mit einem Doppelklick", 0), 0u);
}

// One close-sequence state. atOnce is whether the posted close ends the window without waiting for
// the close timer.
struct CloseRow {
    int32_t newCount;
    int attentionAck;
    int dialIdle;
    bool atOnce;
};

class CloseSequence : public HubTest, public ::testing::WithParamInterface<CloseRow> {};

// Per the rows, closing waits when there is unacknowledged new mail (newCount > 0, attentionAck 0)
// or a busy dialup (dialIdle 0). A negative newCount counts as none. While waiting, it
// acknowledges the mail, aborts the dialup if needed, and arms a 1000 ms close timer whose tick
// finishes the job.
TEST_P(CloseSequence, EndsAtOnceOrAfterTheCloseTimer) {
    const CloseRow& row = GetParam();
    Create();
    state.newCount = row.newCount;
    state.attentionAck = row.attentionAck;
    state.dialIdle = row.dialIdle;
    window->Command(CMD_EXIT);
    EXPECT_EQ(tray.icon, kIconBusy);
    EXPECT_EQ(tray.tooltip, kEnding);
    EXPECT_FALSE(window->destroyed()) << "exit posts the close request";
    RunPosted();
    EXPECT_EQ(window->destroyed(), row.atOnce);
    if (!row.atOnce) {
        EXPECT_EQ(state.attentionAck, 1);
        EXPECT_EQ(state.dialAbort, row.dialIdle == 0 ? 1 : 0);
        EXPECT_EQ(window->timers().Interval(kTimerClose), 1000);
        EXPECT_EQ(quits, 0);
        window->Timer(kTimerClose);
    }
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(quits, 1);
    // In both paths the history is saved exactly once.
    EXPECT_EQ(store.saves, 1);
    EXPECT_FALSE(tray.shown);
    EXPECT_EQ(state.iconShown, 0);
}

INSTANTIATE_TEST_SUITE_P(States, CloseSequence,
                         ::testing::Values(CloseRow{0, 0, 1, true}, CloseRow{-1, 0, 1, true},
                                           CloseRow{3, 0, 1, false}, CloseRow{3, 1, 1, true},
                                           CloseRow{0, 0, 0, false}));

// RequestClose destroys at once, stopping the poll timer and cancelling the notification window.
// Every later command, tick, click or second close request must then be ignored. Unchanged counts
// of checks, tray calls, menus, quits and saves prove that.
TEST_F(WindowTest, DestructionStopsEverythingAndIgnoresLateEvents) {
    Create();
    window->StartPollTimer();
    state.notificationWindow = SomeWindow(1);
    window->RequestClose();
    ASSERT_TRUE(window->destroyed());
    EXPECT_FALSE(window->timers().IsActive(kTimerPoll));
    EXPECT_EQ(notification.cancels, 1);
    const size_t calls = tray.calls.size();
    window->Command(CMD_CHECK, kOriginMenu);
    window->Timer(kTimerPoll);
    tray.Press(TrayMouse::RightDown);
    window->RequestClose();
    RunPosted();
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_EQ(tray.calls.size(), calls);
    EXPECT_TRUE(tray.shownMenus.empty());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(store.saves, 1);
}

// QueryEndSession is called from inside the running check. It must answer yes, cancel the check
// and clear the checking flag before the check returns.
TEST_F(WindowTest, EndOfSessionCancelsTheRunningCheck) {
    Create();
    checker.results = {{-1, 0, "abgebrochen"}};
    checker.whileChecking = [&] {
        EXPECT_TRUE(window->QueryEndSession());
        EXPECT_EQ(checker.cancels, 1);
        EXPECT_EQ(state.checking, 0);
    };
    Check(kOriginAutomatic);
    RunPosted();
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(quits, 1);
}

// Exit comes from the check menu while the check runs. The three results and UseScrollLock would
// normally show an icon and start a blinker, so none of either means the result was dropped.
TEST_F(WindowTest, ExitDuringACheckCancelsItAndEndsWithoutAShownResult) {
    Create();
    checker.results = {{3}};
    checker.whileChecking = [&] {
        tray.Press(TrayMouse::RightDown);
        window->checkMenu()->Choose(CMD_EXIT);
        RunPosted();
    };
    settings.action.UseScrollLock = 1;
    Check(kOriginMenu);
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(checker.cancels, 1);
    EXPECT_FALSE(tray.shown);
    EXPECT_EQ(attention.blinkers, 0);
    EXPECT_EQ(state.checking, 0);
}

// Reload(1) while a settings dialog is open: the notification window is still cancelled, but the
// reload is refused. A warning is shown with the settings dialog as its owner, and the posted
// automatic check still follows.
TEST_F(WindowTest, ReloadIsRefusedWhileBusyButTheCheckStillFollows) {
    Create();
    state.settingsDialog = SomeWindow(2);
    state.notificationWindow = SomeWindow(1);
    window->Reload(1);
    EXPECT_EQ(notification.cancels, 1);
    EXPECT_EQ(store.reloads, 0);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].flags, kMbIconExclamation);
    EXPECT_EQ(presenter.shown[0].owner, SomeWindow(2));
    EXPECT_EQ(presenter.shown[0].text.rfind("Sie haben Melder mit der Option \"-r\"", 0), 0u);
    RunPosted();
    EXPECT_EQ(checker.calls, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// Reload(0) reloads settings and history (one history load, with argument 0) but posts no check
// and shows no message.
TEST_F(WindowTest, ReloadLoadsConfigurationAndHistory) {
    Create();
    window->Reload(0);
    RunPosted();
    EXPECT_EQ(store.reloads, 1);
    EXPECT_EQ(store.historyLoads, std::vector<int>{0});
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_TRUE(presenter.shown.empty());
}

// Busy(1) sets the checking flag from outside, so a menu check is refused until Busy(0) clears it.
TEST_F(WindowTest, BusyMessageSetsTheCheckingFlag) {
    Create();
    window->Busy(1);
    Check(kOriginMenu);
    EXPECT_TRUE(checker.calls.empty());
    window->Busy(0);
    Check(kOriginMenu);
    EXPECT_EQ(checker.calls.size(), 1u);
}

// For the header hotkey, filtered mail alone is enough once DialogReadHeader is set. Unlike the
// menu, the check hotkey yields (0, 0) even with Shift held.
TEST_F(WindowTest, HotKeys) {
    settings.account.Mail = "mutt";
    Create();
    window->HotKeyPressed(HotKey::MailHeader);
    EXPECT_EQ(desktop.beeps, 1) << "nothing to show";
    settings.action.DialogReadHeader = 1;
    state.filteredCount = 1;
    window->HotKeyPressed(HotKey::MailHeader);
    window->HotKeyPressed(HotKey::StartMailer);
    desktop.shift = true;
    window->HotKeyPressed(HotKey::CheckMail);
    RunPosted();
    EXPECT_EQ(notification.overviews.size(), 1u);
    EXPECT_EQ(mailer.activations, 1);
    EXPECT_EQ(checker.calls, (std::vector<std::pair<int, int>>{{0, 0}}));
}

// The watch ticks every 3000 ms. A new connection sets connectionSeen and arms a CheckDelay × 1000
// = 20000 ms one-shot delay. The delay's tick checks only if the connection is still up, and then
// stops itself.
TEST_F(WindowTest, ConnectionWatchChecksAfterTheConnectDelay) {
    settings.dialup.CheckOnConnect = 1;
    settings.dialup.CheckDelay = 20;
    Create(true);
    window->StartConnectionWatch();
    EXPECT_EQ(window->timers().Interval(kTimerConnectionWatch), 3000);
    EXPECT_EQ(state.connectionSeen, 0);

    window->Timer(kTimerConnectionWatch);
    EXPECT_FALSE(window->timers().IsActive(kTimerConnectDelay));
    dialup.connected = true;
    window->Timer(kTimerConnectionWatch);
    EXPECT_EQ(state.connectionSeen, 1);
    EXPECT_EQ(window->timers().Interval(kTimerConnectDelay), 20000);
    window->Timer(kTimerConnectDelay);
    RunPosted();
    EXPECT_EQ(checker.calls.size(), 1u);
    EXPECT_FALSE(window->timers().IsActive(kTimerConnectDelay));

    // Gone and back, but gone again when the delay is over: no check.
    dialup.connected = false;
    window->Timer(kTimerConnectionWatch);
    EXPECT_EQ(state.connectionSeen, 0);
    dialup.connected = true;
    window->Timer(kTimerConnectionWatch);
    dialup.connected = false;
    window->Timer(kTimerConnectDelay);
    RunPosted();
    EXPECT_EQ(checker.calls.size(), 1u);
}

// With CheckDelay 0 the watch tick checks directly, with no delay timer.
TEST_F(WindowTest, ConnectionWatchWithoutDelayChecksAtOnce) {
    settings.dialup.CheckOnConnect = 1;
    settings.dialup.CheckDelay = 0;
    Create(true);
    window->StartConnectionWatch();
    dialup.connected = true;
    window->Timer(kTimerConnectionWatch);
    RunPosted();
    EXPECT_EQ(checker.calls.size(), 1u);
}

// Without the bound dialup, StartConnectionWatch arms nothing even with CheckOnConnect set.
TEST_F(WindowTest, ConnectionWatchNeedsBoundDialup) {
    settings.dialup.CheckOnConnect = 1;
    Create(false);
    window->StartConnectionWatch();
    EXPECT_FALSE(window->timers().IsActive(kTimerConnectionWatch));
}

}  // namespace
}  // namespace melder::test
