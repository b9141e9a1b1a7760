/*
 * Resolves host names to one IPv4 address on detached worker threads, one thread per lookup. Each
 * result is handed back through a shared NetLookup whose eventfd becomes readable when the lookup
 * finishes. The worker holds its own shared_ptr, so the object outlives a waiter that has
 * abandoned it.
 */
#include "pop3/net_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "pop3/net_errors.h"

namespace melder {

// The eventfd is non-blocking, so reading it never stalls the interface thread. If creation fails,
// eventFd stays -1, and StartHostLookup checks for that.
NetLookup::NetLookup() { eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

NetLookup::~NetLookup() {
    if (eventFd >= 0) close(eventFd);
}

uint32_t LookupHostBlocking(const std::string& host, int& code) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        code = NetCodeFromLookup(rc, errno);
        return 0xFFFFFFFFu;
    }
    // If getaddrinfo() succeeds but returns no IPv4 entry that is long enough, the result stays
    // all-ones with code 11004.
    uint32_t address = 0xFFFFFFFFu;
    code = kWsaNoData;
    for (addrinfo* ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            address = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            code = 0;
            break;
        }
    }
    freeaddrinfo(result);
    return address;
}

namespace {
std::atomic<HostResolver> g_resolver{&LookupHostBlocking};
}  // namespace

HostResolver SetHostResolver(HostResolver resolver) {
    return g_resolver.exchange(resolver ? resolver : &LookupHostBlocking);
}

std::shared_ptr<NetLookup> StartHostLookup(const std::string& host, int& code) {
    auto lookup = std::make_shared<NetLookup>();
    if (lookup->eventFd < 0) {
        code = NetCodeFromErrno(errno);
        return nullptr;
    }
    lookup->host = host;
    HostResolver resolve = g_resolver.load();
    try {
        // code and address are written before the release store to done. A reader that loads done
        // with acquire therefore sees both values. Writing 1 to the eventfd then wakes the event
        // loop.
        std::thread([lookup, resolve] {
            int c = 0;
            uint32_t a = resolve(lookup->host, c);
            lookup->code = c;
            lookup->address = a;
            lookup->done.store(true, std::memory_order_release);
            uint64_t one = 1;
            ssize_t ignored = write(lookup->eventFd, &one, sizeof one);
            (void)ignored;
        }).detach();
    } catch (const std::system_error&) {
        code = kWsaEnobufs;
        return nullptr;
    }
    return lookup;
}

}  // namespace melder
