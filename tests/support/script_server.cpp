/*
 * Runs the Python POP3 script server as a child process inside a fresh temporary directory and
 * reads back the transcript it records there. Start and StartDemo each stop any earlier server,
 * make a new directory and hand over to Launch, which spawns the interpreter and waits for the
 * port file the server writes. The transcript holds lines of the form "<conn> <text>", and LinesOf
 * and Connections filter it. Stop removes the directory with the transcript, so a test must read
 * it first.
 */
#include "support/script_server.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace melder::test {

namespace {
#ifndef MELDER_TESTS_DIR
// Used only when the build defines no tests directory; the script path is then relative to the
// working directory.
#define MELDER_TESTS_DIR "tests"
#endif
const char* kServerScript = MELDER_TESTS_DIR "/support/script_pop3_server.py";
}  // namespace

bool ScriptServer::Launch(const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"/usr/bin/python3", kServerScript, "--port-file", dir_ + "/port",
                                     "--transcript", dir_ + "/transcript"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = SpawnProcess(argv, dir_ + "/server.log");
    if (pid_ < 0) return false;
    // Polls every 20 ms for up to 20 seconds; an empty or missing port file means the server is
    // not listening yet.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = ReadBytes(dir_ + "/port");
        if (!text.empty()) {
            port_ = static_cast<unsigned short>(std::stoi(text));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On timeout the child is stopped and its directory removed, so port() is 0 again.
    Stop();
    return false;
}

bool ScriptServer::Start(const std::string& script) {
    Stop();
    dir_ = MakeTempDir("melder-script-");
    if (dir_.empty() || !WriteBytes(dir_ + "/script", script)) return false;
    return Launch({"--script", dir_ + "/script"});
}

bool ScriptServer::StartDemo(const std::string& user, const std::string& password) {
    Stop();
    dir_ = MakeTempDir("melder-demo-");
    if (dir_.empty()) return false;
    return Launch({"--demo", "--user", user, "--password", password});
}

void ScriptServer::Stop() {
    if (pid_ > 0) StopProcess(pid_);
    pid_ = -1;
    port_ = 0;
    RemoveTree(dir_);
    dir_.clear();
}

std::vector<std::string> ScriptServer::Transcript() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(dir_ + "/transcript"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> ScriptServer::LinesOf(int conn) const {
    std::vector<std::string> lines;
    const std::string prefix = std::to_string(conn) + " ";
    for (const std::string& line : Transcript()) {
        // The prefix includes the blank, so for conn 1 a line starting "10 " does not match.
        if (line.rfind(prefix, 0) != 0) continue;
        std::string text = line.substr(prefix.size());
        if (text == "accepted" || text == "closed" || text == "gone") continue;
        lines.push_back(text);
    }
    return lines;
}

int ScriptServer::Connections() const {
    int count = 0;
    for (const std::string& line : Transcript()) {
        size_t blank = line.find(' ');
        // Counts each line whose text after the first blank is exactly "accepted", whatever its
        // connection number.
        if (blank != std::string::npos && line.compare(blank + 1, std::string::npos, "accepted") == 0) ++count;
    }
    return count;
}

}  // namespace melder::test
