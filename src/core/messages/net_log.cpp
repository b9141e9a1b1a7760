// The network log: one line per event, the file opened and closed for
// each line so it can be read while the program runs and keeps every line
// written before a crash.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/messages/messages.h"
#include "state/file_replace.h"

namespace melder {

namespace {

constexpr size_t kLogTextMax = 1023;
constexpr const char* kMask = "********";

struct NetLog {
    std::mutex mutex;
    std::string path;
    bool enabled = false;
};

NetLog& Log() {
    static NetLog log;
    return log;
}

const char* TagText(char tag) {
    switch (tag) {
        case 'W': return "Write ";
        case 'R': return "Read  ";
        case 'D': return "DF\xDC   ";
        default: return "Intern";
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string MaskSecret(std::string_view line) {
    // POP3: "pass <password>".
    if (StartsWithNoCase(line, "pass ")) return std::string(line.substr(0, 5)) + kMask;

    // Dial-up: "... Password <secret>, Domain <...>". The password may hold
    // '>' itself, so its end is the field that follows, else the last '>'.
    constexpr std::string_view kField = "Password <";
    size_t start = line.find(kField);
    if (start == std::string_view::npos) return std::string(line);
    start += kField.size();
    size_t end = line.rfind(">, Domain <");
    if (end == std::string_view::npos || end < start) end = line.rfind('>');
    if (end == std::string_view::npos || end < start) end = line.size();
    std::string masked(line.substr(0, start));
    masked += kMask;
    masked += line.substr(end);
    return masked;
}

void ConfigureNetLog(std::string path, bool enabled) {
    NetLog& log = Log();
    std::lock_guard lock(log.mutex);
    log.path = std::move(path);
    log.enabled = enabled;
}

bool NetLogEnabled() {
    NetLog& log = Log();
    std::lock_guard lock(log.mutex);
    return log.enabled;
}

void WriteLogLine(char tag, std::string_view text) {
    NetLog& log = Log();
    std::lock_guard lock(log.mutex);
    if (!log.enabled || log.path.empty()) return;

    if (text.size() > kLogTextMax) text = text.substr(0, kLogTextMax);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    std::string shown = (tag == 'W' || tag == 'D') ? MaskSecret(text) : std::string(text);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);

    std::string line = stamp;
    line += TagText(tag);
    line += ": ";
    line += shown;
    line += '\n';

    // The log shows the whole mail dialogue, so a new file is private.
    int fd = ::open(log.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the line is lost; logging stays on
    WriteAll(fd, line);
    ::close(fd);
}

}  // namespace melder
