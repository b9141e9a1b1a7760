#pragma once
// Timers keyed by id, as a window keeps them: starting an id that runs
// restarts it with the new period; every timer repeats until it is killed.
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace melder {

class TimerSet {
public:
    explicit TimerSet(std::function<void(int id)> onTick) : onTick_(std::move(onTick)) {}

    void Start(int id, int periodMs);
    void Kill(int id);
    void KillAll();
    bool IsActive(int id) const;
    int Interval(int id) const;  // -1 when not running

private:
    std::function<void(int)> onTick_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace melder
