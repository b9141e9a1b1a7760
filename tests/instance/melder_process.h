#pragma once
// Runs copies of the program in a private environment (runtime and
// configuration directories of their own, no display) and waits for them
// within bounds; every copy started is stopped by its PID at the end.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace melder::test {

class MelderEnvironment {
public:
    MelderEnvironment();
    ~MelderEnvironment();
    MelderEnvironment(const MelderEnvironment&) = delete;
    MelderEnvironment& operator=(const MelderEnvironment&) = delete;

    const std::string& root() const { return dir_.path(); }
    std::string RuntimeDir() const { return dir_.File("run"); }
    std::string ChannelDir() const { return dir_.File("run/melder"); }
    std::string ConfigPath() const { return dir_.File("cfg/melder/melder.ini"); }
    std::string File(const std::string& name) const { return dir_.File(name); }

    // Starts the program with args; stdout and stderr go to a file of
    // their own (see Output). Returns the PID.
    pid_t Start(const std::vector<std::string>& args);
    // Runs it to its end; the exit status as waitpid reports it, or -1
    // when it did not end in time (it is then killed).
    int Run(const std::vector<std::string>& args, std::string* output = nullptr);
    // Waits for pid to end; the status, or -1 when it did not in time.
    int Wait(pid_t pid, int waitMs = 20000);
    std::string Output(pid_t pid) const;
    bool Running(pid_t pid);

private:
    TempDir dir_;  // removed after the destructor has stopped every copy
    std::vector<pid_t> started_;
};

// Polls cond until it holds or waitMs have passed.
bool WaitUntil(const std::function<bool()>& cond, int waitMs = 20000);

bool Exists(const std::string& path);

}  // namespace melder::test
