/*
 * Turns a command tail into CommandLine settings. ScanCommandLine walks the tail for an option
 * sign and letter and reads any argument through ReadArgument. It checks each path at once, shows
 * a message and drops a path that fails. The -i and -r options exclude each other, and whichever
 * comes second stops the scan with kEnd. JoinArguments builds such a tail from argv, and
 * WriteLogHeader starts the log file for -l.
 */
#include "core/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/messages/messages.h"
#include "state/file_replace.h"
#include "state/ini_file.h"

namespace melder {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the argument that starts at pos (after the option letter) and
// leaves pos at the character that ended it. Only limit characters are
// kept; the rest of the argument is read all the same.
std::string ReadArgument(std::string_view tail, size_t& pos, size_t limit) {
    while (pos < tail.size() && IsBlank(tail[pos])) ++pos;
    size_t start;
    size_t end;
    // The closing quote is not consumed: pos stays on it and the scanner steps over it, while an
    // unclosed quote reads to the end of the tail. Example: -a "my file.avi" -c yields my
    // file.avi, and the scan then goes on and finds -c.
    if (pos < tail.size() && IsQuote(tail[pos])) {
        // Either quote character closes, whichever opened.
        start = ++pos;
        while (pos < tail.size() && !IsQuote(tail[pos])) ++pos;
    } else {
        start = pos;
        while (pos < tail.size() && !IsBlank(tail[pos])) ++pos;
    }
    end = pos;
    // limit only shortens the returned text, and npos keeps all of it.
    return std::string(tail.substr(start, std::min(end - start, limit)));
}

// Paths appear in messages as CP1252 program text.
std::string Display(const std::string& path) { return SystemToCp1252(path); }

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool WriteLogHeader(const std::string& path) {
    // The log carries the whole mail dialogue, so a new file is private.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char header[256];
    // The date reads day.month.year, such as 04.01.2000.
    int n = std::snprintf(header, sizeof header, "Network Protocol for %s\nStarted on %02d.%02d.%02d\n\n",
                          VersionText().c_str(), local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    bool ok = n > 0 && WriteAll(fd, std::string_view(header, static_cast<size_t>(n)));
    // close runs even after a failed write, and the result is true only if both succeeded.
    ok = (::close(fd) == 0) && ok;
    return ok;
}

ScanResult ScanCommandLine(std::string_view tail, CommandLine& out) {
    size_t pos = 0;
    while (pos < tail.size()) {
        char c = tail[pos];
        // Only - or / followed by an ASCII letter starts an option. Every other character is
        // stepped over one at a time, so letters after an option letter are not options: -cx sets
        // checkRequest alone.
        if (!((c == '-' || c == '/') && pos + 1 < tail.size() && IsAsciiLetter(tail[pos + 1]))) {
            ++pos;
            continue;
        }
        char option = AsciiLower(tail[pos + 1]);
        pos += 2;
        switch (option) {
            case 'a': {
                out.aviPath = ReadArgument(tail, pos, kPathArgumentMax);
                // An empty argument leaves aviPath empty and shows no message.
                if (!out.aviPath.empty() && !FileExists(out.aviPath)) {
                    ShowMessage(nullptr, kMbIconInformation, 80, Display(out.aviPath).c_str());
                    out.aviPath.clear();
                }
                break;
            }
            case 'c': out.checkRequest = true; break;
            case 'e': out.ignoreMailer = true; break;
            case 'f': out.forceActive = true; break;
            case 'x': out.exitRequest = true; break;
            case 'i': {
                if (out.reloadRequest) {
                    ShowMessage(nullptr, kMbIconStop, 83);
                    return ScanResult::kEnd;
                }
                out.configPath = ReadArgument(tail, pos, kPathArgumentMax);
                out.configGiven = true;
                IniFile ini(out.configPath);
                // errno is cleared so that a failed write which sets none is reported as EACCES.
                // The test write proves the file can be written before it is used, and the Test
                // section is removed again.
                errno = 0;
                if (!ini.WriteString("Test", "Test", "Test")) {
                    int err = errno ? errno : EACCES;
                    ShowMessage(nullptr, kMbIconStop, 54, Display(out.configPath).c_str(),
                                SystemErrorText(err).c_str());
                    return ScanResult::kEnd;
                }
                ini.DeleteSection("Test");
                break;
            }
            case 'l': {
                out.logEnabled = true;
                out.logPath = ReadArgument(tail, pos, kLogPathMax);
                if (!WriteLogHeader(out.logPath)) {
                    ShowMessage(nullptr, kMbIconInformation, 81, Display(out.logPath).c_str());
                    // logPath is kept, but logging stays off.
                    out.logEnabled = false;
                }
                break;
            }
            case 'p': {
                // The name is shown in tooltips and captions: program text.
                std::string name = SystemToCp1252(ReadArgument(tail, pos, std::string_view::npos));
                // Cutting after the conversion limits the name in CP1252 bytes.
                if (name.size() > kInstanceNameMax) name.resize(kInstanceNameMax);
                out.instanceName = std::move(name);
                out.instanceGiven = true;
                break;
            }
            case 'r': {
                if (out.configGiven) {
                    ShowMessage(nullptr, kMbIconStop, 83);
                    return ScanResult::kEnd;
                }
                out.reloadRequest = true;
                break;
            }
            default: break;  // unknown letters are skipped
        }
    }
    return ScanResult::kContinue;
}

std::string JoinArguments(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (i > 1) tail += ' ';
        if (arg.empty()) {
            tail += "\"\"";  // keeps an empty argument in its place
        } else if (arg.find_first_of(" \t") == std::string_view::npos) {
            tail += arg;
        } else if (arg.size() >= 2 && arg[0] == '-' && IsAsciiLetter(arg[1])) {
            tail += arg.substr(0, 2);
            tail += '"';
            tail += arg.substr(2);
            tail += '"';
        } else {
            tail += '"';
            tail += arg;
            tail += '"';
        }
    }
    return tail;
}

}  // namespace melder
