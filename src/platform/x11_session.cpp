/*
 * Checks whether X11 may be used: a Qt application must exist, the platform must be xcb, and
 * DISPLAY must be set and non-empty. X11DisplayName returns DISPLAY, or an empty string when it is
 * unset.
 */
#include "platform/x11_session.h"

#include <QGuiApplication>
#include <cstdlib>

namespace melder {

bool X11Available() {
    if (!QGuiApplication::instance()) return false;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string X11DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

}  // namespace melder
