/*
 * Builds the tray and check PopupMenus once. Before each opening, the Prepare functions set their
 * enabled items, default item and texts from AppState, Settings and the current TrayMenuFacts.
 */
#include "core/tray_menus.h"

#include <cstdio>

#include "core/command_ids.h"
#include "platform/popup_menu.h"
#include "state/app_state.h"
#include "state/settings.h"

namespace melder {

namespace {

// Menu texts, Windows-1252.
constexpr const char* kTextExit = "&Beenden";
constexpr const char* kTextProperties = "&Eigenschaften...";
constexpr const char* kTextCheck = "&Ist Post da?";
constexpr const char* kTextStartMailer = "&Mailprogramm starten";
constexpr const char* kTextAbout = "&Info...";
constexpr const char* kTextOverview = "&\xDC" "bersicht anzeigen...";
constexpr const char* kTextCancel = "&Abbrechen der Post\xFC" "berpr\xFC" "fung";
constexpr const char* kTextDeactivate = "&Deaktivieren";
constexpr const char* kTextActivate = "&Aktivieren";
constexpr const char* kTextHelp = "&Hilfe...";

}  // namespace

std::unique_ptr<PopupMenu> BuildTrayMenu() {
    auto menu = std::make_unique<PopupMenu>(std::vector<std::pair<int, std::string>>{
        {CMD_PROPERTIES, kTextProperties},
        {CMD_START_MAILER, kTextStartMailer},
        {CMD_OVERVIEW, kTextOverview},
        {CMD_CHECK, kTextCheck},
        {0, ""},
        {CMD_HELP, kTextHelp},
        {CMD_ABOUT, kTextAbout},
        {CMD_TOGGLE_ACTIVE, kTextDeactivate},
        {CMD_EXIT, kTextExit},
    });
    // The overview item starts greyed; PrepareTrayMenu enables it when there is something to show.
    menu->SetEnabled(CMD_OVERVIEW, false);
    return menu;
}

std::unique_ptr<PopupMenu> BuildCheckMenu() {
    return std::make_unique<PopupMenu>(std::vector<std::pair<int, std::string>>{
        {CMD_CANCEL_CHECK, kTextCancel},
        {CMD_EXIT, kTextExit},
    });
}

std::string CheckItemText(bool showTime, LocalClock now, int32_t countdown) {
    // Without the time the item keeps its plain text.
    if (!showTime) return kTextCheck;
    // Minutes of the day; a countdown past midnight (or a held one, -1)
    // wraps round the clock.
    constexpr long kDay = 24 * 60;
    // Example: at 23:50 with a countdown of 15, t = 1430 + 15 = 1445, which wraps to 5 and prints
    // 00:05. At 00:00 with a countdown of -1, t = -1 becomes 1439, which prints 23:59.
    long t = 60L * now.hour + now.minute + countdown;
    // Adding kDay before the second modulo is needed because % keeps the sign of a negative t in
    // C++.
    t = ((t % kDay) + kDay) % kDay;
    char text[64];
    // snprintf cuts the text to 63 characters rather than overflowing the buffer.
    std::snprintf(text, sizeof text, "%s         (%02ld:%02ld)", kTextCheck, t / 60, t % 60);
    return text;
}

void PrepareTrayMenu(PopupMenu& menu, const AppState& state, const Settings& settings,
                     const TrayMenuFacts& facts) {
    const int32_t newCount = state.newCount;
    // With new mail, the header dialog on and no notification open, the overview is offered, and
    // ShowHeader decides whether it or the mail program is the default.
    if (newCount > 0 && settings.action.DialogReadHeader == 1 && !facts.notificationOpen) {
        menu.SetEnabled(CMD_OVERVIEW, true);
        menu.SetDefault(settings.action.ShowHeader == 1 ? CMD_OVERVIEW : CMD_START_MAILER);
    } else {
        // Otherwise the overview is available only when filtered messages exist.
        menu.SetEnabled(CMD_OVERVIEW, state.filteredCount > 0);
        menu.SetDefault(CMD_START_MAILER);
    }
    // Starting the mail program needs a configured `Mail` entry.
    menu.SetEnabled(CMD_START_MAILER, !settings.account.Mail.empty());

    // The time is shown only when timed polling runs: a period is set, the account is active, the
    // connection condition holds, and a running mail program does not mute the check.
    const bool showTime = settings.account.Poll > 0 && settings.account.Active == 1 &&
                          facts.connectedOk &&
                          !(settings.account.MailMute == 1 && facts.mailerActive);
    menu.SetText(CMD_CHECK, CheckItemText(showTime, facts.now, state.countdown));
    menu.SetText(CMD_TOGGLE_ACTIVE,
                 settings.account.Active == 1 ? kTextDeactivate : kTextActivate);
}

void PrepareCheckMenu(PopupMenu& menu, bool deletionRunning) {
    menu.SetEnabled(CMD_EXIT, !deletionRunning);
}

// Any id not listed, including 0, gets context 60.
int MenuHelpContext(int commandId) {
    switch (commandId) {
    case CMD_EXIT: return 71;
    case CMD_PROPERTIES: return 63;
    case CMD_CHECK: return 66;
    case CMD_START_MAILER: return 64;
    case CMD_ABOUT: return 68;
    case CMD_OVERVIEW: return 65;
    case CMD_TOGGLE_ACTIVE: return 69;
    case CMD_HELP: return 67;
    default: return 60;
    }
}

}  // namespace melder
