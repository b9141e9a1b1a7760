#pragma once
// The command line: options -a -c -e -f -i -l -p -r -x, scanned from the
// command-line tail as one text, with the checks each option makes on the
// way (files it names, write test of the configuration, log header).
#include <string>
#include <string_view>

namespace melder {

struct CommandLine {
    std::string aviPath;        // -a, 260 characters; emptied when unusable
    bool checkRequest = false;  // -c
    bool ignoreMailer = false;  // -e
    bool forceActive = false;   // -f
    std::string configPath;     // -i, 260 characters
    bool configGiven = false;
    std::string logPath;        // -l, 512 characters
    bool logEnabled = false;
    std::string instanceName;   // -p, 101 characters, Windows-1252
    bool instanceGiven = false;
    bool reloadRequest = false; // -r
    bool exitRequest = false;   // -x
};

inline constexpr size_t kPathArgumentMax = 260;
inline constexpr size_t kLogPathMax = 512;
inline constexpr size_t kInstanceNameMax = 101;

enum class ScanResult { kContinue, kEnd };

// Walks the tail. Shows messages 80 and 81 and goes on; shows 83 or 54 and
// answers kEnd when the program must not start.
ScanResult ScanCommandLine(std::string_view tail, CommandLine& out);

// Linux hands the program its arguments split; the scan works on the tail
// as the user typed it, so the arguments are joined with blanks again, and
// one holding a blank or tab is put in double quotes (for "-lfile name"
// only the part after the option letter, so the scan still sees the
// option).
std::string JoinArguments(int argc, const char* const* argv);

// Writes the log header "Network Protocol for <version>\nStarted on
// dd.mm.yyyy\n\n" into a new or emptied file. False when it cannot.
bool WriteLogHeader(const std::string& path);

}  // namespace melder
