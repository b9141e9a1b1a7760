#include "melder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace melder::test {

MelderEnvironment::MelderEnvironment() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "melder-inst-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return;
    root_ = tmpl;
    ::mkdir(RuntimeDir().c_str(), 0700);
    ::mkdir((root_ + "/cfg").c_str(), 0700);
    ::mkdir((root_ + "/home").c_str(), 0700);
    ::mkdir((root_ + "/out").c_str(), 0700);
}

MelderEnvironment::~MelderEnvironment() {
    for (pid_t pid : started_) {
        if (::kill(pid, 0) == 0) {
            ::kill(pid, SIGTERM);
            if (Wait(pid, 10000) == -1) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

pid_t MelderEnvironment::Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{MELDER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        std::string out = root_ + "/out/" + std::to_string(::getpid());
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::setenv("XDG_RUNTIME_DIR", RuntimeDir().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/cfg").c_str(), 1);
        ::setenv("HOME", (root_ + "/home").c_str(), 1);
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
            return r == pid || (r < 0 && errno == ECHILD);
        },
        waitMs);
    return ended ? status : -1;
}

int MelderEnvironment::Run(const std::vector<std::string>& args, std::string* output) {
    pid_t pid = Start(args);
    int status = Wait(pid);
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (output) *output = Output(pid);
    return status;
}

std::string MelderEnvironment::Output(pid_t pid) const { return ReadText(root_ + "/out/" + std::to_string(pid)); }

bool MelderEnvironment::Running(pid_t pid) {
    int status;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

bool WaitUntil(const std::function<bool()>& cond, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace melder::test
