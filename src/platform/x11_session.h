#pragma once
// Whether the X11 services may touch the display. Under the offscreen or
// Wayland platforms, or before a QGuiApplication exists, every X11 service
// of this layer switches itself off and does nothing.
#include <string>

namespace melder {

bool X11Available();
// The display the application runs on ($DISPLAY), for services that open
// a connection of their own (the LED blinker thread).
std::string X11DisplayName();

}  // namespace melder
