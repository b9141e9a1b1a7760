#pragma once
// A private X desktop for GUI tests: Xvfb on a free display, openbox as
// window manager and trayer as the tray, each stopped by its PID. Start()
// points this process's environment at the session (DISPLAY, a private
// XDG_RUNTIME_DIR with mode 0700, DBUS_SESSION_BUS_ADDRESS=disabled:, no
// QT_QPA_PLATFORM), so every program started afterwards runs on it;
// Stop() puts the environment back.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace melder::test {

class XSession {
public:
    XSession() = default;
    ~XSession() { Stop(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // withTray false leaves the desktop without a tray.
    bool Start(std::string* error = nullptr, bool withTray = true);
    void Stop();

    const std::string& displayName() const { return displayName_; }
    // A scratch directory of the session, removed by Stop().
    const std::string& dir() const { return dir_; }

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        int centerX() const { return x + width / 2; }
        int centerY() const { return y + height / 2; }
    };

    // The window that owns the tray selection (0 = no tray).
    unsigned long TrayManager() const;
    // Windows anywhere in the tree whose WM_CLASS class is wmClass.
    std::vector<unsigned long> FindWindows(const std::string& wmClass) const;
    // True when window sits inside the tray (an ancestor is the tray's).
    bool IsInTray(unsigned long window) const;
    // Position on the screen and size; false when the window is gone.
    bool Geometry(unsigned long window, Rect& rect) const;
    // The window's pixels as 0xRRGGBB, row by row.
    bool Capture(unsigned long window, std::vector<uint32_t>& pixels, int& width,
                 int& height) const;

    // True while another client holds the keyboard grab (an open menu
    // takes it some moments after it appears).
    bool KeyboardGrabbed() const;

    // Runs xdotool with args on this display; true when it succeeded.
    bool XDoTool(const std::vector<std::string>& args) const;
    // Saves the whole screen as artifacts/<name>.png in the source tree;
    // returns the file name, or "" when it failed.
    std::string Screenshot(const std::string& name) const;

private:
    bool Fail(std::string* error, const std::string& text);
    void SaveEnv(const char* name);

    void* display_ = nullptr;  // Display*
    std::string displayName_;
    std::string runtimeDir_;
    std::string dir_;
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    pid_t tray_ = -1;
    std::vector<std::pair<std::string, std::string>> savedEnv_;  // name, value ("\x01" = unset)
};

// True when Xvfb, openbox, trayer, xdotool and import are installed.
bool XSessionAvailable();

// Polls condition every 50 ms until it holds or waitMs have passed.
bool WaitFor(const std::function<bool()>& condition, int waitMs);

}  // namespace melder::test
