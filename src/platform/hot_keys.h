#pragma once
// System-wide hot keys, always Ctrl+Alt plus one key given by its Windows
// virtual-key code (the code the [Shortcuts] keys store). On X11 a hot key
// is a passive grab of the key on the root window; a grab that another
// client already holds is refused by the server, which is how "this key is
// already in use" is found out. Without an X11 connection (offscreen,
// Wayland) there are no hot keys at all: ids are 0 and nothing registers.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "state/settings.h"

struct xcb_connection_t;

namespace melder {

enum class HotKeyResult {
    Registered,   // the key now belongs to this id
    InUse,        // another client (or another id of ours) holds the key
    Unavailable,  // no hot keys on this display, or no such key on the keyboard
};

class GlobalHotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Hooks itself into the application's native events when the platform
    // is X11; elsewhere it stays inert.
    explicit GlobalHotKeys(QObject* parent = nullptr);
    ~GlobalHotKeys() override;

    bool Available() const { return connection_ != nullptr; }

    // The id for a name: an X atom, so the same name gives the same id and
    // different names (other instances) never share one. 0 when unavailable.
    uint32_t CreateId(const std::string& name);

    // Ctrl+Alt+virtualKey for id, replacing what id held before. A key code
    // of 0 or an id of 0 registers nothing (Unavailable).
    HotKeyResult Register(uint32_t id, uint16_t virtualKey);
    void Unregister(uint32_t id);
    void UnregisterAll();
    bool IsRegistered(uint32_t id) const { return grabs_.count(id) != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated(uint32_t id);

private:
    struct Grab {
        uint16_t virtualKey;
        std::vector<uint8_t> keycodes;
    };
    std::vector<uint8_t> KeycodesFor(uint16_t virtualKey) const;
    std::vector<uint16_t> ModifierVariants() const;
    void Ungrab(const Grab& grab);

    xcb_connection_t* connection_ = nullptr;
    std::vector<uint32_t> roots_;
    uint16_t numLockMask_ = 0;
    std::map<uint32_t, Grab> grabs_;
};

// X keysyms for a virtual-key code of the shortcuts table, best first
// (some layouts name the keypad comma differently); empty for codes the
// table does not offer.
std::vector<uint32_t> KeysymsForVirtualKey(uint16_t virtualKey);

// The three hot-key ids of one instance, named by its instance key.
struct HotKeyIds {
    uint32_t checkMail = 0;
    uint32_t mailHeader = 0;
    uint32_t startMailer = 0;
};
HotKeyIds CreateHotKeyIds(GlobalHotKeys& keys, const std::string& instanceKey);

// Registers every hot key whose id and key code are both non-zero;
// failures are silent, as at start-up.
void RegisterHotKeys(GlobalHotKeys& keys, const HotKeyIds& ids, const ShortcutSettings& shortcuts);
void UnregisterHotKeys(GlobalHotKeys& keys, const HotKeyIds& ids);

}  // namespace melder
