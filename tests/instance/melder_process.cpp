/*
 * Each test gets a private temporary tree with run, cfg, home and out directories. The program
 * binary is started as children whose runtime, configuration and home directories point into that
 * tree. Qt runs offscreen, with no session bus and no display. Every child's stdout and stderr go
 * to out/<pid>, so Output finds them by pid. Start records every pid; Wait and Run poll waitpid
 * without blocking; the destructor ends whatever is still running. WaitUntil is the polling loop
 * all the waits share.
 */
#include "melder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace melder::test {

MelderEnvironment::MelderEnvironment() {
    // Errors from mkdir are ignored; a missing directory shows up later as a failed start or an
    // empty output.
    for (const char* sub : {"run", "cfg", "home", "out"}) ::mkdir(dir_.File(sub).c_str(), 0700);
}

MelderEnvironment::~MelderEnvironment() {
    for (pid_t pid : started_) {
        // kill with signal 0 only checks that the pid still exists. A live copy gets 10 s to end
        // on SIGTERM before SIGKILL.
        if (::kill(pid, 0) == 0) {
            ::kill(pid, SIGTERM);
            if (Wait(pid, 10000) == -1) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
}

pid_t MelderEnvironment::Start(const std::vector<std::string>& args) {
    // The argument pointers are built before fork, so the child only has to open its output file,
    // set the environment and exec.
    std::vector<std::string> argv{MELDER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        // The file is named after the child's own pid, the same pid fork returns to the parent, so
        // Output(pid) reads it.
        std::string out = root() + "/out/" + std::to_string(::getpid());
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::setenv("XDG_RUNTIME_DIR", RuntimeDir().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root() + "/cfg").c_str(), 1);
        ::setenv("HOME", (root() + "/home").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    if (pid > 0) started_.push_back(pid);
    return pid;
}

int MelderEnvironment::Wait(pid_t pid, int waitMs) {
    int status = -1;
    bool ended = WaitUntil(
        [&] {
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            // ECHILD means the child was already reaped, for example by Running. Then status stays
            // -1 and the result looks like a timeout.
            return r == pid || (r < 0 && errno == ECHILD);
        },
        waitMs);
    return ended ? status : -1;
}

int MelderEnvironment::Run(const std::vector<std::string>& args, std::string* output) {
    pid_t pid = Start(args);
    int status = Wait(pid);
    // On timeout the child is killed and reaped so it does not stay a zombie.
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (output) *output = Output(pid);
    return status;
}

std::string MelderEnvironment::Output(pid_t pid) const { return ReadBytes(root() + "/out/" + std::to_string(pid)); }

bool MelderEnvironment::Running(pid_t pid) {
    // Returns true while the child runs. If it has ended, this call reaps it, and a later Wait for
    // it sees ECHILD.
    int status;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

bool WaitUntil(const std::function<bool()>& cond, int waitMs) {
    // The condition is checked once more after the deadline has passed, so a waitMs of 0 still
    // tests it once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Exists(const std::string& path) {
    // lstat also counts a socket or a dangling symlink as existing, without following the link.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace melder::test
