/*
 * Gives window queries and actions over X11 through xcb. CreateDesktopWindows connects to the
 * display and returns XcbDesktopWindows for the chosen screen's root. When there is no X11 or the
 * connection fails, it returns NoDesktopWindows instead. The xcb class reads EWMH and ICCCM
 * properties through Get, which fills a Property, and caches atom lookups in atoms_. It acts
 * either by client messages to the window manager or by direct requests, checking each for errors.
 */
#include "platform/desktop_windows.h"

#include <xcb/xcb.h>

#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/x11_session.h"
#include "state/cp1252.h"

namespace melder {
namespace {

// Every query answers empty, 0 or false, and every action fails, so callers behave as if no
// windows exist.
class NoDesktopWindows : public DesktopWindows {
public:
    std::vector<WindowId> TopLevelWindows() override { return {}; }
    std::string Title(WindowId, size_t) override { return {}; }
    long ProcessId(WindowId) override { return 0; }
    bool IsWindow(WindowId) override { return false; }
    bool IsIconic(WindowId) override { return false; }
    bool IsMainWindow(WindowId) override { return false; }
    bool RestoreNoActivate(WindowId) override { return false; }
    bool Activate(WindowId) override { return false; }
    WindowId ActiveWindow() override { return 0; }
    bool Close(WindowId) override { return false; }
};

// ICCCM WM_STATE values: 0 is Withdrawn, 3 is Iconic.
constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kIconicState = 3;

// A type of XCB_ATOM_NONE marks a property that is missing or of another type than asked for.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::string bytes;
    bool present() const { return type != XCB_ATOM_NONE; }
    // Only format-32 data is split into words, and a trailing part shorter than four bytes is
    // dropped. For example, 12 bytes give 3 words.
    std::vector<uint32_t> Words() const {
        std::vector<uint32_t> words;
        if (format != 32) return words;
        words.resize(bytes.size() / 4);
        if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
};

// Owns the xcb connection and closes it in the destructor.
class XcbDesktopWindows : public DesktopWindows {
public:
    XcbDesktopWindows(xcb_connection_t* connection, xcb_window_t root) : c_(connection), root_(root) {}
    ~XcbDesktopWindows() override { xcb_disconnect(c_); }

    std::vector<WindowId> TopLevelWindows() override {
        std::vector<WindowId> windows;
        // The length is in 32-bit units, so at most 65536 window ids are read.
        const Property list = Get(root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1 << 16);
        // A present but empty list still returns no windows; it does not fall back to the tree
        // walk.
        if (list.present()) {
            for (uint32_t w : list.Words()) windows.push_back(w);
            return windows;
        }
        // No EWMH window manager: the client windows are the ones that
        // carry WM_STATE, either children of the root or one level below
        // a frame window.
        for (xcb_window_t child : Children(root_)) {
            if (HasWmState(child)) {
                windows.push_back(child);
                continue;
            }
            for (xcb_window_t inner : Children(child))
                if (HasWmState(inner)) windows.push_back(inner);
        }
        return windows;
    }

    std::string Title(WindowId window, size_t maxLen) override {
        std::string title;
        // The EWMH UTF-8 title comes first and is converted to Windows-1252, the encoding the
        // title patterns use.
        const Property net = Get(window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 4096);
        if (net.present() && net.format == 8) {
            title = Utf8ToCp1252(net.bytes);
        } else {
            // ICCCM WM_NAME of any type is the fallback: UTF8_STRING is converted, and other types
            // are kept byte for byte.
            const Property name = Get(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 4096);
            if (name.present() && name.format == 8)
                title = name.type == Atom("UTF8_STRING") ? Utf8ToCp1252(name.bytes) : name.bytes;  // STRING: Latin-1
        }
        // The title ends at the first NUL, then it is cut to maxLen bytes.
        if (const size_t nul = title.find('\0'); nul != std::string::npos) title.resize(nul);
        if (title.size() > maxLen) title.resize(maxLen);
        return title;
    }

    long ProcessId(WindowId window) override {
        // A missing or malformed _NET_WM_PID gives 0.
        const auto words = Get(window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1).Words();
        return words.empty() ? 0 : static_cast<long>(words[0]);
    }

    bool IsWindow(WindowId window) override {
        // Id 0 is never a window, so the server round trip is skipped.
        if (window == 0) return false;
        xcb_generic_error_t* error = nullptr;
        // The reply is null when the server reports an error such as BadWindow; both pointers are
        // freed, and free(nullptr) does nothing.
        auto* reply = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), &error);
        const bool ok = reply != nullptr;
        std::free(reply);
        std::free(error);
        return ok;
    }

    // A missing WM_STATE (-1) and every other state count as not iconic.
    bool IsIconic(WindowId window) override { return WmState(window) == kIconicState; }

    bool IsMainWindow(WindowId window) override {
        // A transient window, or one typed as a dialog, belongs to another window, so it is not a
        // main window.
        if (Get(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1).present()) return false;
        const xcb_atom_t dialog = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        for (uint32_t type : Get(window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32).Words())
            if (type == dialog) return false;
        return true;
    }

    bool RestoreNoActivate(WindowId window) override {
        if (!IsWindow(window)) return false;
        const int64_t state = WmState(window);
        // A withdrawn window or one without WM_STATE is not managed and cannot be restored. A
        // normal window needs nothing and gives true.
        if (state < 0 || state == kWithdrawnState) return false;
        if (state == kIconicState) {
            // A map request on an iconic client makes the window manager
            // bring it back to the normal state (ICCCM 4.1.4).
            xcb_map_window(c_, window);
            xcb_flush(c_);
        }
        return true;
    }

    bool Activate(WindowId window) override {
        if (!IsWindow(window)) return false;
        // The EWMH request goes through the window manager; the third word names the currently
        // active window.
        if (Supported(Atom("_NET_ACTIVE_WINDOW"))) {
            // Source indication 2 (a pager): window managers honour it
            // without their focus-stealing guard.
            const uint32_t data[5] = {2, XCB_CURRENT_TIME, static_cast<uint32_t>(ActiveWindow()), 0, 0};
            return SendToRoot(window, Atom("_NET_ACTIVE_WINDOW"), data);
        }
        // Without EWMH support the window is raised and focused directly.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_void_cookie_t raise = xcb_configure_window_checked(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_void_cookie_t focus =
            xcb_set_input_focus_checked(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        // raise is checked first, so both requests are checked even when focus fails; the result
        // is true only when both succeeded.
        const bool raised = Check(raise);
        return Check(focus) && raised;
    }

    WindowId ActiveWindow() override {
        // Without the root's _NET_ACTIVE_WINDOW property the answer is 0.
        const auto words = Get(root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1).Words();
        return words.empty() ? 0 : words[0];
    }

    bool Close(WindowId window) override {
        if (!IsWindow(window)) return false;
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
        // A client that lists WM_DELETE_WINDOW is asked to close itself; up to 64 protocol atoms
        // are read.
        for (uint32_t p : Get(window, protocols, XCB_ATOM_ATOM, 64).Words()) {
            if (p != deleteWindow) continue;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            // ICCCM sends this message to the window itself with an empty event mask.
            return Check(xcb_send_event_checked(c_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                reinterpret_cast<const char*>(&event)));
        }
        if (Supported(Atom("_NET_CLOSE_WINDOW"))) {
            // This words are the timestamp, then source indication 2 as in Activate.
            const uint32_t data[5] = {XCB_CURRENT_TIME, 2, 0, 0, 0};
            return SendToRoot(window, Atom("_NET_CLOSE_WINDOW"), data);
        }
        // With neither protocol available, the window is left open and false is returned.
        return false;
    }

private:
    // Failed lookups are cached as XCB_ATOM_NONE too, so each name costs at most one round trip.
    // Passing 0 as only_if_exists creates the atom when it is missing.
    xcb_atom_t Atom(const char* name) {
        auto it = atoms_.find(name);
        if (it != atoms_.end()) return it->second;
        xcb_atom_t atom = XCB_ATOM_NONE;
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        if (reply) atom = reply->atom;
        std::free(reply);
        atoms_.emplace(name, atom);
        return atom;
    }

    // longLength counts 32-bit units from offset 0. An empty Property comes back for window 0, a
    // NONE atom, a server error or a type mismatch.
    Property Get(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t longLength) {
        Property result;
        if (window == 0 || property == XCB_ATOM_NONE) return result;
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, property, type, 0, longLength), &error);
        std::free(error);
        if (!reply) return result;
        // On a type mismatch the server still reports the actual type but sends no data, so only
        // XCB_ATOM_ANY or an exact match is accepted.
        if (reply->type != XCB_ATOM_NONE && (type == XCB_ATOM_ANY || reply->type == type)) {
            result.type = reply->type;
            result.format = reply->format;
            const int length = xcb_get_property_value_length(reply);
            if (length > 0)
                result.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                                    static_cast<size_t>(length));
        }
        std::free(reply);
        return result;
    }

    // A failed query gives no children.
    std::vector<xcb_window_t> Children(xcb_window_t window) {
        std::vector<xcb_window_t> children;
        auto* reply = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
        if (!reply) return children;
        const xcb_window_t* list = xcb_query_tree_children(reply);
        children.assign(list, list + xcb_query_tree_children_length(reply));
        std::free(reply);
        return children;
    }

    bool HasWmState(xcb_window_t window) { return Get(window, Atom("WM_STATE"), Atom("WM_STATE"), 2).present(); }

    // The ICCCM state, or -1 when the window has none.
    int64_t WmState(xcb_window_t window) {
        const auto words = Get(window, Atom("WM_STATE"), Atom("WM_STATE"), 2).Words();
        return words.empty() ? -1 : static_cast<int64_t>(words[0]);
    }

    // _NET_SUPPORTED is read anew on each call, up to 1024 atoms.
    bool Supported(xcb_atom_t atom) {
        for (uint32_t a : Get(root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024).Words())
            if (a == atom) return true;
        return false;
    }

    // EWMH requests are client messages sent to the root with the substructure masks, so that the
    // window manager receives them.
    bool SendToRoot(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        for (int i = 0; i < 5; ++i) event.data.data32[i] = data[i];
        return Check(xcb_send_event_checked(
            c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event)));
    }

    // xcb_request_check blocks until the server has processed the request.
    bool Check(xcb_void_cookie_t cookie) {
        xcb_generic_error_t* error = xcb_request_check(c_, cookie);
        const bool ok = error == nullptr;
        std::free(error);
        return ok;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    // std::less<> lets find take a const char* without building a temporary std::string.
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

}  // namespace

std::unique_ptr<DesktopWindows> CreateDesktopWindows() {
    if (X11Available()) {
        int screenNumber = 0;
        // screenNumber comes back as the display's default screen, and its root is used below.
        xcb_connection_t* c = xcb_connect(X11DisplayName().c_str(), &screenNumber);
        if (c && !xcb_connection_has_error(c)) {
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
            // The walk stops early when there are fewer screens than screenNumber; then it.rem is
            // 0 and no root is used.
            for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
            if (it.rem) return std::make_unique<XcbDesktopWindows>(c, it.data->root);
        }
        // A connection that has an error still has to be released.
        if (c) xcb_disconnect(c);
    }
    return std::make_unique<NoDesktopWindows>();
}

// Raises the widget through Qt. Under X11 it also asks the window manager through Activate, and it
// returns true when that succeeds or Qt already reports the widget active. On other platforms it
// returns true after the Qt calls.
bool BringWidgetToForeground(QWidget* widget, DesktopWindows& desktop) {
    if (!widget) return false;
    if (widget->isMinimized()) widget->showNormal();
    if (!widget->isVisible()) widget->show();
    widget->raise();
    widget->activateWindow();
    if (X11Available()) return desktop.Activate(static_cast<WindowId>(widget->winId())) || widget->isActiveWindow();
    return true;
}

}  // namespace melder
