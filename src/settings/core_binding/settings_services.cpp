/*
 * Builds a single object that serves the main window as both settings dialogs and help viewer. It
 * owns the desktop, the sound player and, optionally, the hot-key service that its SettingsEnv
 * hooks call. LendSettingsServices creates it, hands its interfaces to TrayServices, and chains it
 * into services.owner so it lives as long as that owner. It also schedules hot-key registration
 * for the first pass of the event loop.
 */
#include "settings/core_binding/settings_services.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/main_window.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/sound.h"
#include "settings/about_dialog.h"
#include "settings/core_binding/hot_key_service.h"
#include "settings/properties_dialog.h"

namespace melder {

SettingsServices::SettingsServices(const ProgramObjects& objects, NotificationWindows* notification,
                                   SettingsExtras extras)
    : env_(objects.settings, objects.state, objects.instance, objects.ini),
      desktop_(CreateDesktop()),
      sound_(CreateSoundPlayer()),
      hotKeyPressed_(objects.hotKeyPressed) {
    if (extras.hotKeys) {
        // With extras.hotKeys false, env_ keeps the hot-key fields its constructor set, and
        // StartHotKeys does nothing.
        hotKeys_ = std::make_unique<HotKeyService>(objects.instance.instanceKey);
        env_.hotKeys = &hotKeys_->keys();
        env_.hotKeyIds = hotKeys_->ids();
    }
    env_.countDialEntries = std::move(extras.countDialEntries);
    env_.runDialupDialog = std::move(extras.runDialupDialog);
    // These hooks capture this, so env_ copies must not call them after the services are
    // destroyed.
    env_.playSound = [this](const std::string& path) { sound_->PlayFile(path); };
    env_.showNoMailState = objects.showNoMailState;
    env_.postCommand = objects.postCommand;
    // A null notification leaves the close hook unset.
    if (notification) env_.closeNotificationWindow = [notification] { notification->Cancel(); };
    env_.bringToForeground = [this](QWidget* w) { desktop_->BringToForeground(w); };
    env_.beep = [this] { desktop_->Beep(); };
}

SettingsServices::~SettingsServices() = default;

void SettingsServices::RunProperties() {
    PropertiesDialog dialog(env_);
    dialog.exec();
}

void SettingsServices::RunAbout() {
    AboutDialog dialog(env_);
    dialog.exec();
}

void SettingsServices::ShowHelp(int contextId) { ::melder::ShowHelp(contextId); }

void SettingsServices::StartHotKeys() {
    if (!hotKeys_) return;
    // The service ignores presses while the function is empty.
    hotKeys_->Start(env_.settings.shortcuts, hotKeyPressed_);
}

void SettingsServices::Lend(TrayServices& services) {
    // Only raw interface pointers are handed out; the object's lifetime comes from services.owner.
    services.dialogs = this;
    services.help = this;
}

void LendSettingsServices(const ProgramObjects& objects, TrayServices& services, SettingsExtras extras) {
    // It is shared so the timer below can watch it through a weak pointer without keeping it
    // alive.
    auto mine = std::make_shared<SettingsServices>(objects, services.notification, std::move(extras));
    mine->Lend(services);
    // The services are made before the configuration is loaded; the stored
    // keys are registered when the event loop first runs, which is also
    // the earliest a press could be delivered.
    std::weak_ptr<SettingsServices> weak = mine;
    // The application object is the timer's context, so the call is dropped if the application is
    // gone. If the owners have already released the services, lock() yields null.
    QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
        if (auto services = weak.lock()) services->StartHotKeys();
    });
    struct Owners {
        std::shared_ptr<void> before;
        std::shared_ptr<SettingsServices> settings;
    };
    // The new owner holds the previous owner and these services. Members are destroyed in reverse
    // order, so the services go before the earlier owners they may depend on.
    services.owner = std::make_shared<Owners>(Owners{services.owner, mine});
}

}  // namespace melder
