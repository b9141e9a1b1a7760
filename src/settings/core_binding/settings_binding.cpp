/*
 * Fills the SettingsEnv hooks from whichever parts are given and runs the properties and about
 * dialogs modally over the held env. The hooks capture raw pointers, so each part must outlive
 * every env copy that holds them. A null part leaves its hooks untouched.
 */
#include "settings/core_binding/settings_binding.h"

#include "core/main_window.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/sound.h"
#include "settings/about_dialog.h"
#include "settings/core_binding/hot_key_service.h"
#include "settings/properties_dialog.h"

namespace melder {

void BindSettingsEnv(SettingsEnv& env, const SettingsBindingParts& parts) {
    MainWindow* window = parts.window;
    // Without a window, the tray and command hooks keep their earlier values.
    if (window) {
        env.showTrayIcon = [window](int icon, const std::string& tip) { window->display().Show(icon, tip); };
        env.removeTrayIcon = [window] { window->display().Remove(); };
        env.postCommand = [window](int command, int origin) { window->PostCommand(command, origin); };
    }
    if (NotificationWindows* n = parts.notification) env.closeNotificationWindow = [n] { n->Cancel(); };
    if (Desktop* d = parts.desktop) {
        env.bringToForeground = [d](QWidget* w) { d->BringToForeground(w); };
        env.beep = [d] { d->Beep(); };
    }
    if (SoundPlayer* s = parts.sound) env.playSound = [s](const std::string& path) { s->PlayFile(path); };
    if (HotKeyService* h = parts.hotKeys) {
        env.hotKeys = &h->keys();
        env.hotKeyIds = h->ids();
    }
    // These two are copied even when empty, so an unset function in parts clears an earlier hook.
    env.countDialEntries = parts.countDialEntries;
    env.runDialupDialog = parts.runDialupDialog;
}

void SettingsDialogs::RunProperties() {
    // exec() runs a modal loop; the stack dialog is destroyed afterwards, and its destructor drops
    // its entry in the state.
    PropertiesDialog dialog(env_);
    dialog.exec();
}

void SettingsDialogs::RunAbout() {
    AboutDialog dialog(env_);
    dialog.exec();
}

// The global qualifier calls the free function and not this member again.
void DesktopHelp::ShowHelp(int contextId) { ::melder::ShowHelp(contextId); }

}  // namespace melder
