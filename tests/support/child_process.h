#pragma once
// Starting and stopping the helper servers of the tests by PID.
#include <sys/types.h>

#include <string>
#include <vector>

namespace melder::test {

// posix_spawn of argv[0] with argv; stdout/stderr go to logPath when set.
// Returns the PID, or -1.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& logPath = {});

// SIGTERM, then wait (up to waitMs) until the process is gone or a zombie;
// SIGKILL after that. Reaps it when it is our child.
void StopProcess(pid_t pid, int waitMs = 10000);

// A fresh directory below $TMPDIR (or /tmp), removed by RemoveTree.
std::string MakeTempDir(const std::string& prefix);
void RemoveTree(const std::string& path);

// True once something accepts TCP connections on 127.0.0.1:port.
bool WaitForPort(unsigned short port, int waitMs);

// A TCP port on 127.0.0.1 that was free a moment ago.
unsigned short FreeLoopbackPort();

}  // namespace melder::test
