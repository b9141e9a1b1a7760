/*
 * Registers global Ctrl+Alt hot keys on X11 by grabbing keys on every screen's root window over
 * xcb. The constructor connects only under the xcb platform, records the roots and the NumLock
 * modifier, and installs itself as a native event filter. Register translates a virtual-key code
 * to keysyms, then to keycodes. It grabs each keycode under each modifier variant on each root and
 * keeps the grab under its id only if every request succeeded. nativeEventFilter matches root key
 * presses against kept grabs and emits activated(id) later from the event loop. Without a
 * connection, every call returns Unavailable or 0, or does nothing.
 */
#include "platform/hot_keys.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace melder {
namespace {

// Control plus Mod1, taken as Alt; this is the only combination grabbed and matched.
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// xcb replies and errors are allocated with malloc, so they must be released with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// The reply lists keysyms_per_keycode entries per keycode, so entry i belongs to keycode first +
// i/per. With per 4 and first 8, entry 38 is keycode 17. Every shift level is checked, and each
// keycode is added once. A failed reply gives an empty list.
std::vector<uint8_t> KeycodesForKeysym(xcb_connection_t* c, uint32_t keysym) {
    std::vector<uint8_t> codes;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbPtr<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr));
    if (!map || map->keysyms_per_keycode == 0) return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int n = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < n; ++i) {
        if (syms[i] != keysym) continue;
        const auto code = static_cast<uint8_t>(first + i / map->keysyms_per_keycode);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    return codes;
}

// NumLock sits on one of the Mod1..Mod5 bits depending on the keymap; a
// grab must cover the states with and without it.
uint16_t FindNumLockMask(xcb_connection_t* c) {
    const std::vector<uint8_t> numLock = KeycodesForKeysym(c, XK_Num_Lock);
    if (numLock.empty()) return 0;
    XcbPtr<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!map) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int per = map->keycodes_per_modifier;
    // The modifier map has 8 rows (Shift, Lock, Control, Mod1 to Mod5) of `per` keycodes each, so
    // the row index is the bit. NumLock found in row 4 gives mask 1<<4 (Mod2). Zero entries are
    // unused slots.
    for (int mod = 0; mod < 8; ++mod) {
        for (int k = 0; k < per; ++k) {
            const xcb_keycode_t code = codes[mod * per + k];
            if (code && std::find(numLock.begin(), numLock.end(), code) != numLock.end())
                return static_cast<uint16_t>(1u << mod);
        }
    }
    return 0;
}

}  // namespace

std::vector<uint32_t> KeysymsForVirtualKey(uint16_t vk) {
    // Letters map to the lowercase keysyms (0x43 gives XK_a+2, XK_c), and 0x70 to 0x7B map to
    // XK_F1 to XK_F12. Unlisted codes give an empty list, which Register reports as Unavailable.
    if (vk >= 0x41 && vk <= 0x5A) return {static_cast<uint32_t>(XK_a + (vk - 0x41))};
    if (vk >= 0x30 && vk <= 0x39) return {static_cast<uint32_t>(XK_0 + (vk - 0x30))};
    if (vk >= 0x60 && vk <= 0x69) return {static_cast<uint32_t>(XK_KP_0 + (vk - 0x60))};
    if (vk >= 0x70 && vk <= 0x7B) return {static_cast<uint32_t>(XK_F1 + (vk - 0x70))};
    switch (vk) {
    case 0x6E: return {XK_KP_Decimal, XK_KP_Separator};  // German keypads say "separator"
    case 0x6D: return {XK_KP_Subtract};
    case 0x6B: return {XK_KP_Add};
    case 0x6F: return {XK_KP_Divide};
    case 0x20: return {XK_space};
    default: return {};
    }
}

GlobalHotKeys::GlobalHotKeys(QObject* parent) : QObject(parent) {
    // Offscreen and Wayland have no root window to grab on; X11 services
    // must not touch an xcb connection that does not exist.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Returning here leaves connection_ null, which every other method checks first.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    connection_ = x11->connection();
    // One root per screen, so the key is grabbed on every screen.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it))
        roots_.push_back(it.data->root);
    // Read only once, so a later keymap change is not picked up.
    numLockMask_ = FindNumLockMask(connection_);
    app->installNativeEventFilter(this);
}

GlobalHotKeys::~GlobalHotKeys() {
    // An unconnected object neither grabbed keys nor installed the filter.
    if (!connection_) return;
    UnregisterAll();
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

uint32_t GlobalHotKeys::CreateId(const std::string& name) {
    // Interning with only_if_exists 0 creates the atom, so a name always yields the same id on
    // this server; an empty name or a failed request gives 0.
    if (!connection_ || name.empty()) return 0;
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : 0;
}

std::vector<uint8_t> GlobalHotKeys::KeycodesFor(uint16_t virtualKey) const {
    // Alternatives are tried in order, and the first keysym that has keycodes wins.
    for (uint32_t sym : KeysymsForVirtualKey(virtualKey)) {
        std::vector<uint8_t> codes = KeycodesForKeysym(connection_, sym);
        if (!codes.empty()) return codes;
    }
    return {};
}

std::vector<uint16_t> GlobalHotKeys::ModifierVariants() const {
    // Two variants, or four with NumLock, so CapsLock and NumLock states do not stop the grab.
    std::vector<uint16_t> v{kCtrlAlt, static_cast<uint16_t>(kCtrlAlt | XCB_MOD_MASK_LOCK)};
    if (numLockMask_) {
        v.push_back(static_cast<uint16_t>(kCtrlAlt | numLockMask_));
        v.push_back(static_cast<uint16_t>(kCtrlAlt | numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    return v;
}

HotKeyResult GlobalHotKeys::Register(uint32_t id, uint16_t virtualKey) {
    if (!connection_ || id == 0 || virtualKey == 0) return HotKeyResult::Unavailable;
    // Re-registering an id releases its old key first, so if the new grab fails the id holds no
    // key at all.
    Unregister(id);
    // The server lets one client grab the same key twice, so a second id of
    // ours asking for a key we hold must be refused here.
    for (const auto& [other, grab] : grabs_)
        if (grab.virtualKey == virtualKey) return HotKeyResult::InUse;

    Grab grab{virtualKey, KeycodesFor(virtualKey)};
    if (grab.keycodes.empty()) return HotKeyResult::Unavailable;

    // All grabs are sent before any is checked, so the requests are pipelined rather than waited
    // on one by one.
    std::vector<xcb_void_cookie_t> cookies;
    for (uint8_t code : grab.keycodes)
        for (uint16_t mods : ModifierVariants())
            for (uint32_t root : roots_)
                cookies.push_back(xcb_grab_key_checked(connection_, 0, root, mods, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool inUse = false;
    bool failed = false;
    for (xcb_void_cookie_t cookie : cookies) {
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        if (!error) continue;
        // An access error means another client holds that combination; any other error counts as
        // Unavailable.
        if (error->error_code == XCB_ACCESS) inUse = true;
        failed = true;
    }
    if (failed) {
        // Ungrabbing touches only this client's grabs, never the other holder's.
        Ungrab(grab);
        return inUse ? HotKeyResult::InUse : HotKeyResult::Unavailable;
    }
    // Recorded only when every keycode, variant and root was grabbed.
    grabs_[id] = std::move(grab);
    return HotKeyResult::Registered;
}

void GlobalHotKeys::Ungrab(const Grab& grab) {
    for (uint8_t code : grab.keycodes)
        for (uint16_t mods : ModifierVariants())
            for (uint32_t root : roots_) xcb_ungrab_key(connection_, code, root, mods);
    // The ungrabs are unchecked requests, so flushing sends them now.
    xcb_flush(connection_);
}

void GlobalHotKeys::Unregister(uint32_t id) {
    auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    Ungrab(it->second);
    grabs_.erase(it);
}

void GlobalHotKeys::UnregisterAll() {
    while (!grabs_.empty()) Unregister(grabs_.begin()->first);
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != QByteArrayLiteral("xcb_generic_event_t") || grabs_.empty()) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // Masking 0x7f drops the bit marking events sent by another client.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (std::find(roots_.begin(), roots_.end(), press->event) == roots_.end()) return false;
    // Only the low 8 bits are modifiers; Lock and NumLock are dropped. Control|Mod1|Mod2 with
    // NumLock on Mod2 gives Control|Mod1 and matches, while an extra Shift does not.
    const auto mods = static_cast<uint16_t>(press->state & 0xff & ~(XCB_MOD_MASK_LOCK | numLockMask_));
    if (mods != kCtrlAlt) return false;
    for (const auto& [id, grab] : grabs_) {
        if (std::find(grab.keycodes.begin(), grab.keycodes.end(), press->detail) == grab.keycodes.end())
            continue;
        // Delivered from the loop, not from inside Qt's event dispatch: the
        // receiver may open dialogs or run nested loops.
        const uint32_t hit = id;
        QMetaObject::invokeMethod(this, [this, hit] { emit activated(hit); }, Qt::QueuedConnection);
        // Consuming the press keeps it from reaching Qt.
        return true;
    }
    return false;
}

HotKeyIds CreateHotKeyIds(GlobalHotKeys& keys, const std::string& instanceKey) {
    HotKeyIds ids;
    // The instance key prefixes the names, so separate instances get separate ids.
    ids.startMailer = keys.CreateId(instanceKey + "StartMailer");
    ids.checkMail = keys.CreateId(instanceKey + "CheckMail");
    ids.mailHeader = keys.CreateId(instanceKey + "MailHeader");
    return ids;
}

void RegisterHotKeys(GlobalHotKeys& keys, const HotKeyIds& ids, const ShortcutSettings& shortcuts) {
    const std::pair<uint32_t, uint16_t> wanted[] = {{ids.startMailer, shortcuts.StartMailer},
                                                    {ids.checkMail, shortcuts.CheckMail},
                                                    {ids.mailHeader, shortcuts.MailHeader}};
    // Ids or keys of 0 are skipped, and Register's result is not reported.
    for (const auto& [id, key] : wanted)
        if (id != 0 && key != 0) keys.Register(id, key);
}

void UnregisterHotKeys(GlobalHotKeys& keys, const HotKeyIds& ids) {
    for (uint32_t id : {ids.startMailer, ids.checkMail, ids.mailHeader})
        if (id != 0) keys.Unregister(id);
}

}  // namespace melder
