/*
 * Turns a command-line string into argument words by shell quoting rules and starts the program
 * with posix_spawnp, with no shell involved. SpawnProgram calls SplitCommandLine, points argv at
 * the resulting strings and gives a detached thread the job of waiting for the child. ProcessAlive
 * first probes the process with a null signal and then reads its state letter from /proc.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

extern char** environ;

namespace melder {

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (i < n) {
        const char ch = commandLine[i];
        if (ch == ' ' || ch == '\t' || ch == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
        } else if (ch == '\'') {
            const size_t close = commandLine.find('\'', i + 1);
            if (close == std::string::npos) return std::nullopt;
            word.append(commandLine, i + 1, close - i - 1);
            inWord = true;
            i = close + 1;
        } else if (ch == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = commandLine[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Any other backslash inside double quotes is kept, together with the character
                // after it.
                if (c == '\\' && i + 1 < n) {
                    const char next = commandLine[i + 1];
                    if (next == '$' || next == '`' || next == '"' || next == '\\') {
                        word += next;
                        i += 2;
                        continue;
                    }
                    if (next == '\n') {
                        i += 2;
                        continue;
                    }
                }
                word += c;
                ++i;
            }
            if (!closed) return std::nullopt;
            inWord = true;
        } else if (ch == '\\') {
            if (i + 1 >= n) return std::nullopt;
            // A backslash-newline pair is a line continuation: it adds nothing and does not start
            // a word.
            if (commandLine[i + 1] != '\n') word += commandLine[i + 1];
            inWord = inWord || commandLine[i + 1] != '\n';
            i += 2;
        } else {
            word += ch;
            inWord = true;
            ++i;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

int SpawnProgram(const std::string& commandLine, long* pid) {
    if (pid) *pid = 0;
    const auto words = SplitCommandLine(commandLine);
    if (!words || words->empty()) return EINVAL;
    std::vector<char*> argv;
    argv.reserve(words->size() + 1);
    // argv points into the strings held by words, which outlive the posix_spawnp call.
    for (const std::string& w : *words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal dispositions and an empty mask,
    // not with whatever this program blocks or ignores.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // SETSID puts the child in a session of its own, apart from this program's terminal and
    // process group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t child = 0;
    const int rc = posix_spawnp(&child, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return rc;
    if (pid) *pid = child;
    // Waiting in a detached thread reaps the child when it exits. waitpid is retried whenever a
    // signal interrupts it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool ProcessAlive(long pid) {
    if (pid <= 0) return false;
    // EPERM still means the process exists, so only ESRCH ends the check here.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state letter follows the command name, which sits in parentheses and may itself contain
    // ')', hence the last one is used. In "1234 (sh) Z 1" the parenthesis is at index 8 and
    // line[10] is 'Z', a zombie.
    const size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 2 >= line.size()) return true;
    return line[paren + 2] != 'Z';
}

}  // namespace melder
