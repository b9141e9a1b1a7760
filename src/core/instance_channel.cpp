/*
 * Keeps one running copy per instance key and carries a second start's request to it over a
 * Unix-domain socket. InstanceDirectory picks a per-user directory, ChannelBasePath turns the key
 * into a file name in it, and the lock and socket paths are that base plus their suffixes.
 * InstanceLock holds an flock on the lock file for as long as its descriptor stays open. A second
 * start chooses its request with ChooseRequest, and SendInstanceRequest writes it as one text line
 * to a peer of the same user and waits for the acknowledgement; ParseRequest is the check the
 * receiving side applies to that line.
 */
#include "core/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/command_ids.h"

namespace melder {

namespace {

// A directory of ours with nobody else's access; see the header.
bool UsableDirectory(const std::string& path, uid_t uid) {
    // An existing entry is accepted here and vetted below; any other mkdir failure ends the check.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link at this path fails the directory test below
    // instead of leading elsewhere.
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid) return false;
    // Group and other permission bits are removed, e.g. a mode of 0755 becomes 0700; a failed
    // chmod rejects the directory.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

// FNV-1a: each byte is xored into the hash before the multiply; used only to shorten keys too long
// for a socket path.
uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Only ASCII letters, digits, underscore and minus pass into a file name unescaped.
bool SafeByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Whole-field decimal parse: an empty field, trailing characters or a value outside int all fail,
// so "12x" and "" are rejected while "-3" parses.
bool ParseInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The commands a second start may ask for; any other number in a request line is refused by
// ParseRequest.
bool KnownCommand(int command) {
    switch (command) {
        case CMD_EXIT:
        case CMD_PROPERTIES:
        case CMD_CHECK:
        case CMD_START_MAILER:
        case CMD_ABOUT:
        case CMD_OVERVIEW:
        case CMD_CANCEL_CHECK:
        case CMD_TOGGLE_ACTIVE:
        case CMD_HELP: return true;
        default: return false;
    }
}

// Milliseconds from now to the deadline on the monotonic clock, zero or negative once it has
// passed; a negative nanosecond difference still sums correctly, e.g. 2 s and -300,000,000 ns give
// 1700.
long RemainingMs(const timespec& deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

}  // namespace

// The address is zeroed first and the path must be strictly shorter than sun_path, so the copied
// bytes are always followed by a terminating zero.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    path.copy(addr.sun_path, path.size());
    return true;
}

std::optional<std::string> InstanceDirectory(const std::string& xdgRuntimeDir, const std::string& fallbackBase,
                                             uid_t uid) {
    // XDG_RUNTIME_DIR counts only when absolute; if its directory is unusable the fallback is
    // tried rather than giving up.
    if (!xdgRuntimeDir.empty() && xdgRuntimeDir[0] == '/') {
        std::string dir = xdgRuntimeDir + "/melder";
        if (UsableDirectory(dir, uid)) return dir;
    }
    if (!fallbackBase.empty()) {
        // E.g. uid 1000 with base /tmp gives /tmp/melder-1000.
        std::string dir = fallbackBase + "/melder-" + std::to_string(uid);
        if (UsableDirectory(dir, uid)) return dir;
    }
    return std::nullopt;
}

std::optional<std::string> InstanceDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The effective uid names the fallback directory and is the owner the directory must have.
    return InstanceDirectory(runtime ? runtime : "", "/tmp", ::geteuid());
}

std::string ChannelBasePath(const std::string& dir, const std::string& instanceKey) {
    std::string name;
    // Each unsafe byte becomes three characters, e.g. a blank turns "MELDER_A B" into
    // "MELDER_A%20B".
    for (unsigned char c : instanceKey) {
        if (SafeByte(c)) {
            name += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            name += hex;
        }
    }
    // Length of ".lock" and ".sock"; with the slash counted and >= leaving room for the
    // terminating zero, the suffixed path still passes FillAddress.
    const size_t longestSuffix = 5;
    if (dir.size() + 1 + name.size() + longestSuffix >= sizeof(sockaddr_un{}.sun_path)) {
        // Escaped keys keep "MELDER_", so a hashed name cannot equal one.
        char hashed[32];
        std::snprintf(hashed, sizeof hashed, "MELDER-%016llx",
                      static_cast<unsigned long long>(Fnv1a(instanceKey)));
        name = hashed;
    }
    return dir + "/" + name;
}

InstanceLock::Result InstanceLock::Acquire(const std::string& path) {
    // Any lock held before is dropped first so its descriptor does not leak.
    Release();
    // O_NOFOLLOW refuses a symbolic link at the lock path; a new file gets mode 0600.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::kError;
    // Non-blocking: a lock held by another process fails at once with EWOULDBLOCK, which becomes
    // kHeld; an interrupted call is retried.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Result::kHeld : Result::kError;
    }
    // The descriptor is kept open because the flock lasts only as long as it does.
    fd_ = fd;
    return Result::kAcquired;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing drops the lock; the file stays for the next run
        fd_ = -1;
    }
}

InstanceRequest ChooseRequest(const CommandLine& cl) {
    if (cl.exitRequest) return {WM_QUERYENDSESSION, 0, 0};
    if (cl.reloadRequest) return {WM_APP_RELOAD, cl.checkRequest ? 1 : 0, 0};
    if (cl.checkRequest) return {WM_COMMAND, CMD_CHECK, kOriginAutomatic};
    return {WM_COMMAND, CMD_PROPERTIES, 0};
}

std::string EncodeRequest(const InstanceRequest& request) {
    return std::to_string(request.message) + " " + std::to_string(request.wParam) + " " +
           std::to_string(request.lParam) + "\n";
}

// The line must end in a newline and hold exactly three blank-separated integers; a doubled blank
// leaves an empty field and a fourth field stays attached to the third, and both then fail
// ParseInt.
std::optional<InstanceRequest> ParseRequest(std::string_view line) {
    if (line.empty() || line.back() != '\n') return std::nullopt;
    line.remove_suffix(1);
    size_t first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    InstanceRequest r;
    if (!ParseInt(line.substr(0, first), r.message) ||
        !ParseInt(line.substr(first + 1, second - first - 1), r.wParam) ||
        !ParseInt(line.substr(second + 1), r.lParam))
        return std::nullopt;
    // Beyond the syntax, only the argument values ChooseRequest can produce for each message pass;
    // for a command, lParam must lie in the origin range from menu to hot key.
    switch (r.message) {
        case WM_QUERYENDSESSION:
            if (r.wParam == 0 && r.lParam == 0) return r;
            break;
        case WM_APP_RELOAD:
            if ((r.wParam == 0 || r.wParam == 1) && r.lParam == 0) return r;
            break;
        case WM_COMMAND:
            if (KnownCommand(r.wParam) && r.lParam >= kOriginMenu && r.lParam <= kOriginHotKey) return r;
            break;
        default: break;
    }
    return std::nullopt;
}

bool SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request, int timeoutMs) {
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr)) return false;
    // Non-blocking, so neither connect nor recv can wait past the timeout.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = false;
    do {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
        // Only a copy of this user may receive the request.
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) break;

        std::string data = EncodeRequest(request);
        // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE; a partial send
        // counts as failure.
        if (::send(fd, data.data(), data.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(data.size())) break;

        timespec deadline;
        // The deadline is absolute so EINTR retries do not restart the wait; e.g. tv_nsec
        // 800,000,000 plus 500 ms gives 1,300,000,000, carried into one more second and
        // 300,000,000.
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        std::string answer;
        const std::string_view ack = kRequestAck;
        // Reads until as many bytes as the acknowledgement holds have come, the deadline passes,
        // or the peer closes or fails.
        while (answer.size() < ack.size()) {
            long left = RemainingMs(deadline);
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            char buffer[8];
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) break;
            answer.append(buffer, static_cast<size_t>(got));
        }
        // Exact comparison: a short, different or longer answer counts as failure.
        ok = answer == ack;
    } while (false);
    ::close(fd);
    return ok;
}

}  // namespace melder
