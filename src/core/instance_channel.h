#pragma once
// One running copy per instance key: a lock file held for the whole run,
// and beside it a Unix-domain socket on which the running copy takes the
// one request a second start hands over. Both live in a directory private
// to the user ($XDG_RUNTIME_DIR/melder, else /tmp/melder-<uid>).
#include <sys/types.h>
#include <sys/un.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/command_line.h"

namespace melder {

// The private directory, created with mode 0700 when missing. An existing
// one is accepted only as a real directory (no symbolic link) owned by
// uid; its mode is then narrowed to 0700. nullopt when neither place is
// usable.
std::optional<std::string> InstanceDirectory(const std::string& xdgRuntimeDir,
                                             const std::string& fallbackBase, uid_t uid);
std::optional<std::string> InstanceDirectory();  // from the environment

// Path of the lock and socket without suffix: the key with every byte
// other than letters, digits, '_' and '-' written as %XX; a key too long
// for a socket address is replaced by a hash of it.
std::string ChannelBasePath(const std::string& dir, const std::string& instanceKey);

class InstanceLock {
public:
    enum class Result { kAcquired, kHeld, kError };
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result Acquire(const std::string& path);
    void Release();

private:
    int fd_ = -1;
};

// The request in the numbers of the window messages the running copy
// knows: end session, reload (wParam 1 = check afterwards), or a command
// (wParam = command, lParam = check origin).
struct InstanceRequest {
    int message = 0;
    int wParam = 0;
    int lParam = 0;
    bool operator==(const InstanceRequest&) const = default;
};

// The first row that applies: -x, -r (with -c as wParam), -c, else the
// properties.
InstanceRequest ChooseRequest(const CommandLine& cl);

// "<message> <wParam> <lParam>\n" in decimal.
std::string EncodeRequest(const InstanceRequest& request);
// One of the forms a second start sends; anything else is nullopt.
std::optional<InstanceRequest> ParseRequest(std::string_view line);

// The address of the socket at path; false when the path is too long for it.
bool FillAddress(const std::string& path, sockaddr_un& addr);

// Hands the request to the copy listening at socketPath and waits up to
// timeoutMs for its acknowledgement. False when nobody of this user
// listens or answers.
bool SendInstanceRequest(const std::string& socketPath, const InstanceRequest& request, int timeoutMs);

inline constexpr const char* kLockSuffix = ".lock";
inline constexpr const char* kSocketSuffix = ".sock";
inline constexpr const char* kRequestAck = "OK\n";

}  // namespace melder
