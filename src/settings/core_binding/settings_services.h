#pragma once
// Everything the settings layer lends to the main window, built where the
// program's objects exist: the properties and about dialogs, the help, and
// the global hot keys of this instance with their dispatch.
#include <functional>
#include <memory>

#include "core/tray_services.h"
#include "core/window_services.h"
#include "settings/settings_env.h"

namespace melder {

class Desktop;
class HotKeyService;
class SoundPlayer;

struct SettingsExtras {
    // Dial-up entries and the dial-up settings dialog; unset = no dial-up.
    std::function<int()> countDialEntries;
    std::function<int(QWidget* parent)> runDialupDialog;
    // false: no hot keys at all (tests that run several copies).
    bool hotKeys = true;
};

class SettingsServices : public SettingsWindows, public HelpViewer {
public:
    // notification: the window closed when the overview setting changes.
    SettingsServices(const ProgramObjects& objects, NotificationWindows* notification, SettingsExtras extras);
    ~SettingsServices() override;

    // The main window has made sure that no check runs and no other such
    // dialog is open; each dialog publishes itself in the state while open.
    void RunProperties() override;
    void RunAbout() override;
    void ShowHelp(int contextId) override;

    // Start-up: registers the stored hot keys. Presses reach the main
    // window's hot-key answer.
    void StartHotKeys();

    void Lend(TrayServices& services);

private:
    SettingsEnv env_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<SoundPlayer> sound_;
    std::unique_ptr<HotKeyService> hotKeys_;
    std::function<void(HotKey)> hotKeyPressed_;
};

// For StartupServices::makeWindows, after the layers below have lent
// theirs: adds the dialogs and the help to services, and arranges for the
// hot keys to be registered once the configuration is loaded.
void LendSettingsServices(const ProgramObjects& objects, TrayServices& services, SettingsExtras extras);

}  // namespace melder
