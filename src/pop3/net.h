#pragma once
// The socket layer: a line-oriented TCP conversation that never blocks the
// user-interface thread. Sockets are non-blocking; whenever an operation
// would block, the calling function runs a nested Qt event loop until the
// awaited socket event, a cancel (NetCancel) or the per-call time limit
// ends it. Everything else (timers, tray menu, dialogs) keeps running.
//
// Results: 1/0, a count, or a negative value; the error code is left in
// the thread's last error (NetLastError), in Winsock numbering.
// A failed NetConnect/NetSend/NetReceive has already freed its connection.
#include <cstddef>
#include <cstdint>
#include <memory>

class QObject;
class QEventLoop;
class QSocketNotifier;
class QTimer;

namespace melder {

// Socket event bits, as in the Winsock notification interface.
enum NetEvent : uint16_t {
    kNetEventRead = 1,
    kNetEventWrite = 2,
    kNetEventAccept = 8,
    kNetEventConnect = 16,
    kNetEventClose = 32,
};
inline constexpr uint16_t kNetEventsAll = 59;

// Copy of the notification that ended the last successful wait.
struct NetNotification {
    const QObject* window = nullptr;
    int message = 0;
    int socket = -1;     // wParam
    uint32_t event = 0;  // lParam: low word event bit, high word error
};

struct NetLookup;  // a running name lookup (net_lookup.h)

struct NetSession {
    int socket = -1;
    uint16_t socketType = 1;       // stream
    int blocking = 0;              // created without a notification window
    uint32_t timeoutSeconds = 0;   // per-call limit, 0 = none
    int32_t countdown = 0;
    int timerId = 0;               // non-zero while the call's timer runs
    int connected = 0;
    std::shared_ptr<NetLookup> lookupHandle;
    QObject* window = nullptr;
    uint16_t notifyMessage = 0;
    NetNotification lastNotification;
    uint16_t pendingEvents = 0;
    int lastError = 0;
    NetSession* prev = nullptr;
    NetSession* next = nullptr;

    // Linux machinery behind the fields above.
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
    QTimer* timer = nullptr;
    QEventLoop* waitLoop = nullptr;  // set while NetWait runs
    uint16_t waitMask = 0;
    int waitMessage = 0;
    int waitResult = -1;             // -1 while undecided
    bool cancelRequested = false;    // remembered until the next wait ends
    bool timedOut = false;           // cleared when the next call starts
};

int NetStartup();
void NetShutdown();

// host: name or dotted IPv4 address; window: identity of the receiver of
// this connection's notifications (none = blocking mode).
NetSession* NetConnect(const char* host, uint16_t port, QObject* window, int notifyMessage,
                       uint32_t timeoutSeconds);

int NetSend(NetSession* connection, const char* data, size_t length);

// Bytes received (terminator included) once the data ends with terminator,
// whose first byte is then overwritten with a NUL; -2 when capacity bytes
// arrived without it (connection stays open, error 10040); -1 on failure
// (connection freed).
int NetReceive(NetSession* connection, char* buffer, size_t capacity, const char* terminator);

// 1 when the awaited event arrived without error, 0 otherwise, -1 without
// a connection. eventMask 0 waits for the name lookup.
int NetWait(NetSession* connection, int notifyMessage, uint16_t eventMask);

// Ends the current wait of the connection with 10053. Without a
// connection: the pending name lookup, else every connection not yet
// connected. A connection that is not (any longer) in the list is ignored.
void NetCancel(NetSession* connection);

// Counts NetCancel calls, so that a caller pausing between two
// connections can tell that the user cancelled meanwhile.
uint64_t NetCancelRequests();

void NetClose(NetSession* connection);
void NetAbort(NetSession* connection);

int NetLastError();
void NetSetLastError(int code);
const char* NetErrorText();

// Head of the connection list; true when connection is in it.
NetSession* NetSessions();
bool NetIsSession(const NetSession* connection);

// The notification target used when the caller has no window of its own.
QObject* NetDefaultWindow();

// Runs the event loop for the given time (the one-second pause between
// greeting attempts), so that the program stays responsive.
void NetPause(int milliseconds);

}  // namespace melder
