#pragma once
// SIGTERM and SIGINT end the event loop cleanly instead of killing the
// process halfway: the handler only writes a byte into a pipe that the
// loop watches.
#include <QObject>

class QSocketNotifier;

namespace melder {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool Install();

signals:
    void Requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace melder
