/*
 * Runs one mail check in a fixed order. Run notes the counts from before the check, then decides
 * from the origin and the dial-up settings whether to check, to dial first or to keep the last
 * result. ShowResult then updates the tray, and AttentionAndWindows raises signals, posts window
 * and mailer commands and arms the hang-up timer. All steps share AppState: newCount -1 stands for
 * an error, and checking and countdown block a second check and the poll timer while one runs. A
 * refresh only repaints the tray from the stored counts.
 */
#include "core/check_cycle.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/command_ids.h"
#include "core/dialup_ops.h"
#include "core/mailbox_checker.h"
#include "core/messages/messages.h"
#include "core/tray_display.h"
#include "core/tray_icons.h"
#include "core/window_services.h"
#include "platform/desktop.h"
#include "state/app_state.h"
#include "state/settings.h"

namespace melder {

namespace {

constexpr int kStrNoMail = 6;
constexpr int kStrChecking = 20;
constexpr int kStrNoMailFiltered = 25;
constexpr int kStrNotYetChecked = 53;
constexpr size_t kTextSize = 1024;  // the tray keeps 63 of it

// Turns the hang-up delay into timer milliseconds within the int range: 3,000,000 s gives 3e9 ms,
// capped at INT32_MAX, and a negative delay gives 0.
int Milliseconds(int32_t seconds) {
    const int64_t ms = static_cast<int64_t>(seconds) * 1000;
    return ms > INT32_MAX ? INT32_MAX : ms < 0 ? 0 : static_cast<int>(ms);
}

// Picks singular or plural by total: 1 gives prefix + "1 Nachricht ist da", and 3 gives prefix +
// "3 Nachrichten sind da".
std::string NewMailTooltip(const std::string& prefix, int32_t total) {
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s%d Nachricht%s da", prefix.c_str(), total,
                  total == 1 ? " ist" : "en sind");
    return text;
}

}  // namespace

CheckCycle::CheckCycle(AppState& state, const Settings& settings, const InstanceInfo& instance,
                       TrayDisplay& display, CheckCycleParts parts)
    : state_(state), settings_(settings), instance_(instance), display_(display),
      parts_(std::move(parts)) {}

// True when a start-up request will not talk to the server, so the tray shows the idle icon
// instead of the checking one.
bool CheckCycle::NoCheckFollows(int origin) {
    if (origin != kOriginStartup) return false;
    if (settings_.action.CheckOnStartup == 0) return true;
    return settings_.dialup.NoSelfConnect == 1 && parts_.dialup->IsConnected() == 0;
}

void CheckCycle::ShowChecking(int iconId) {
    display_.Show(iconId, LoadString(kTextSize, kStrChecking, instance_.tooltipPrefix.c_str()));
}

void CheckCycle::Run(int origin) {
    // Shift is read before a hot key becomes a menu origin, so only a real menu check can pass
    // reset to the checker.
    const int reset = origin == kOriginMenu && parts_.desktop->ShiftDown() ? 1 : 0;
    if (origin == kOriginHotKey) origin = kOriginMenu;
    // A running check, or a dial in progress (dialIdle 0), makes the request do nothing.
    if (state_.checking || state_.dialIdle == 0) return;

    int32_t previousNew = state_.newCount;
    int32_t previousFiltered = state_.filteredCount;

    if (origin != kOriginRefresh) {
        const int active = settings_.account.Active;
        // countdown -1 holds the poll timer during the check; the end of Run rearms it with the
        // poll period.
        state_.countdown = -1;
        state_.checking = 1;
        ShowChecking(NoCheckFollows(origin) ? IdleIcon(active) : kIconChecking);

        const DialupSettings& dial = settings_.dialup;
        if (origin == kOriginStartup &&
            (settings_.action.CheckOnStartup == 0 || settings_.account.Active == 0)) {
            // The start-up request only shows the state of the last run.
        } else if (dial.NoSelfConnect == 1 && origin != kOriginMenu) {
            // Use a connection the user made, never make one.
            if (parts_.dialup->IsConnected() != 0) {
                state_.newCount = parts_.checker->Check(1, 0);
                state_.checkedOnce = 1;
            } else if (state_.newCount == -1) {
                state_.newCount = 0;
            }
        } else {
            state_.newCount = 0;
            bool lineUp = true;
            if (dial.Use == 1 && parts_.dialup->CountDialEntries() > 0 &&
                parts_.dialup->IsConnected() == 0 && parts_.dialup->Dial() == 0) {
                // Dial() returning 0 means there is no line, so the cycle reports an error and
                // skips the check.
                state_.newCount = -1;
                lineUp = false;
            }
            if (lineUp) {
                ShowChecking(kIconChecking);
                state_.newCount = parts_.checker->Check(origin != kOriginMenu ? 1 : 0, reset);
                state_.checkedOnce = 1;
                if (state_.selfDialed && dial.Hangup == 1 && HangupAtOnce(previousNew))
                    parts_.dialup->Disconnect();
            }
        }
        if (dial.Hangup == 0) state_.selfDialed = 0;

        if (parts_.alive && !parts_.alive()) {
            // The program ends while the check waited; nothing more to show.
            state_.checking = 0;
            return;
        }
    }

    ShowResult(origin);
    if (origin == kOriginRefresh) return;

    AttentionAndWindows(previousNew, previousFiltered);
    state_.countdown = settings_.account.Poll;
    state_.checking = 0;
}

// True when a line the program dialled is to be hung up right after the check. No delay always
// means at once. With a delay, HangupNoPostNoDelay hangs up at once when nothing is there or the
// total equals the previous new count: delay 30, 2 new, 0 filtered and 2 before give 2 == 2.
bool CheckCycle::HangupAtOnce(int32_t previousNew) const {
    const DialupSettings& dial = settings_.dialup;
    if (dial.HangupDelay == 0) return true;
    const int32_t total = state_.newCount + state_.filteredCount;
    return dial.HangupDelay > 0 && dial.HangupNoPostNoDelay == 1 &&
           (total == 0 || total == previousNew);
}

void CheckCycle::ShowResult(int origin) {
    const std::string& prefix = instance_.tooltipPrefix;
    const int active = settings_.account.Active;
    const int32_t newCount = state_.newCount;
    const int32_t filtered = state_.filteredCount;

    // An error shows the status text. New mail shows new plus filtered. Zero shows the idle text
    // only when the icon is switched on.
    if (newCount == -1) {
        display_.Show(ErrorIcon(active), prefix + state_.statusText);
    } else if (newCount > 0) {
        // With StartMail the mail program's start resets the display.
        if (settings_.action.StartMail == 0 || origin == kOriginRefresh)
            display_.Show(NewMailIcon(active), NewMailTooltip(prefix, newCount + filtered));
    } else if (newCount == 0 && settings_.action.ShowIcon == 1) {
        std::string text;
        if (filtered > 0)
            text = LoadString(kTextSize, kStrNoMailFiltered, prefix.c_str(), filtered,
                              filtered > 1 ? "en" : "");
        else
            text = LoadString(kTextSize, state_.checkedOnce ? kStrNoMail : kStrNotYetChecked,
                              prefix.c_str());
        display_.Show(IdleIcon(active), text);
    }
    if (settings_.action.ShowIcon == 0 && (newCount == 0 || newCount == -1)) display_.Remove();
}

void CheckCycle::AttentionAndWindows(int32_t previousNew, int32_t previousFiltered) {
    const ActionSettings& action = settings_.action;
    const DialupSettings& dial = settings_.dialup;
    const int32_t newCount = state_.newCount;
    const int32_t total = newCount + state_.filteredCount;
    // Only a move to a different positive count counts as a change: 2 then 3 changes, while 3 then
    // 3 or 3 then 0 does not.
    const bool changed = newCount > 0 && newCount != previousNew;

    if (changed && parts_.attention) {
        if (action.UseScrollLock == 1) parts_.attention->StartLedBlinker();
        if (action.PlaySound == 1) parts_.attention->PlayNewMailSound(action.Sound);
    }

    const bool delayedHangup = state_.selfDialed && dial.Hangup == 1 && dial.HangupDelay > 0;
    auto closeWhenEmpty = [&] {
        if (total == 0 && state_.notificationWindow && parts_.notification)
            parts_.notification->Cancel();
    };
    if (action.ShowDialog == 1) {
        if (changed) {
            parts_.post(CMD_OVERVIEW, 0);
        } else if (total != previousNew + previousFiltered && state_.notificationWindow) {
            parts_.post(CMD_OVERVIEW, 0);
        } else if (delayedHangup) {
            // HangupDialog posts the overview in place of arming the hang-up timer.
            if (dial.HangupDialog == 1) {
                parts_.post(CMD_OVERVIEW, 0);
            } else {
                parts_.startHangupTimer(Milliseconds(dial.HangupDelay));
                closeWhenEmpty();
            }
        } else {
            closeWhenEmpty();
        }
    } else if (delayedHangup) {
        if (dial.HangupDialog == 1)
            parts_.post(CMD_OVERVIEW, 0);
        else
            parts_.startHangupTimer(Milliseconds(dial.HangupDelay));
    }

    if (action.StartMail == 1 && changed) parts_.post(CMD_START_MAILER, 0);
}

// While the progress window is open, cancel only stops the deletion. Otherwise it cancels the
// running network step, or, during a dial, flags the dial to abort.
void CheckCycle::Cancel() {
    if (state_.progressWindow) {
        if (parts_.notification) parts_.notification->CancelDeletion();
        return;
    }
    if (state_.dialIdle == 1)
        parts_.checker->CancelCurrent();
    else
        state_.dialAbort = 1;
}

}  // namespace melder
