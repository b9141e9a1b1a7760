// The check cycle's rules, run through the main window's check command
// with a scripted status check.
#include <gtest/gtest.h>

#include "core/tray_display.h"
#include "hub_fixture.h"
#include "platform/popup_menu.h"

namespace melder::test {
namespace {

// Expected tooltips are built from the fixture's prefix "Post: " followed by a table text in
// Windows-1252 bytes.
const std::string kChecking = "Post: Pr\xFC" "fung auf Posteingang";
const std::string kNoMail = "Post: Keine Post da";
const std::string kNotYetChecked = "Post: Noch keine Post\xFC" "berpr\xFC" "fung durchgef\xFC" "hrt";

class CycleTest : public HubTest {};

// The script returns 2 new messages. whileChecking runs inside the status check and sees the
// in-between state: checking set, countdown parked at -1, and the checking icon. Afterwards the
// countdown is re-armed to Poll, here 7.
TEST_F(CycleTest, ShowsCheckingThenResultAndRearmsCountdown) {
    settings.account.Poll = 7;
    Create();
    checker.results = {{2}};
    checker.whileChecking = [&] {
        EXPECT_EQ(state.checking, 1);
        EXPECT_EQ(state.countdown, -1);
        EXPECT_EQ(tray.icon, kIconChecking);
        EXPECT_EQ(tray.tooltip, kChecking);
    };
    Check(kOriginAutomatic);
    ASSERT_EQ(checker.calls.size(), 1u);
    ASSERT_FALSE(tray.calls.empty());
    // The icon is added to the tray before any later modification, so the first recorded tray call
    // must be Add.
    EXPECT_EQ(tray.calls.front().op, TrayOperation::Add);
    EXPECT_EQ(tray.icon, kIconNewMail);
    EXPECT_EQ(tray.tooltip, "Post: 2 Nachrichten sind da");
    EXPECT_EQ(state.checking, 0);
    EXPECT_EQ(state.countdown, 7);
    EXPECT_EQ(state.checkedOnce, 1);
}

struct StartupRow {
    int32_t restoredNew;
    int32_t restoredFiltered;
    int icon;
    std::string tooltip;
};

class StartupWithoutCheck : public HubTest, public ::testing::WithParamInterface<StartupRow> {};

// CheckOnStartup 0: the start-up request shows the last run's result without
// talking to the server, and raises nothing because nothing changed.
TEST_P(StartupWithoutCheck, ShowsLastRunWithoutSignals) {
    // Each row restores the previous run's counts before the window is created, then makes a
    // start-up request with CheckOnStartup 0.
    const StartupRow& row = GetParam();
    settings.action.CheckOnStartup = 0;
    settings.action.ShowDialog = 1;
    state.newCount = row.restoredNew;
    state.filteredCount = row.restoredFiltered;
    Create();
    Check(kOriginStartup);
    RunPosted();

    EXPECT_TRUE(checker.calls.empty());
    ASSERT_FALSE(tray.calls.empty());
    // Because no check follows, the very first icon is already the idle one instead of the
    // checking icon.
    EXPECT_EQ(tray.calls.front().iconId, kIconIdle) << "no checking icon when no check follows";
    EXPECT_EQ(tray.icon, row.icon);
    EXPECT_EQ(tray.tooltip, row.tooltip);
    // Restored counts are not a change, so no blinker, sound or overview may start, even with
    // ShowDialog on.
    EXPECT_EQ(attention.blinkers, 0);
    EXPECT_TRUE(attention.sounds.empty());
    EXPECT_TRUE(notification.overviews.empty());
    EXPECT_EQ(state.checking, 0);
}

// The rows cover singular and plural of both the new-mail and the filtered text, and the case
// where nothing has been checked yet.
INSTANTIATE_TEST_SUITE_P(
    Restored, StartupWithoutCheck,
    ::testing::Values(StartupRow{0, 0, kIconIdle, kNotYetChecked},
                      StartupRow{3, 0, kIconNewMail, "Post: 3 Nachrichten sind da"},
                      StartupRow{1, 0, kIconNewMail, "Post: 1 Nachricht ist da"},
                      StartupRow{0, 2, kIconIdle, "Post: Keine Post da (2 Nachrichten gefiltert)"},
                      StartupRow{0, 1, kIconIdle, "Post: Keine Post da (1 Nachricht gefiltert)"}));

// When switched off, the checking icon still comes first, unlike the CheckOnStartup 0 case, but no
// check runs and the icon ends as idle-off.
TEST_F(CycleTest, StartupWhileSwitchedOffDoesNotCheck) {
    settings.account.Active = 0;
    Create();
    Check(kOriginStartup);
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_EQ(tray.calls.front().iconId, kIconChecking);
    EXPECT_EQ(tray.icon, kIconIdleOff);
}

// Script 2, 2, 3, 0. The first 2 is a change from the start and signals once. The repeated 2
// signals nothing. 3 signals again. The drop to 0 changes the count but raises no signal, so the
// blinker count stays at 2.
TEST_F(CycleTest, SignalsOnlyWhenTheNewCountChanges) {
    settings.action.ShowDialog = 1;
    settings.action.PlaySound = 1;
    settings.action.UseScrollLock = 1;
    settings.action.Sound = "/usr/share/sounds/post.wav";
    Create();
    checker.results = {{2}, {2}, {3}, {0}};

    Check(kOriginAutomatic);
    RunPosted();
    EXPECT_EQ(attention.blinkers, 1);
    EXPECT_EQ(attention.sounds, std::vector<std::string>{"/usr/share/sounds/post.wav"});
    // The expected overview dialog id is whatever the window passes to RunOverview for new mail.
    EXPECT_EQ(notification.overviews, std::vector<int>{114});

    Check(kOriginAutomatic);  // the same two messages again
    RunPosted();
    EXPECT_EQ(attention.blinkers, 1);
    EXPECT_EQ(attention.sounds.size(), 1u);
    EXPECT_EQ(notification.overviews.size(), 1u);

    Check(kOriginAutomatic);  // one more
    RunPosted();
    EXPECT_EQ(attention.blinkers, 2);
    EXPECT_EQ(attention.sounds.size(), 2u);
    EXPECT_EQ(notification.overviews.size(), 2u);

    Check(kOriginAutomatic);  // all read elsewhere
    RunPosted();
    EXPECT_EQ(attention.blinkers, 2);
    EXPECT_EQ(tray.tooltip, kNoMail);
}

TEST_F(CycleTest, SwitchedOffSignalsStaySilent) {
    settings.action.PlaySound = 0;
    settings.action.UseScrollLock = 0;
    Create();
    checker.results = {{4}};
    Check(kOriginMenu);
    EXPECT_EQ(attention.blinkers, 0);
    EXPECT_TRUE(attention.sounds.empty());
}

TEST_F(CycleTest, ThreeNewWithOneFilteredCountsAllThreeInTheTooltip) {
    settings.action.UseScrollLock = 1;
    Create();
    // The script gives 2 new and 1 filtered. The state keeps them apart, while the tooltip shows
    // their sum, 3, and the blinker starts for new mail.
    checker.results = {{2, 1}};
    Check(kOriginAutomatic);
    EXPECT_EQ(state.newCount, 2);
    EXPECT_EQ(state.filteredCount, 1);
    EXPECT_EQ(tray.tooltip, "Post: 3 Nachrichten sind da");
    EXPECT_EQ(tray.icon, kIconNewMail);
    EXPECT_EQ(attention.blinkers, 1);
}

// A new count of -1 means failure. The tooltip shows the status text that FakeChecker left in the
// state, and Active selects between the error icon and the error-off icon.
TEST_F(CycleTest, FailureShowsReasonWithErrorIconByActive) {
    Create();
    checker.results = {{-1, 0, "Verbindung abgelehnt"}};
    Check(kOriginAutomatic);
    EXPECT_EQ(tray.icon, kIconError);
    EXPECT_EQ(tray.tooltip, "Post: Verbindung abgelehnt");
    EXPECT_EQ(attention.blinkers, 0);

    settings.account.Active = 0;
    checker.results = {{-1, 0, "Zeit abgelaufen"}};
    Check(kOriginMenu);
    EXPECT_EQ(tray.icon, kIconErrorOff);
    EXPECT_EQ(tray.tooltip, "Post: Zeit abgelaufen");
}

// The prefix is 62 characters, 60 x's plus ": ". Cut to 63, only the first character of the count
// text, "5", survives after it.
TEST_F(CycleTest, TooltipKeepsAtMostSixtyThreeCharacters) {
    instance.tooltipPrefix = std::string(60, 'x') + ": ";
    Create();
    checker.results = {{5}};
    Check(kOriginAutomatic);
    EXPECT_EQ(tray.tooltip, std::string(60, 'x') + ": 5");
}

// Zero new mail still shows the no-mail text on the first check. Only a nonzero filtered count,
// here 2, appends the filtered suffix.
TEST_F(CycleTest, NoMailAfterACheckSaysSoEvenWhenNothingWasFiltered) {
    Create();
    checker.results = {{0}, {0, 2}};
    Check(kOriginMenu);
    EXPECT_EQ(tray.icon, kIconIdle);
    EXPECT_EQ(tray.tooltip, kNoMail);
    Check(kOriginMenu);
    EXPECT_EQ(tray.tooltip, "Post: Keine Post da (2 Nachrichten gefiltert)");
}

// One NoSelfConnect case: who asks, whether a line is up, the new count before, the number of
// status checks expected and the new count after.
struct SelfConnectRow {
    int origin;
    bool connected;
    int32_t before;
    size_t checks;
    int32_t after;
};

class NoSelfConnect : public HubTest, public ::testing::WithParamInterface<SelfConnectRow> {};

// NoSelfConnect 1: only the menu may make a connection; other checks talk to
// the server only over a line that is already up.
TEST_P(NoSelfConnect, TalksToTheServerOnlyOverAnExistingLine) {
    // Create(true) binds FakeDialup, so the connection state in the row decides whether the
    // automatic and start-up requests reach the checker.
    const SelfConnectRow& row = GetParam();
    settings.dialup.NoSelfConnect = 1;
    settings.dialup.Use = 1;
    dialup.connected = row.connected;
    state.newCount = row.before;
    Create(/*withDialup=*/true);
    checker.results = {{4}};
    Check(row.origin);
    EXPECT_EQ(checker.calls.size(), row.checks);
    EXPECT_EQ(state.newCount, row.after);
    // The idle icon is checked only where no check ran and the count ended at 0, i.e. where an old
    // error was cleared without talking to the server.
    if (row.checks == 0 && row.after == 0) {
        EXPECT_EQ(tray.icon, kIconIdle);
    }
}

// Rows 1 and 2: without a line, an automatic request drops an old error (-1 becomes 0) but keeps
// an old mail count. Menu and hot key dial and check as usual.
INSTANTIATE_TEST_SUITE_P(
    Lines, NoSelfConnect,
    ::testing::Values(SelfConnectRow{kOriginAutomatic, false, -1, 0, 0},  // old error goes
                      SelfConnectRow{kOriginAutomatic, false, 3, 0, 3},   // old mail stays
                      SelfConnectRow{kOriginAutomatic, true, 0, 1, 4},
                      SelfConnectRow{kOriginStartup, false, 0, 0, 0},
                      SelfConnectRow{kOriginMenu, false, 0, 1, 4},  // dials as usual
                      SelfConnectRow{kOriginHotKey, false, 0, 1, 4}));

// With no line up, the menu request dials once, checks once, and with HangupDelay 0 hangs up right
// after the check.
TEST_F(CycleTest, MenuCheckDialsWhenNoLineIsUp) {
    settings.dialup.NoSelfConnect = 1;
    settings.dialup.Use = 1;
    settings.dialup.Hangup = 1;
    settings.dialup.HangupDelay = 0;
    Create(true);
    checker.results = {{1}};
    Check(kOriginMenu);
    EXPECT_EQ(dialup.dials, 1);
    EXPECT_EQ(checker.calls.size(), 1u);
    EXPECT_EQ(dialup.disconnects, 1) << "HangupDelay 0 hangs up at once";
}

// FakeDialup::Dial does not set a reason, so the test presets statusText; the failed dial must
// skip the checker, set the count to -1 and show that text as the error.
TEST_F(CycleTest, FailedDialSkipsTheServerAndShowsTheError) {
    settings.dialup.Use = 1;
    Create(true);
    dialup.dialSucceeds = false;
    state.statusText = "Verbindungsvorgang wurde vom Benutzer abgebrochen";
    Check(kOriginAutomatic);
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_EQ(state.newCount, -1);
    EXPECT_EQ(tray.icon, kIconError);
    EXPECT_EQ(tray.tooltip, "Post: Verbindungsvorgang wurde vom Benutzer abgebrochen");
}

// With a 45-second delay and no dialog, the window arms kTimerHangup with 45 * 1000 = 45000 ms
// instead of disconnecting. Firing the timer by hand disconnects once and leaves the timer
// inactive.
TEST_F(CycleTest, DelayedHangupArmsTheTimerWithoutDialog) {
    settings.dialup.Use = 1;
    settings.dialup.Hangup = 1;
    settings.dialup.HangupDelay = 45;
    settings.dialup.HangupDialog = 0;
    settings.dialup.HangupNoPostNoDelay = 0;
    Create(true);
    checker.results = {{1}};
    Check(kOriginAutomatic);
    EXPECT_EQ(dialup.disconnects, 0);
    EXPECT_EQ(window->timers().Interval(kTimerHangup), 45000);
    window->Timer(kTimerHangup);
    EXPECT_EQ(dialup.disconnects, 1);
    EXPECT_FALSE(window->timers().IsActive(kTimerHangup));
}

// With StartMail, the tooltip and icon stay on "checking" after the check, and the mail program is
// activated only after posted events run. A second check with the same count of 2 is not a change,
// so it does not activate the program again.
TEST_F(CycleTest, StartMailStartsTheMailProgramInsteadOfTheNewMailTooltip) {
    settings.action.StartMail = 1;
    settings.account.Mail = "thunderbird";
    Create();
    checker.results = {{2}, {2}};
    Check(kOriginAutomatic);
    EXPECT_EQ(tray.tooltip, kChecking);
    EXPECT_EQ(tray.icon, kIconChecking);
    RunPosted();
    EXPECT_EQ(mailer.activations, 1);

    Check(kOriginAutomatic);
    RunPosted();
    EXPECT_EQ(mailer.activations, 1) << "the same mail does not start it again";
}

struct ShowIconRow {
    FakeChecker::Result result;
    bool iconLeft;
};

class ShowIconOff : public HubTest, public ::testing::WithParamInterface<ShowIconRow> {};

// With ShowIcon 0, the icon stays in the tray only when new mail arrived; no mail, filtered-only
// mail and errors all leave it hidden.
TEST_P(ShowIconOff, IconStaysOnlyForNewMail) {
    settings.action.ShowIcon = 0;
    Create();
    checker.results = {GetParam().result};
    Check(kOriginAutomatic);
    EXPECT_EQ(tray.shown, GetParam().iconLeft);
    EXPECT_EQ(state.iconShown, GetParam().iconLeft ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Results, ShowIconOff,
                         ::testing::Values(ShowIconRow{{0}, false}, ShowIconRow{{0, 2}, false},
                                           ShowIconRow{{-1, 0, "Fehler"}, false},
                                           ShowIconRow{{1}, true}));

struct ShiftRow {
    int origin;
    bool shift;
    std::pair<int, int> call;  // (mail-program rule, fresh listing)
};

class ShiftAndOrigin : public HubTest, public ::testing::WithParamInterface<ShiftRow> {};

// The pair passed to Check depends on the origin and Shift. Shift asks for a fresh listing only
// for a menu request. Automatic and start-up requests pass 1 as the mail-program rule, with or
// without Shift.
TEST_P(ShiftAndOrigin, SwitchesOfTheStatusCheck) {
    Create();
    desktop.shift = GetParam().shift;
    Check(GetParam().origin);
    ASSERT_EQ(checker.calls.size(), 1u);
    EXPECT_EQ(checker.calls[0], GetParam().call);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, ShiftAndOrigin,
    ::testing::Values(ShiftRow{kOriginMenu, false, {0, 0}}, ShiftRow{kOriginMenu, true, {0, 1}},
                      ShiftRow{kOriginHotKey, true, {0, 0}},
                      ShiftRow{kOriginAutomatic, true, {1, 0}},
                      ShiftRow{kOriginStartup, false, {1, 0}}));

// whileChecking returns early on any later call, so the nested requests are issued only inside the
// first check. If any of them had started a second check, the script would have set the count to 5
// instead of 1.
TEST_F(CycleTest, RequestsDuringACheckAreDropped) {
    Create();
    checker.results = {{1}, {5}};
    checker.whileChecking = [&] {
        if (checker.calls.size() > 1) return;
        window->HotKeyPressed(HotKey::CheckMail);
        window->PostCommand(CMD_CHECK, kOriginAutomatic);
        RunPosted();
        // The tray offers only cancel and exit meanwhile.
        tray.Press(TrayMouse::RightDown);
        ASSERT_FALSE(tray.shownMenus.empty());
        // While a check runs, a right click must show the window's check menu with exactly cancel
        // and exit, in that order.
        EXPECT_EQ(tray.shownMenus.back(), window->checkMenu());
        EXPECT_EQ(tray.shownMenus.back()->Ids(), (std::vector<int>{CMD_CANCEL_CHECK, CMD_EXIT}));
    };
    Check(kOriginMenu);
    RunPosted();
    EXPECT_EQ(checker.calls.size(), 1u);
    EXPECT_EQ(state.newCount, 1);
}

// dialIdle 0 stands for a dial in progress. A check request then does nothing at all, not even a
// tray update.
TEST_F(CycleTest, RequestsWhileDialingAreDropped) {
    Create();
    state.dialIdle = 0;
    Check(kOriginMenu);
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_TRUE(tray.calls.empty());
}

struct CancelRow {
    bool deletionRunning;
    int dialIdle;
    int checkerCancels;
    int deletionCancels;
    int dialAbort;
};

class CancelRouting : public HubTest, public ::testing::WithParamInterface<CancelRow> {};

// Cancel from the check menu reaches whatever is running.
TEST_P(CancelRouting, ReachesTheRunningWork) {
    // Setting checking to 1 makes the right click show the check menu. progressWindow stands for a
    // running deletion, during which exit must be disabled.
    const CancelRow& row = GetParam();
    Create();
    state.progressWindow = row.deletionRunning ? SomeWindow(3) : nullptr;
    state.dialIdle = row.dialIdle;
    state.checking = 1;
    tray.Press(TrayMouse::RightDown);
    ASSERT_EQ(tray.shownMenus.size(), 1u);
    PopupMenu* menu = tray.shownMenus.back();
    EXPECT_EQ(menu->IsEnabled(CMD_EXIT), !row.deletionRunning);
    menu->Choose(CMD_CANCEL_CHECK);
    RunPosted();
    EXPECT_EQ(checker.cancels, row.checkerCancels);
    EXPECT_EQ(notification.deletionCancels, row.deletionCancels);
    EXPECT_EQ(state.dialAbort, row.dialAbort);
}

// Cancel goes to exactly one place: to the dial abort flag while dialling (dialIdle 0), to the
// deletion when one runs, and otherwise to the checker.
INSTANTIATE_TEST_SUITE_P(Work, CancelRouting,
                         ::testing::Values(CancelRow{false, 1, 1, 0, 0},  // POP3 dialogue
                                           CancelRow{false, 0, 0, 0, 1},  // dialing
                                           CancelRow{true, 1, 0, 1, 0}));  // deletion

// A refresh redraws the tooltip from the stored count without asking the checker, keeps the
// countdown at 4, and does not activate the mail program.
TEST_F(CycleTest, RefreshOnlyUpdatesTheDisplay) {
    settings.action.StartMail = 1;
    Create();
    state.newCount = 2;
    state.countdown = 4;
    Check(kOriginRefresh);
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_EQ(tray.tooltip, "Post: 2 Nachrichten sind da") << "refresh ignores StartMail";
    EXPECT_EQ(state.countdown, 4);
    RunPosted();
    EXPECT_EQ(mailer.activations, 0);
}

// The open window's total goes from 2 + 0 to 2 + 1 while the new count stays at 2. The window is
// refreshed in place and no new overview starts.
TEST_F(CycleTest, OpenWindowIsRefreshedWhenOnlyTheTotalChanged) {
    settings.action.ShowDialog = 1;
    Create();
    state.newCount = 2;
    state.filteredCount = 0;
    state.notificationWindow = SomeWindow(1);
    checker.results = {{2, 1}};
    Check(kOriginAutomatic);
    RunPosted();
    EXPECT_EQ(notification.refreshes, 1);
    EXPECT_TRUE(notification.overviews.empty());
}

// A result of 0 with the notification window open cancels it; FakeNotification::Cancel also clears
// the window pointer.
TEST_F(CycleTest, OpenWindowClosesWhenNothingIsLeft) {
    settings.action.ShowDialog = 1;
    Create();
    state.notificationWindow = SomeWindow(1);
    checker.results = {{0}};
    Check(kOriginAutomatic);
    EXPECT_EQ(notification.cancels, 1);
}

}  // namespace
}  // namespace melder::test
