#include "pop3/net.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include "core/command_ids.h"
#include "pop3/net_errors.h"
#include "pop3/net_lookup.h"

namespace melder {

namespace {

constexpr uint32_t kAddressNone = 0xFFFFFFFFu;
// Bytes read and thrown away at most when closing: the close must not
// turn into a download from a peer that keeps sending.
constexpr int kMaxDrainPieces = 1000;
// A reply on a fast link (loopback, LAN) usually comes within a few hundred
// microseconds. Asking the socket again for that long costs less than
// falling asleep in the event loop and being woken, which is what bounds
// a dialogue of thousands of short commands; a slower reply is awaited in
// the event loop as before.
constexpr auto kSpinTime = std::chrono::microseconds(300);
// While replies keep coming without a wait, the program's own events
// (menus, timers, a cancel) still run this often.
constexpr auto kEventInterval = std::chrono::milliseconds(10);

thread_local int g_lastError = 0;
bool g_started = false;
uint64_t g_cancelRequests = 0;
NetSession* g_head = nullptr;
NetSession* g_tail = nullptr;

// The name lookup that is running, for NetCancel without a connection.
struct PendingLookup {
    std::shared_ptr<NetLookup> lookup;
    QObject* window = nullptr;
    NetSession* session = nullptr;
} g_pendingLookup;

void Append(NetSession* s) {
    s->prev = g_tail;
    s->next = nullptr;
    if (g_tail) g_tail->next = s; else g_head = s;
    g_tail = s;
}

void Unlink(NetSession* s) {
    if (s->prev) s->prev->next = s->next; else g_head = s->next;
    if (s->next) s->next->prev = s->prev; else g_tail = s->prev;
    s->prev = s->next = nullptr;
}

// A notification for a connection: ends its wait when it is the awaited
// one, else it is remembered in pendingEvents.
void Deliver(NetSession* s, int message, uint16_t bit, int error) {
    if (s->waitLoop && s->waitResult < 0 && s->waitMessage == message &&
        (s->waitMask == 0 || s->waitMask == bit)) {
        s->lastError = error;
        s->lastNotification.window = s->window;
        s->lastNotification.message = message;
        s->lastNotification.socket = s->socket;
        s->lastNotification.event = static_cast<uint32_t>(bit) | (static_cast<uint32_t>(error) << 16);
        s->waitResult = error == 0 ? 1 : 0;
        s->waitLoop->quit();
        return;
    }
    if (message == s->notifyMessage && bit != 0) s->pendingEvents |= bit;
}

void StopTimeLimit(NetSession* s) {
    if (s->timer) s->timer->stop();
    s->timerId = 0;
}

// A call's time limit. The one-second countdown timer runs only once the
// call has to wait; a call that never waits cannot time out anyway.
void StartTimeLimit(NetSession* s) {
    s->timedOut = false;
    if (s->timeoutSeconds == 0) return;
    s->countdown = static_cast<int32_t>(s->timeoutSeconds);
}

void RunCountdown(NetSession* s) {
    if (s->timeoutSeconds == 0 || s->blocking || s->timerId != 0 || s->timedOut) return;
    if (!s->timer) {
        s->timer = new QTimer;
        s->timer->setInterval(1000);
        QObject::connect(s->timer, &QTimer::timeout, [s] {
            if (--s->countdown > 0) return;
            StopTimeLimit(s);
            s->timedOut = true;
            if (s->waitLoop) s->waitLoop->quit();
        });
    }
    s->timer->start();
    s->timerId = s->timer->timerId();
}

void RequestCancel(NetSession* s) {
    s->cancelRequested = true;
    if (s->blocking) g_lastError = kWsaEconnaborted;
    if (s->waitLoop) s->waitLoop->quit();
}

// Ends a wait that was cancelled or timed out, as the cancel or time-out
// notification would.
int EndWait(NetSession* s, int code) {
    if (s->lookupHandle) s->lookupHandle->abandoned = true;
    s->lastError = code;
    g_lastError = code;
    return 0;
}

void CreateNotifiers(NetSession* s) {
    s->readNotifier = new QSocketNotifier(s->socket, QSocketNotifier::Read);
    s->writeNotifier = new QSocketNotifier(s->socket, QSocketNotifier::Write);
    s->readNotifier->setEnabled(false);
    s->writeNotifier->setEnabled(false);
    // One notification per readiness, like the Winsock messages: the
    // notifier is re-armed by the next recv (read) or by a send that
    // would block (write).
    QObject::connect(s->readNotifier, &QSocketNotifier::activated, [s] {
        s->readNotifier->setEnabled(false);
        Deliver(s, s->notifyMessage, kNetEventRead, 0);
    });
    QObject::connect(s->writeNotifier, &QSocketNotifier::activated, [s] {
        s->writeNotifier->setEnabled(false);
        if (!s->connected) {
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(s->socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            Deliver(s, s->notifyMessage, kNetEventConnect, NetCodeFromErrno(err));
        } else {
            Deliver(s, s->notifyMessage, kNetEventWrite, 0);
        }
    });
}

void RearmRead(NetSession* s) {
    if (s->readNotifier) s->readNotifier->setEnabled(true);
}

// Runs the program's pending events between two pieces of a conversation,
// at most every kEventInterval.
void KeepResponsive(const NetSession* s) {
    if (s->blocking) return;
    static std::chrono::steady_clock::time_point last;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kEventInterval) return;
    QCoreApplication::processEvents();
    last = std::chrono::steady_clock::now();
}

// recv that keeps asking for up to kSpinTime while nothing has arrived.
ssize_t ReceiveSoon(int socket, char* buffer, size_t capacity) {
    ssize_t k = recv(socket, buffer, capacity, MSG_DONTWAIT);
    if (k >= 0 || errno != EAGAIN) return k;
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    do {
        // Gives way to whatever else wants this processor meanwhile, a
        // server on the same machine included.
        sched_yield();
        k = recv(socket, buffer, capacity, MSG_DONTWAIT);
        if (k >= 0 || errno != EAGAIN) return k;
    } while (std::chrono::steady_clock::now() < until);
    return k;
}

// Waits of a connection without a window: poll() on the socket, bounded
// by what is left of the call's time limit.
int BlockingWait(NetSession* s, uint16_t eventMask) {
    short events = 0;
    if (eventMask & kNetEventRead) events |= POLLIN;
    if (eventMask & (kNetEventWrite | kNetEventConnect)) events |= POLLOUT;
    if (s->socket < 0 || events == 0) {
        g_lastError = kWsaEinval;
        return 0;
    }
    pollfd p{s->socket, events, 0};
    int timeout = s->timeoutSeconds ? s->countdown * 1000 : -1;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int rc = poll(&p, 1, timeout);
        if (rc > 0) break;
        if (rc == 0) return EndWait(s, kWsaEtimedout);
        if (errno != EINTR) {
            g_lastError = NetCodeFromErrno(errno);
            return 0;
        }
        if (timeout > 0) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
            if (spent >= timeout) return EndWait(s, kWsaEtimedout);
        }
    }
    if (eventMask & kNetEventConnect) {
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(s->socket, SOL_SOCKET, SO_ERROR, &err, &len);
        s->lastError = NetCodeFromErrno(err);
        if (err != 0) {
            g_lastError = s->lastError;
            return 0;
        }
    }
    return 1;
}

uint32_t NetResolve(NetSession* s, const char* host) {
    if (std::strcmp(host, "255.255.255.255") == 0) {
        g_lastError = kWsaEaddrnotavail;
        return kAddressNone;
    }
    in_addr direct{};
    if (inet_aton(host, &direct) != 0) {
        if (direct.s_addr == kAddressNone) g_lastError = kWsaEaddrnotavail;
        return direct.s_addr;
    }
    int code = 0;
    if (s->blocking) {
        uint32_t a = LookupHostBlocking(host, code);
        if (a == kAddressNone) g_lastError = code;
        return a;
    }
    std::shared_ptr<NetLookup> lookup = StartHostLookup(host, code);
    if (!lookup) {
        g_lastError = code;
        return kAddressNone;
    }
    s->lookupHandle = lookup;
    g_pendingLookup = {lookup, s->window, s};
    QSocketNotifier done(lookup->eventFd, QSocketNotifier::Read);
    QObject::connect(&done, &QSocketNotifier::activated, [s, &done, lookup] {
        done.setEnabled(false);
        Deliver(s, WM_NETLOOKUP, 0, lookup->code);
    });
    int ok = NetWait(s, WM_NETLOOKUP, 0);
    s->lookupHandle.reset();
    g_pendingLookup = {};
    if (ok != 1) return kAddressNone;
    if (lookup->address == kAddressNone) g_lastError = kWsaNoData;
    return lookup->address;
}

QObject* g_defaultWindow = nullptr;

}  // namespace

int NetStartup() {
    while (g_head) NetAbort(g_head);
    g_started = true;
    g_lastError = 0;
    return 1;
}

void NetShutdown() {
    while (g_head) NetClose(g_head);
    g_started = false;
    delete g_defaultWindow;
    g_defaultWindow = nullptr;
}

NetSession* NetSessions() { return g_head; }

bool NetIsSession(const NetSession* connection) {
    if (!connection) return false;
    for (NetSession* s = g_head; s; s = s->next) {
        if (s == connection) return true;
    }
    return false;
}

QObject* NetDefaultWindow() {
    if (!g_defaultWindow) {
        g_defaultWindow = new QObject;
        g_defaultWindow->setObjectName(QStringLiteral("NetWindow"));
    }
    return g_defaultWindow;
}

uint64_t NetCancelRequests() { return g_cancelRequests; }

int NetLastError() { return g_lastError; }
void NetSetLastError(int code) { g_lastError = code; }
const char* NetErrorText() { return NetErrorTextFor(g_lastError); }

NetSession* NetConnect(const char* host, uint16_t port, QObject* window, int notifyMessage,
                       uint32_t timeoutSeconds) {
    if (!g_started) {
        g_lastError = kWsaNotInitialised;
        return nullptr;
    }
    auto* s = new (std::nothrow) NetSession;
    if (!s) {
        g_lastError = kWsaEnobufs;
        return nullptr;
    }
    Append(s);
    s->blocking = window == nullptr ? 1 : 0;
    s->socketType = 1;
    s->timeoutSeconds = timeoutSeconds;
    s->window = window;
    s->notifyMessage = static_cast<uint16_t>(notifyMessage);
    StartTimeLimit(s);

    const bool haveHost = host && *host;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (haveHost) {
        uint32_t a = NetResolve(s, host);
        if (a == kAddressNone) {
            NetAbort(s);
            return nullptr;
        }
        address.sin_addr.s_addr = a;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        g_lastError = NetCodeFromErrno(errno);
        NetAbort(s);
        return nullptr;
    }
    s->socket = fd;
    if (!s->blocking) CreateNotifiers(s);
    if (haveHost) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            int err = errno;
            if (err != EINPROGRESS && err != EINTR) {
                g_lastError = NetCodeFromErrno(err);
                NetAbort(s);
                return nullptr;
            }
            if (s->writeNotifier) s->writeNotifier->setEnabled(true);
            if (NetWait(s, s->notifyMessage, kNetEventConnect) != 1) {
                NetAbort(s);
                return nullptr;
            }
        }
    }
    StopTimeLimit(s);
    s->connected = 1;
    RearmRead(s);
    return s;
}

int NetWait(NetSession* connection, int notifyMessage, uint16_t eventMask) {
    NetSession* s = connection;
    if (!s) return -1;
    if (eventMask != 0 && (s->pendingEvents & eventMask) == eventMask) {
        s->pendingEvents = 0;
        return 1;
    }
    // A cancel or time-out that came while no wait was running still
    // ends this one: a cancel must not get lost between two waits.
    if (s->cancelRequested) {
        s->cancelRequested = false;
        return EndWait(s, kWsaEconnaborted);
    }
    if (s->timedOut) return EndWait(s, kWsaEtimedout);
    if (s->blocking) return BlockingWait(s, eventMask);

    RunCountdown(s);
    QEventLoop loop;
    s->waitLoop = &loop;
    s->waitMask = eventMask;
    s->waitMessage = notifyMessage;
    s->waitResult = -1;
    loop.exec();
    s->waitLoop = nullptr;
    if (s->waitResult >= 0) {
        int r = s->waitResult;
        s->waitResult = -1;
        if (r == 0) g_lastError = s->lastError;
        return r;
    }
    if (s->cancelRequested) {
        s->cancelRequested = false;
        return EndWait(s, kWsaEconnaborted);
    }
    if (s->timedOut) return EndWait(s, kWsaEtimedout);
    // The loop was ended from outside: the application is quitting.
    g_lastError = kWsaEintr;
    return 0;
}

int NetSend(NetSession* connection, const char* data, size_t length) {
    NetSession* s = connection;
    if (!s) return 0;
    if (s->socket < 0) {
        g_lastError = kWsaNotInitialised;
        return 0;
    }
    StartTimeLimit(s);
    size_t sent = 0;
    while (sent < length) {
        ssize_t k = send(s->socket, data + sent, length - sent, MSG_NOSIGNAL);
        if (k < 0) {
            int err = errno;
            if (err == EINTR) continue;
            if (err != EAGAIN) {
                NetAbort(s);
                g_lastError = kWsaEshutdown;
                return 0;
            }
            if (s->writeNotifier) s->writeNotifier->setEnabled(true);
            if (NetWait(s, s->notifyMessage, kNetEventWrite) != 1) {
                NetAbort(s);
                g_lastError = kWsaEshutdown;
                return 0;
            }
        } else if (k == 0) {
            NetAbort(s);
            return 0;
        } else {
            sent += static_cast<size_t>(k);
        }
        KeepResponsive(s);
    }
    StopTimeLimit(s);
    return 1;
}

int NetReceive(NetSession* connection, char* buffer, size_t capacity, const char* terminator) {
    NetSession* s = connection;
    if (!s) return -1;
    if (s->socket < 0) {
        g_lastError = kWsaNotInitialised;
        return -1;
    }
    // Replies that come without a wait never run the event loop's waits,
    // so a cancel made meanwhile ends the next receive instead.
    KeepResponsive(s);
    if (s->cancelRequested) {
        s->cancelRequested = false;
        EndWait(s, kWsaEconnaborted);
        NetAbort(s);
        return -1;
    }
    StartTimeLimit(s);
    const size_t n = std::strlen(terminator);
    size_t total = 0;
    for (;;) {
        if (total >= capacity) {
            StopTimeLimit(s);
            g_lastError = kWsaEmsgsize;
            return -2;
        }
        ssize_t k = s->blocking ? recv(s->socket, buffer + total, capacity - total, 0)
                                : ReceiveSoon(s->socket, buffer + total, capacity - total);
        int err = errno;
        RearmRead(s);
        if (k < 0) {
            if (err == EINTR) continue;
            if (err != EAGAIN) {
                g_lastError = NetCodeFromErrno(err);
                NetAbort(s);
                return -1;
            }
            if (NetWait(s, s->notifyMessage, kNetEventRead) != 1) {
                NetAbort(s);
                return -1;
            }
        } else if (k == 0) {
            // The peer closed the connection; the login recognises a
            // server that closes at once by this code.
            g_lastError = kWsaEconnrefused;
            NetAbort(s);
            return -1;
        } else {
            total += static_cast<size_t>(k);
            if (total >= n && std::memcmp(buffer + total - n, terminator, n) == 0) {
                if (total - n < capacity) buffer[total - n] = '\0';
                StopTimeLimit(s);
                return static_cast<int>(total);
            }
        }
        KeepResponsive(s);
    }
}

void NetCancel(NetSession* connection) {
    ++g_cancelRequests;
    if (connection) {
        if (NetIsSession(connection)) RequestCancel(connection);
        return;
    }
    if (g_pendingLookup.session) {
        RequestCancel(g_pendingLookup.session);
        return;
    }
    for (NetSession* s = g_head; s; s = s->next) {
        if (!s->connected) RequestCancel(s);
    }
}

void NetClose(NetSession* connection) {
    NetSession* s = connection;
    if (!NetIsSession(s)) return;
    StopTimeLimit(s);
    delete s->timer;
    s->timer = nullptr;
    if (s->socket >= 0) {
        delete s->readNotifier;
        delete s->writeNotifier;
        s->readNotifier = s->writeNotifier = nullptr;
        shutdown(s->socket, SHUT_WR);
        char discard[100];
        for (int i = 0; i < kMaxDrainPieces; ++i) {
            if (recv(s->socket, discard, sizeof discard, 0) <= 0) break;
        }
        close(s->socket);
        s->socket = -1;
        s->lastError = g_lastError;
    }
    if (g_pendingLookup.session == s) g_pendingLookup = {};
    if (s->lookupHandle) s->lookupHandle->abandoned = true;
    Unlink(s);
    delete s;
}

void NetAbort(NetSession* connection) {
    NetSession* s = connection;
    if (!NetIsSession(s)) return;
    int saved = g_lastError;
    if (s->socket >= 0) {
        // A hard close: the peer gets a reset, nothing lingers.
        linger hard{1, 0};
        setsockopt(s->socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    NetClose(s);
    g_lastError = saved;
}

void NetPause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace melder
