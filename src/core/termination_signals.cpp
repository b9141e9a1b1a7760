/*
 * Turns SIGTERM and SIGINT into a Qt signal. Install opens a non-blocking socket pair and watches
 * its read end with a QSocketNotifier. The signal handler only writes one byte into the write end.
 * In the event loop the notifier drains the bytes and emits Requested. g_pipe is a global because
 * a signal handler can reach no object state.
 */
#include "core/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace melder {

namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // errno is saved and restored because write may change it, and the interrupted code may be
    // about to read errno.
    int saved = errno;
    char byte = 1;
    // The socket is non-blocking, so when it is full the write fails instead of blocking inside
    // the handler; a byte already waiting still wakes the loop.
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
    // If Install never succeeded, no handler or descriptor was set up, so there is nothing to
    // undo.
    if (!notifier_) return;
    struct sigaction sa{};
    // The default handlers go back before the descriptors are closed, so a late signal cannot
    // write into a closed socket.
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationSignals::Install() {
    // A second call keeps the first socket pair and notifier.
    if (notifier_) return true;
    // Non-blocking lets the drain loop stop at empty, and close-on-exec keeps both ends out of
    // child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return false;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Draining every byte turns several signals that arrived before the loop woke into one
        // Requested, and it stops the notifier from firing again.
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit Requested();
    });
    // The handlers are set only after the notifier exists, so the first byte written is always
    // seen.
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupted resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    return true;
}

}  // namespace melder
