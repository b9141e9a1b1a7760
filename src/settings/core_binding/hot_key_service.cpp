/*
 * Owns the global hot keys of one instance. Their three ids are created from the instance key at
 * construction. Start registers the stored shortcuts and keeps the callback; Stop releases them
 * and is also run by the destructor. Presses arrive through the activated signal and are turned
 * into a HotKey for the callback.
 */
#include "settings/core_binding/hot_key_service.h"

namespace melder {

HotKeyService::HotKeyService(const std::string& instanceKey, QObject* parent)
    : QObject(parent), keys_(std::make_unique<GlobalHotKeys>()) {
    ids_ = CreateHotKeyIds(*keys_, instanceKey);
    connect(keys_.get(), &GlobalHotKeys::activated, this, &HotKeyService::Pressed);
}

HotKeyService::~HotKeyService() { Stop(); }

void HotKeyService::Start(const ShortcutSettings& shortcuts, std::function<void(HotKey)> onPress) {
    onPress_ = std::move(onPress);
    RegisterHotKeys(*keys_, ids_, shortcuts);
}

void HotKeyService::Stop() {
    UnregisterHotKeys(*keys_, ids_);
    // With the callback cleared, Pressed ignores any press that still arrives.
    onPress_ = nullptr;
}

void HotKeyService::Pressed(uint32_t id) {
    // Id 0 and ids that match none of the three are dropped.
    if (!onPress_ || id == 0) return;
    // Compared in the order of the main window's hot-key message.
    if (id == ids_.checkMail)
        onPress_(HotKey::CheckMail);
    else if (id == ids_.startMailer)
        onPress_(HotKey::StartMailer);
    else if (id == ids_.mailHeader)
        onPress_(HotKey::MailHeader);
}

}  // namespace melder
