#pragma once
// The Scroll-Lock LED blinker: n new messages give bursts of n blinks
// (500 ms on, 250 ms off) with a 1000 ms pause after each burst, until the
// new count drops to 0 or the attention acknowledgement flag is set. The
// LED ends in the state it had before.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/keyboard_led.h"

namespace melder {

inline constexpr int kBlinkOnMs = 500;
inline constexpr int kBlinkOffMs = 250;
inline constexpr int kBurstPauseMs = 1000;

// The blinker's sleeps. Wait returns false when the blinker has been told
// to stop (a newer blinker takes over, or the program ends).
class BlinkTimer {
public:
    virtual ~BlinkTimer() = default;
    virtual bool Wait(int ms) = 0;
};

// One run of the blinker on the calling thread. newCount and ack are the
// shared application values: the count is only read, the flag is cleared
// once at the start.
void RunLedBlinker(KeyboardLed& led, const std::atomic<int32_t>& newCount, std::atomic<int>& ack,
                   BlinkTimer& timer);

// Starts blinkers on worker threads. A blinker started while another one
// runs first stops that one and waits until it has put the LED back, so
// only one thread toggles the LED and it ends in the state it had before
// the first of them started.
class LedBlinker {
public:
    using LedFactory = std::function<std::unique_ptr<KeyboardLed>()>;

    LedBlinker(const std::atomic<int32_t>& newCount, std::atomic<int>& ack, LedFactory ledFactory);
    ~LedBlinker();  // stops the running blinker and waits for it
    LedBlinker(const LedBlinker&) = delete;
    LedBlinker& operator=(const LedBlinker&) = delete;

    void Start();
    // Stops the running blinker (the LED is put back) and waits for it.
    void Stop();
    bool Running() const;

private:
    struct Run;
    const std::atomic<int32_t>& newCount_;
    std::atomic<int>& ack_;
    LedFactory ledFactory_;
    mutable std::mutex mutex_;
    std::shared_ptr<Run> current_;
};

}  // namespace melder
