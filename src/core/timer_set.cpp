/*
 * Keeps one precise, repeating QTimer per id, created on first Start, and each timeout calls
 * onTick_ with its id. Kill only stops a timer; it stays in the map and is reused by the next
 * Start.
 */
#include "core/timer_set.h"

namespace melder {

void TimerSet::Start(int id, int periodMs) {
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { onTick_(id); });
    }
    // A negative period is clamped to 0, so the timer fires on each pass of the event loop.
    timer->start(periodMs < 0 ? 0 : periodMs);
}

void TimerSet::Kill(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) it->second->stop();
}

void TimerSet::KillAll() {
    for (auto& entry : timers_) entry.second->stop();
}

bool TimerSet::IsActive(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int TimerSet::Interval(int id) const {
    // Unknown and stopped ids both give -1.
    return IsActive(id) ? timers_.at(id)->interval() : -1;
}

}  // namespace melder
