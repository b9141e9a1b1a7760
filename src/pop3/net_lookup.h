#pragma once
// Host-name lookups off the user-interface thread. getaddrinfo() cannot
// be interrupted, so a cancelled lookup is simply abandoned: the worker
// finishes on its own and nobody reads its result. The worker signals
// completion through an eventfd that the waiting side watches with the
// event loop.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace melder {

struct NetLookup {
    NetLookup();
    ~NetLookup();
    NetLookup(const NetLookup&) = delete;
    NetLookup& operator=(const NetLookup&) = delete;

    int eventFd = -1;                  // readable once the lookup is done
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
    int code = 0;                      // Winsock code, valid once done
    uint32_t address = 0xFFFFFFFFu;    // IPv4, network byte order
    std::string host;
};

// Resolves host to its first IPv4 address. Returns the all-ones address
// and sets code on failure.
uint32_t LookupHostBlocking(const std::string& host, int& code);

// The function the worker threads resolve with (LookupHostBlocking unless
// replaced; tests put a slow one in to exercise cancelling). Not thread
// safe: set it while no lookup runs. Returns the previous one.
using HostResolver = uint32_t (*)(const std::string& host, int& code);
HostResolver SetHostResolver(HostResolver resolver);

// Starts a lookup on a worker thread; none when no worker could be started
// (code then holds the reason).
std::shared_ptr<NetLookup> StartHostLookup(const std::string& host, int& code);

}  // namespace melder
