#include "platform/keyboard_led.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace melder {
namespace {

class NoLed : public KeyboardLed {
public:
    bool IsOn() override { return false; }
    void Toggle() override {}
};

// The named indicator rather than a synthetic key press: X servers do not
// bind the Scroll_Lock key to the LED by default, but the "Scroll Lock"
// indicator of the XKB compatibility map may be set explicitly.
class XkbScrollLockLed : public KeyboardLed {
public:
    explicit XkbScrollLockLed(Display* display) : display_(display) {
        indicator_ = XInternAtom(display_, "Scroll Lock", False);
    }
    ~XkbScrollLockLed() override { XCloseDisplay(display_); }

    bool IsOn() override {
        Bool on = False;
        if (!XkbGetNamedIndicator(display_, indicator_, nullptr, &on, nullptr, nullptr)) return false;
        return on != False;
    }

    void Toggle() override {
        const bool on = IsOn();
        XkbSetNamedIndicator(display_, indicator_, True, on ? False : True, False, nullptr);
        XSync(display_, False);
    }

private:
    Display* display_;
    Atom indicator_ = None;
};

}  // namespace

std::unique_ptr<KeyboardLed> CreateScrollLockLed(bool useX11, const std::string& displayName) {
    if (useX11 && !displayName.empty()) {
        int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
        Display* display = XkbOpenDisplay(displayName.c_str(), nullptr, nullptr, &major, &minor, &reason);
        if (display) return std::make_unique<XkbScrollLockLed>(display);
    }
    return std::make_unique<NoLed>();
}

}  // namespace melder
