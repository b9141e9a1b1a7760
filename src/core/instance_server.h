#pragma once
// The running copy's side of the instance channel: listens on the socket
// inside the event loop and turns each request of a second start into a
// call on the handler, queued as a posted message would be.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace melder {

struct InstanceRequest;

// Whoever owns the program's commands (the main window) takes these.
class InstanceRequestHandler {
public:
    virtual ~InstanceRequestHandler() = default;
    // A second start with -x: cancel a running check and close.
    virtual void OnEndSession() = 0;
    // -r: reload configuration and history; check afterwards when asked.
    virtual void OnReload(bool check) = 0;
    // -c (CMD_CHECK, origin 2) or no option (CMD_PROPERTIES, 0).
    virtual void OnCommand(int command, int origin) = 0;
};

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Replaces a stale socket (the caller holds the instance lock) and
    // listens. False when the socket cannot be made.
    bool Listen(const std::string& socketPath);
    void Close();

    void SetHandler(InstanceRequestHandler* handler) { handler_ = handler; }

private:
    struct Connection;
    void AcceptPending();
    void ReadFrom(Connection* connection);
    void Drop(Connection* connection);
    void Dispatch(const InstanceRequest& request);

    InstanceRequestHandler* handler_ = nullptr;
    int listenFd_ = -1;
    std::string socketPath_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

// The "Intern" log line for a request.
std::string DescribeRequest(const InstanceRequest& request);

}  // namespace melder
