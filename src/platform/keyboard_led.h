#pragma once
// The Scroll-Lock keyboard LED. Toggling it stands for one press and
// release of the Scroll-Lock key. One LED object is used by one thread at a
// time (the blinker), so implementations need no locks.
#include <memory>
#include <string>

namespace melder {

class KeyboardLed {
public:
    virtual ~KeyboardLed() = default;
    virtual bool IsOn() = 0;
    virtual void Toggle() = 0;
};

// Creates the LED for the calling thread: the XKB "Scroll Lock" indicator
// on a connection of its own under X11, otherwise an LED that is always
// off and ignores toggles. Must be called where X11Available() may be
// asked (the UI thread) or with forX11 fixed by the caller.
std::unique_ptr<KeyboardLed> CreateScrollLockLed(bool useX11, const std::string& displayName);

}  // namespace melder
