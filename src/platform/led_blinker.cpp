#include "platform/led_blinker.h"

#include <chrono>

namespace melder {

void RunLedBlinker(KeyboardLed& led, const std::atomic<int32_t>& newCount, std::atomic<int>& ack,
                   BlinkTimer& timer) {
    ack.store(0);
    const bool wasOn = led.IsOn();
    if (wasOn) led.Toggle();

    bool stopped = false;
    auto acknowledged = [&] { return stopped || ack.load() != 0; };

    while (newCount.load() > 0) {
        if (acknowledged()) break;
        // The count is read again before every blink: mail that arrives or
        // is taken away during a burst changes the burst itself.
        for (uint16_t i = 0; static_cast<int32_t>(i) < newCount.load(); ++i) {
            led.Toggle();  // on
            if (newCount.load() > 0 && !acknowledged()) {
                stopped = !timer.Wait(kBlinkOnMs);
                led.Toggle();  // off
                if (newCount.load() > 0 && !acknowledged()) stopped = !timer.Wait(kBlinkOffMs);
            } else {
                led.Toggle();
            }
            // The rest of an acknowledged burst would only flicker.
            if (acknowledged()) break;
        }
        if (newCount.load() <= 0) break;
        if (!acknowledged()) stopped = !timer.Wait(kBurstPauseMs);
    }

    if (wasOn) led.Toggle();
}

// One blinker thread with its own stop signal.
struct LedBlinker::Run : BlinkTimer {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool finished = false;
    std::thread thread;

    bool Wait(int ms) override {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop; });
        return !stop;
    }

    void RequestStop() {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        wake.notify_all();
    }

    bool Stopped() {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }
};

LedBlinker::LedBlinker(const std::atomic<int32_t>& newCount, std::atomic<int>& ack, LedFactory ledFactory)
    : newCount_(newCount), ack_(ack), ledFactory_(std::move(ledFactory)) {}

LedBlinker::~LedBlinker() { Stop(); }

void LedBlinker::Start() {
    auto run = std::make_shared<Run>();
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<Run> previous = std::move(current_);
    if (previous) previous->RequestStop();
    // The LED is created here, on the caller's thread, where it may ask
    // which window system runs; the worker only uses it.
    std::shared_ptr<KeyboardLed> led(ledFactory_());
    run->thread = std::thread([this, run, previous, led] {
        // The previous blinker puts the LED back before this one reads it.
        if (previous && previous->thread.joinable()) previous->thread.join();
        if (!run->Stopped()) RunLedBlinker(*led, newCount_, ack_, *run);
        std::lock_guard<std::mutex> guard(run->mutex);
        run->finished = true;
    });
    current_ = run;
}

void LedBlinker::Stop() {
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        run = std::move(current_);
    }
    if (!run) return;
    run->RequestStop();
    if (run->thread.joinable()) run->thread.join();
}

bool LedBlinker::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_) return false;
    std::lock_guard<std::mutex> guard(current_->mutex);
    return !current_->finished;
}

}  // namespace melder
