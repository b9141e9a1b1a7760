/*
 * Serves the running copy's end of the instance socket from the Qt event loop. Listen binds the
 * socket and watches it with a QSocketNotifier; AcceptPending takes each waiting peer of the same
 * user into a Connection with its own read notifier and timeout timer. ReadFrom collects bytes
 * until the first newline, acknowledges a valid request, drops the connection and hands the
 * request to Dispatch, which queues the handler call. Drop is where a connection's descriptor,
 * notifier and timer are released.
 */
#include "core/instance_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/command_ids.h"
#include "core/instance_channel.h"
#include "core/messages/messages.h"

namespace melder {

namespace {

// A second start writes one short line at once; a peer that sends more or
// takes longer is not one.
constexpr size_t kRequestMax = 64;
// A peer that has not sent a whole line within this time is dropped by its timer.
constexpr int kRequestTimeoutMs = 3000;
// Once this many connections are open, further accepted peers are closed at once after the user
// check.
constexpr size_t kMaxConnections = 8;

}  // namespace

// Owned by connections_; the notifier and timer are children of the server and Drop releases them
// with deleteLater.
struct InstanceServer::Connection {
    int fd = -1;
    std::string buffer;
    QSocketNotifier* notifier = nullptr;
    QTimer* timer = nullptr;
};

// The default branch covers WM_COMMAND, the only other message ParseRequest lets through.
std::string DescribeRequest(const InstanceRequest& request) {
    char text[96];
    switch (request.message) {
        case WM_QUERYENDSESSION:
            return "Request of a second start: end session";
        case WM_APP_RELOAD:
            std::snprintf(text, sizeof text, "Request of a second start: reload (check %d)", request.wParam);
            return text;
        default:
            std::snprintf(text, sizeof text, "Request of a second start: command %d (origin %d)", request.wParam,
                          request.lParam);
            return text;
    }
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() { Close(); }

bool InstanceServer::Listen(const std::string& socketPath) {
    // Close first so a second Listen does not leak the earlier socket or its connections.
    Close();
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr)) return false;

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    ::unlink(socketPath.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    ::chmod(socketPath.c_str(), 0600);
    listenFd_ = fd;
    socketPath_ = socketPath;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // The read notifier on a listening socket fires when a connection waits to be accepted.
    connect(notifier_, &QSocketNotifier::activated, this, [this] { AcceptPending(); });
    return true;
}

void InstanceServer::Close() {
    while (!connections_.empty()) Drop(connections_.back().get());
    if (notifier_) {
        // Disabled and deleted later because Close may run from inside this notifier's own signal.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str());
    }
}

void InstanceServer::AcceptPending() {
    // Accepts until the queue is empty, since one notification may stand for several waiting
    // peers.
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: all taken
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        // A peer of another uid is closed without reading anything.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
            ::close(fd);
            if (NetLogEnabled()) WriteLogLine('I', "Request of another user refused");
            continue;
        }
        if (connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The lambdas hold the raw pointer; Drop looks it up first, so a call after the connection
        // is gone does nothing.
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c] { ReadFrom(c); });
        c->timer = new QTimer(this);
        c->timer->setSingleShot(true);
        connect(c->timer, &QTimer::timeout, this, [this, c] { Drop(c); });
        // Single-shot: a peer still connected after kRequestTimeoutMs is dropped.
        c->timer->start(kRequestTimeoutMs);
        connections_.push_back(std::move(connection));
    }
}

void InstanceServer::ReadFrom(Connection* c) {
    char chunk[kRequestMax];
    for (;;) {
        ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // No more data yet on the non-blocking socket; the notifier calls again when more arrives.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // wait for more
        if (n <= 0) {
            Drop(c);  // closed before a whole line came
            return;
        }
        c->buffer.append(chunk, static_cast<size_t>(n));
        // Only the first line counts; bytes after it are ignored.
        size_t newline = c->buffer.find('\n');
        if (newline != std::string::npos) {
            std::optional<InstanceRequest> request = ParseRequest(std::string_view(c->buffer).substr(0, newline + 1));
            // Only a valid request is acknowledged, so SendInstanceRequest on the other side
            // returns false for anything else.
            if (request) {
                const std::string_view ack = kRequestAck;
                ::send(c->fd, ack.data(), ack.size(), MSG_NOSIGNAL);
            }
            // Dropped before dispatch; c is invalid afterwards, so only the parsed copy of the
            // request is used.
            Drop(c);
            if (request) Dispatch(*request);
            return;
        }
        // Without a newline the buffer may not grow beyond kRequestMax, e.g. 40 then 30 bytes with
        // no newline make 70 and end the connection.
        if (c->buffer.size() > kRequestMax) {
            Drop(c);
            return;
        }
    }
}

void InstanceServer::Drop(Connection* c) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
    // A second Drop for the same connection, such as its timer after a read already ended it,
    // finds nothing and returns.
    if (it == connections_.end()) return;
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    c->timer->stop();
    c->timer->deleteLater();
    ::close(c->fd);
    connections_.erase(it);
}

// Logs the request, then posts the handler call instead of making it here.
void InstanceServer::Dispatch(const InstanceRequest& request) {
    if (NetLogEnabled()) WriteLogLine('I', DescribeRequest(request));
    // Posted, not sent: the second start is answered before the request
    // runs, as with a posted window message.
    QMetaObject::invokeMethod(
        this,
        [this, request] {
            // The handler is looked up when the call runs, so a request arriving before SetHandler
            // is discarded.
            if (!handler_) return;
            switch (request.message) {
                case WM_QUERYENDSESSION: handler_->OnEndSession(); break;
                case WM_APP_RELOAD: handler_->OnReload(request.wParam == 1); break;
                default: handler_->OnCommand(request.wParam, request.lParam); break;
            }
        },
        Qt::QueuedConnection);
}

}  // namespace melder
