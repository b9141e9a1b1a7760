#pragma once
// Starting another program from a command line, without a shell.
#include <optional>
#include <string>
#include <vector>

namespace melder {

// Splits a command line into words by the shell's quoting rules: blanks
// separate words, '...' keeps everything literally, "..." keeps everything
// but lets a backslash escape $ ` " \ and a newline, a backslash outside
// quotes escapes the next character. Nothing is expanded or substituted.
// Returns nothing for an unterminated quote or trailing backslash.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& commandLine);

// Starts the program (looked up in PATH when the first word has no '/')
// with the program's own environment and working directory. Returns 0 and
// the new process id, or an errno value (EINVAL for a command line that
// cannot be split or is empty). The child is reaped in the background, so
// it never lingers as a zombie.
int SpawnProgram(const std::string& commandLine, long* pid);

// Whether the process still runs (and is not a zombie).
bool ProcessAlive(long pid);

}  // namespace melder
