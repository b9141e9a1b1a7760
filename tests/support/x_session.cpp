/*
 * Builds and tears down a throwaway X desktop and answers questions about its windows through
 * Xlib. Start launches Xvfb, connects to it, saves and then rewrites four environment variables,
 * and waits in turn for openbox and, if asked, trayer, polling each with WaitFor; every failure
 * goes through Fail, which calls Stop. Stop undoes this: it closes the connection, stops the child
 * processes, restores the saved variables and deletes the scratch directory. The window queries
 * and KeyboardGrabbed answer 0 or false while no display is open.
 */
#include "support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

// Passed to posix_spawn so Xvfb inherits this process's environment.
extern char** environ;

namespace melder::test {

namespace {

// The header keeps display_ as void* so it needs no Xlib; this casts it back.
Display* Dpy(void* display) { return static_cast<Display*>(display); }

// Windows vanish while tests look at them; that must not end the test.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

bool Installed(const char* path) { return access(path, X_OK) == 0; }

// Runs argv to its end (at most waitMs); true when it exited with 0.
bool RunToEnd(const std::vector<std::string>& argv, int waitMs = 20000) {
    pid_t pid = SpawnProcess(argv);
    // A spawn failure counts as an unsuccessful run.
    if (pid <= 0) return false;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // waitpid with WNOHANG returns 0 while the child still runs; a child past the deadline is
    // stopped and reported as failed.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            StopProcess(pid, 1000);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal or with a nonzero status is a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the class part of WM_CLASS, or "" when the window has no class hint; both strings from
// XGetClassHint are freed with XFree.
std::string ClassOf(Display* dpy, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(dpy, window, &hint)) return {};
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
}

// Depth-first walk: a matching window is appended before its children, and a window that vanished
// mid-walk just has its subtree skipped.
void Collect(Display* dpy, Window window, const std::string& wmClass, std::vector<unsigned long>& out) {
    if (ClassOf(dpy, window) == wmClass) out.push_back(window);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) Collect(dpy, children[i], wmClass, out);
    if (children) XFree(children);
}

// Starts Xvfb on a display it picks itself and reads the number back.
pid_t StartXvfb(const std::string& logPath, std::string& displayName) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; only the copy dup2 places on fd 3 survives,
    // since dup2 clears close-on-exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    const int childFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdin is /dev/null, stdout and stderr go to the log, and the write end of the
    // pipe becomes fd 3.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    const std::string fdText = std::to_string(childFd);
    // With -displayfd Xvfb picks a free display number itself and writes it, ended by a newline,
    // to that descriptor.
    std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", fdText, "-noreset", "-nolisten",
                                     "tcp", "-screen", "0", "1024x768x24"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read see end of file if Xvfb exits without writing.
    close(fds[1]);

    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one byte at a time until newline, end of file, an error or 15 s of silence; "99\n"
    // gives the display ":99".
    while (pid > 0 && poll(&p, 1, 15000) == 1) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // No number means Xvfb never announced a display, so it is stopped and the start fails.
    if (pid > 0 && number.empty()) {
        StopProcess(pid, 2000);
        return -1;
    }
    displayName = ":" + number;
    return pid;
}

}  // namespace

// The condition is tested before the first sleep, so one that already holds returns at once; one
// more test comes after the deadline has passed before giving up.
bool WaitFor(const std::function<bool()>& condition, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool XSessionAvailable() {
    return Installed("/usr/bin/Xvfb") && Installed("/usr/bin/openbox") && Installed("/usr/bin/trayer") &&
           Installed("/usr/bin/xdotool") && Installed("/usr/bin/import");
}

// Stop undoes whatever part of the start already ran, so callers can return this false directly.
bool XSession::Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    Stop();
    return false;
}

void XSession::SaveEnv(const char* name) {
    const char* value = std::getenv(name);
    savedEnv_.emplace_back(name, value ? value : "\x01");
}

bool XSession::Start(std::string* error, bool withTray) {
    Stop();
    // The handler is process-wide, so from here on X errors on any connection are ignored.
    XSetErrorHandler(IgnoreXErrors);
    dir_ = MakeTempDir("melder-x-");
    if (dir_.empty()) return Fail(error, "no temporary directory");
    runtimeDir_ = dir_ + "/run";
    if (mkdir(runtimeDir_.c_str(), 0700) != 0) return Fail(error, "no runtime directory");

    xvfb_ = StartXvfb(dir_ + "/xvfb.log", displayName_);
    // The Xvfb log goes into the error text to show why it failed.
    if (xvfb_ <= 0) return Fail(error, "Xvfb did not start: " + ReadBytes(dir_ + "/xvfb.log"));
    display_ = XOpenDisplay(displayName_.c_str());
    if (!display_) return Fail(error, "cannot open display " + displayName_);

    // Saved before any setenv, so Stop restores the values from before the session.
    for (const char* name : {"DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        SaveEnv(name);
    setenv("DISPLAY", displayName_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    // Else Qt would start a session bus of its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Unset so an inherited platform, such as offscreen, does not keep later Qt programs off this
    // display.
    unsetenv("QT_QPA_PLATFORM");

    Display* dpy = Dpy(display_);
    windowManager_ = SpawnProcess({"/usr/bin/openbox", "--sm-disable"}, dir_ + "/openbox.log");
    // openbox counts as up once the root window carries _NET_SUPPORTING_WM_CHECK holding one
    // window.
    const Atom wmCheck = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const bool wmUp = WaitFor(
        [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), wmCheck, 0, 1, False,
                                                  XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                               items == 1;
            if (data) XFree(data);
            return found;
        },
        15000);
    if (!wmUp) return Fail(error, "openbox did not start: " + ReadBytes(dir_ + "/openbox.log"));

    if (withTray) {
        tray_ = SpawnProcess({"/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                              "request", "--height", "32", "--SetDockType", "true"},
                             dir_ + "/trayer.log");
        // trayer counts as up once a window owns the tray selection.
        if (!WaitFor([&] { return TrayManager() != 0; }, 15000))
            return Fail(error, "trayer did not start: " + ReadBytes(dir_ + "/trayer.log"));
    }
    return true;
}

void XSession::Stop() {
    if (display_) {
        XCloseDisplay(Dpy(display_));
        display_ = nullptr;
    }
    // Stopped in reverse order of starting: tray, window manager, then the X server they depend
    // on.
    for (pid_t* pid : {&tray_, &windowManager_, &xvfb_}) {
        if (*pid > 0) StopProcess(*pid, 5000);
        *pid = -1;
    }
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second == "\x01")
            unsetenv(it->first.c_str());
        else
            setenv(it->first.c_str(), it->second.c_str(), 1);
    }
    savedEnv_.clear();
    RemoveTree(dir_);
    dir_.clear();
    displayName_.clear();
    runtimeDir_.clear();
}

unsigned long XSession::TrayManager() const {
    if (!display_) return 0;
    Display* dpy = Dpy(display_);
    // The selection name carries the screen number, e.g. _NET_SYSTEM_TRAY_S0 on screen 0; its
    // owner is the tray manager.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False));
}

std::vector<unsigned long> XSession::FindWindows(const std::string& wmClass) const {
    std::vector<unsigned long> found;
    if (!display_) return found;
    Display* dpy = Dpy(display_);
    // XSync makes the server handle every earlier request on this connection before the tree is
    // walked.
    XSync(dpy, False);
    Collect(dpy, DefaultRootWindow(dpy), wmClass, found);
    return found;
}

bool XSession::IsInTray(unsigned long window) const {
    if (!display_) return false;
    Display* dpy = Dpy(display_);
    Window current = window;
    // Climbs parent by parent up to the root; the class is compared in lower case, so "Trayer"
    // matches too.
    while (current != 0 && current != DefaultRootWindow(dpy)) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A window destroyed meanwhile makes XQueryTree fail, and the answer is false.
        if (!XQueryTree(dpy, current, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        std::string cls = ClassOf(dpy, parent);
        for (char& c : cls) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (cls == "trayer") return true;
        current = parent;
    }
    return false;
}

// XTranslateCoordinates maps the window's origin to the root, giving screen coordinates; rect is
// filled even for an unmapped window, for which false is returned.
bool XSession::Geometry(unsigned long window, Rect& rect) const {
    if (!display_) return false;
    Display* dpy = Dpy(display_);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, window, &attributes)) return false;
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) return false;
    rect = {x, y, attributes.width, attributes.height};
    return attributes.map_state == IsViewable;
}

// Only a viewable window can be captured, because Geometry returns false otherwise.
bool XSession::Capture(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height) const {
    Rect rect;
    if (!Geometry(window, rect)) return false;
    Display* dpy = Dpy(display_);
    XImage* image = XGetImage(dpy, window, 0, 0, rect.width, rect.height, AllPlanes, ZPixmap);
    if (!image) return false;
    width = rect.width;
    height = rect.height;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

bool XSession::KeyboardGrabbed() const {
    if (!display_) return false;
    Display* dpy = Dpy(display_);
    // Grabbing the keyboard itself shows who holds it: AlreadyGrabbed means another client does,
    // and a grab of its own is released at once.
    const int result =
        XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    return result == AlreadyGrabbed;
}

bool XSession::XDoTool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(argv);
}

std::string XSession::Screenshot(const std::string& name) const {
    // MELDER_SOURCE_DIR comes from the build; the directory is created if missing and errors are
    // ignored.
    const std::string dir = std::string(MELDER_SOURCE_DIR) + "/artifacts";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string file = dir + "/" + name + ".png";
    // With -window root, import captures the whole screen.
    return RunToEnd({"/usr/bin/import", "-window", "root", file}) ? file : std::string();
}

}  // namespace melder::test
