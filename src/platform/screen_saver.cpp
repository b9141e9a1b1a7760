#include "platform/screen_saver.h"

#include <QGuiApplication>

#include "platform/x11_session.h"

// Xlib's macros (None, Bool, Status) last, after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace melder {
namespace {

// Qt's own Xlib connection; null when Qt's X11 support was built without Xlib.
Display* QtDisplay() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

void ResetRunningSaver(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) && info->state == ScreenSaverOn)
        XForceScreenSaver(display, ScreenSaverReset);
    XFree(info);
}

}  // namespace

void EndScreenSaver() {
    if (!X11Available()) return;
    // The window refreshes after every check: it borrows Qt's connection
    // rather than opening one each time.
    if (Display* display = QtDisplay()) {
        ResetRunningSaver(display);
        XFlush(display);
        return;
    }
    Display* display = XOpenDisplay(X11DisplayName().c_str());
    if (!display) return;
    ResetRunningSaver(display);
    XCloseDisplay(display);  // sends what is still queued
}

}  // namespace melder
