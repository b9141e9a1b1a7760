/*
 * Process and network helpers for the tests. SpawnProcess starts a program with its output sent to
 * a log. StopProcess ends it with SIGTERM, falls back to SIGKILL, and reaps it. MakeTempDir and
 * RemoveTree create and delete scratch directories. WaitForPort polls a loopback port until a
 * connection succeeds, and FreeLoopbackPort asks the kernel for an unused port number.
 */
#include "support/child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace melder::test {

pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!logPath.empty()) {
        // The log is opened as fd 1 in append mode and then duplicated onto fd 2, so stdout and
        // stderr share one file.
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The child's stdin reads from /dev/null, so it never waits for terminal input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // posix_spawn takes char* pointers; they point into argv, which must outlive the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // rc is an error number, and any failure turns into -1.
    return rc == 0 ? pid : -1;
}

namespace {

// Gone, or a zombie that only waits to be reaped.
bool ProcessEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The state letter follows ") " after the command name; rfind finds the last ')', so a name
    // that contains ')' does not mislead, e.g. "42 (a)b) S ..." yields 'S'.
    size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z';
}

}  // namespace

void StopProcess(pid_t pid, int waitMs) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!ProcessEnded(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ProcessEnded(pid)) kill(pid, SIGKILL);
    // waitpid reaps the child so no zombie is left; for a process that is not our child it returns
    // at once with an error.
    waitpid(pid, nullptr, 0);
}

std::string MakeTempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp rewrites the XXXXXX, so it needs a writable NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return {};
    return buffer.data();
}

void RemoveTree(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

bool WaitForPort(unsigned short port, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // The do-while makes at least one attempt even when waitMs is 0.
    do {
        // Each attempt uses a new socket, because a socket whose connect failed is not reused.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

unsigned short FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Binding to port 0 makes the kernel pick a free port, which getsockname then reports.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    unsigned short port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    // Closing the socket releases the port, so another process can take it before the caller binds
    // it; 0 means no port was obtained.
    close(fd);
    return port;
}

}  // namespace melder::test
