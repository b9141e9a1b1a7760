#pragma once
// The main window's use of the tray icon: keeps the icon-shown flag in step
// with the icon and falls silent once the window is gone.
#include <string>

namespace melder {

class TrayIcon;
struct AppState;

class TrayDisplay {
public:
    TrayDisplay(TrayIcon& tray, AppState& state) : tray_(tray), state_(state) {}

    // Puts icon and tooltip up: adds the icon when it is not shown,
    // modifies it otherwise.
    void Show(int iconId, const std::string& tooltip);
    // Changes only the picture of a shown icon; the tooltip stays.
    void ChangeIcon(int iconId);
    // Takes the icon away when it is shown.
    void Remove();
    // From now on nothing reaches the tray (the window is destroyed).
    void Shut() { shut_ = true; }

private:
    TrayIcon& tray_;
    AppState& state_;
    bool shut_ = false;
};

}  // namespace melder
