#pragma once
// The settings dialogs as the main window uses them: the properties and
// about dialogs behind SettingsWindows, the help behind HelpViewer, and the
// SettingsEnv hooks filled from the main window and its services.
#include <functional>

#include "core/window_services.h"
#include "settings/settings_env.h"

namespace melder {

class Desktop;
class HotKeyService;
class MainWindow;
class SoundPlayer;

struct SettingsBindingParts {
    MainWindow* window = nullptr;                  // required: tray, commands
    Desktop* desktop = nullptr;                    // foreground, beep
    NotificationWindows* notification = nullptr;   // closed when the overview setting changes
    SoundPlayer* sound = nullptr;                  // the sound test button
    HotKeyService* hotKeys = nullptr;              // null: no hot keys
    std::function<int()> countDialEntries;
    std::function<int(QWidget* parent)> runDialupDialog;
};

// The hooks of env, filled from parts.
void BindSettingsEnv(SettingsEnv& env, const SettingsBindingParts& parts);

class SettingsDialogs : public SettingsWindows {
public:
    explicit SettingsDialogs(SettingsEnv env) : env_(std::move(env)) {}
    // The main window has checked that no check runs and no other dialog is
    // open; both dialogs publish themselves in the state while open.
    void RunProperties() override;
    void RunAbout() override;
    SettingsEnv& env() { return env_; }

private:
    SettingsEnv env_;
};

// The HTML help in the desktop's browser.
class DesktopHelp : public HelpViewer {
public:
    void ShowHelp(int contextId) override;
};

}  // namespace melder
