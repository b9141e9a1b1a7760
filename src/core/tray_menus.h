#pragma once
// The two menus of the tray icon and the rules that prepare them before
// they open: the tray menu, and the check menu offered while a check runs.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace melder {

class PopupMenu;
struct AppState;
struct Settings;

std::unique_ptr<PopupMenu> BuildTrayMenu();
std::unique_ptr<PopupMenu> BuildCheckMenu();

// What the tray menu depends on besides the state and the settings.
struct TrayMenuFacts {
    bool notificationOpen = false;
    bool mailerActive = false;  // the mail program's window exists
    bool connectedOk = true;    // `NoSelfConnect` is 0 or a connection is up
    LocalClock now;
};

void PrepareTrayMenu(PopupMenu& menu, const AppState& state, const Settings& settings,
                     const TrayMenuFacts& facts);
// Exit is greyed while the deletion progress window exists.
void PrepareCheckMenu(PopupMenu& menu, bool deletionRunning);

// The check item's text: with the hour and minute of the next timed check
// (now + countdown minutes) when showTime is set.
std::string CheckItemText(bool showTime, LocalClock now, int32_t countdown);

// Help context of a menu item.
int MenuHelpContext(int commandId);

}  // namespace melder
