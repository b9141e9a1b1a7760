#include "platform/screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/x11_session.h"

namespace melder {

void EndScreenSaver() {
    if (!X11Available()) return;
    Display* display = XOpenDisplay(X11DisplayName().c_str());
    if (!display) return;
    int eventBase = 0, errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info) {
            if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) && info->state == ScreenSaverOn)
                XForceScreenSaver(display, ScreenSaverReset);
            XFree(info);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
}

}  // namespace melder
