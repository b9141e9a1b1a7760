#pragma once
// Top-level windows of other programs on the desktop: listing them with
// their titles and processes, restoring, activating and closing them. On
// X11 this follows EWMH/ICCCM (_NET_CLIENT_LIST, _NET_WM_NAME, _NET_WM_PID,
// WM_STATE, _NET_ACTIVE_WINDOW, WM_DELETE_WINDOW); without X every list is
// empty and every request fails quietly.
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace melder {

using WindowId = unsigned long;  // 0 = none

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // Managed top-level windows, as the window manager lists them.
    virtual std::vector<WindowId> TopLevelWindows() = 0;
    // The title in Windows-1252, at most maxLen characters.
    virtual std::string Title(WindowId window, size_t maxLen) = 0;
    // The process that owns the window, 0 when it does not say.
    virtual long ProcessId(WindowId window) = 0;
    virtual bool IsWindow(WindowId window) = 0;
    // Minimised (ICCCM iconic state).
    virtual bool IsIconic(WindowId window) = 0;
    // A main window rather than a dialog or another window's helper.
    virtual bool IsMainWindow(WindowId window) = 0;
    // Brings a minimised window back without asking for the focus. Returns
    // whether the window was visible (normal or minimised) before; false
    // for a window its program has withdrawn.
    virtual bool RestoreNoActivate(WindowId window) = 0;
    // Asks for the window to become the active one; false when the request
    // could not be made.
    virtual bool Activate(WindowId window) = 0;
    virtual WindowId ActiveWindow() = 0;
    // Asks the window to close as its close box would.
    virtual bool Close(WindowId window) = 0;
};

// The X11 implementation when X11Available(), otherwise the empty one.
std::unique_ptr<DesktopWindows> CreateDesktopWindows();

// Shows, raises and activates one of our own windows; under X11 the
// activation is also asked of the window manager directly, which honours
// it where a plain application request may be refused.
bool BringWidgetToForeground(QWidget* widget, DesktopWindows& desktop);

}  // namespace melder
