#include "platform/led_blinker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace melder {
namespace {

// A clock that only moves when the blinker waits; events change the count
// or set the acknowledgement flag when the clock passes their time.
struct Event {
    int at;
    int32_t count;  // new count from then on, or kKeep
    bool ack;
};
constexpr int32_t kKeep = -1000;

class FakeTimer : public BlinkTimer {
public:
    FakeTimer(std::atomic<int32_t>& count, std::atomic<int>& ack, std::vector<Event> events)
        : count_(count), ack_(ack), events_(std::move(events)) {}
    bool Wait(int ms) override {
        waits.push_back(ms);
        now += ms;
        for (const Event& e : events_) {
            if (e.at > now - ms && e.at <= now) {
                if (e.count != kKeep) count_.store(e.count);
                if (e.ack) ack_.store(1);
            }
        }
        return true;
    }
    int now = 0;
    std::vector<int> waits;

private:
    std::atomic<int32_t>& count_;
    std::atomic<int>& ack_;
    std::vector<Event> events_;
};

struct Toggle {
    int at;
    bool on;
    bool operator==(const Toggle&) const = default;
};

class FakeLed : public KeyboardLed {
public:
    FakeLed(bool on, const FakeTimer* timer) : on_(on), timer_(timer) {}
    bool IsOn() override { return on_; }
    void Toggle() override {
        on_ = !on_;
        toggles.push_back({timer_->now, on_});
    }
    std::vector<melder::Toggle> toggles;

private:
    bool on_;
    const FakeTimer* timer_;
};

struct BlinkCase {
    const char* name;
    bool ledOn;
    int32_t count;
    std::vector<Event> events;
    std::vector<Toggle> expected;
    int endsAt;
};

class BlinkTiming : public testing::TestWithParam<BlinkCase> {};

TEST_P(BlinkTiming, FollowsTheBurstRhythm) {
    const BlinkCase& c = GetParam();
    std::atomic<int32_t> count{c.count};
    std::atomic<int> ack{1};  // a flag left over from before is cleared
    FakeTimer timer(count, ack, c.events);
    FakeLed led(c.ledOn, &timer);
    RunLedBlinker(led, count, ack, timer);
    EXPECT_EQ(led.toggles, c.expected);
    EXPECT_EQ(timer.now, c.endsAt);
    EXPECT_EQ(led.IsOn(), c.ledOn) << "the LED ends as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlinkTiming,
    testing::Values(
        // Three messages: 3 x (500 on + 250 off), 1000 pause, again; the
        // count drops to 0 during the second burst's first off phase.
        BlinkCase{"three_then_read",
                  false,
                  3,
                  {{4000, 0, false}},
                  {{0, true}, {500, false}, {750, true}, {1250, false}, {1500, true}, {2000, false},
                   {3250, true}, {3750, false}},
                  4000},
        // LED on before: it goes out first and is on again at the end.
        BlinkCase{"led_on_before",
                  true,
                  1,
                  {{1500, 0, false}},
                  {{0, false}, {0, true}, {500, false}, {1750, true}},
                  1750},
        // The flag during the on phase: the LED goes off at the end of the
        // on phase, no off wait, no pause.
        BlinkCase{"ack_while_on",
                  false,
                  3,
                  {{300, kKeep, true}},
                  {{0, true}, {500, false}},
                  500},
        // The flag during an off phase ends the burst after that phase.
        BlinkCase{"ack_while_off",
                  true,
                  3,
                  {{1300, kKeep, true}},
                  {{0, false}, {0, true}, {500, false}, {750, true}, {1250, false}, {1500, true}},
                  1500},
        // The flag during the pause: no further burst.
        BlinkCase{"ack_in_pause",
                  false,
                  1,
                  {{1200, kKeep, true}},
                  {{0, true}, {500, false}},
                  1750},
        // More mail during the pause: the next burst has two blinks.
        BlinkCase{"count_grows",
                  false,
                  1,
                  {{1000, 2, false}, {3250, 0, false}},
                  {{0, true}, {500, false}, {1750, true}, {2250, false}, {2500, true}, {3000, false}},
                  3250},
        // No new mail or a failed check: nothing blinks.
        BlinkCase{"zero", false, 0, {}, {}, 0},
        BlinkCase{"failed_check_led_on", true, -1, {}, {{0, false}, {0, true}}, 0}),
    [](const testing::TestParamInfo<BlinkCase>& info) { return std::string(info.param.name); });

TEST(BlinkTiming, CountDroppingDuringOnPhaseSkipsTheOffWait) {
    std::atomic<int32_t> count{2};
    std::atomic<int> ack{0};
    FakeTimer timer(count, ack, {{400, 0, false}});
    FakeLed led(false, &timer);
    RunLedBlinker(led, count, ack, timer);
    EXPECT_EQ(timer.waits, std::vector<int>{500});
    EXPECT_EQ(led.toggles, (std::vector<Toggle>{{0, true}, {500, false}}));
}

// An LED shared by real blinker threads; records which thread toggled.
class SharedLed : public KeyboardLed {
public:
    bool IsOn() override {
        std::lock_guard<std::mutex> lock(mutex);
        return on;
    }
    void Toggle() override {
        std::lock_guard<std::mutex> lock(mutex);
        on = !on;
        owners.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    bool on = true;
    std::vector<std::thread::id> owners;
};

class BorrowedLed : public KeyboardLed {
public:
    explicit BorrowedLed(SharedLed& led) : led_(led) {}
    bool IsOn() override { return led_.IsOn(); }
    void Toggle() override { led_.Toggle(); }

private:
    SharedLed& led_;
};

TEST(LedBlinkerThreads, ANewBlinkerTakesOverAfterTheOldOneRestoredTheLed) {
    std::atomic<int32_t> count{2};
    std::atomic<int> ack{0};
    SharedLed led;
    {
        LedBlinker blinker(count, ack, [&] { return std::make_unique<BorrowedLed>(led); });
        blinker.Start();
        // Let the first one toggle at least once before the second starts.
        for (int i = 0; i < 2000 && [&] { std::lock_guard<std::mutex> l(led.mutex); return led.owners.empty(); }(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        blinker.Start();
        blinker.Start();
        for (int i = 0; i < 5000 && [&] { std::lock_guard<std::mutex> l(led.mutex); return led.owners.size() < 6; }(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        count.store(0);
        blinker.Stop();
        // Stop has waited for every blinker: the LED is back at once and
        // no thread touches it any more.
        size_t togglesAtStop = 0;
        {
            std::lock_guard<std::mutex> l(led.mutex);
            EXPECT_TRUE(led.on) << "Stop returned before the LED was put back";
            togglesAtStop = led.owners.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> l(led.mutex);
        EXPECT_EQ(led.owners.size(), togglesAtStop) << "the LED changed after Stop";
    }
    EXPECT_TRUE(led.on) << "ends as it was before the first blinker";
    // Each thread's toggles form one block: no two threads interleave, and
    // each block leaves the LED as it found it (an even count).
    std::vector<std::thread::id> seen;
    size_t start = 0;
    for (size_t i = 1; i <= led.owners.size(); ++i) {
        if (i == led.owners.size() || led.owners[i] != led.owners[start]) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), led.owners[start]), 0) << "thread came back";
            seen.push_back(led.owners[start]);
            EXPECT_EQ((i - start) % 2, 0u) << "block " << seen.size() << " leaves the LED changed";
            start = i;
        }
    }
    EXPECT_GE(seen.size(), 1u);
}

TEST(LedBlinkerThreads, AcknowledgementEndsTheThread) {
    std::atomic<int32_t> count{3};
    std::atomic<int> ack{0};
    SharedLed led;
    led.on = false;
    LedBlinker blinker(count, ack, [&] { return std::make_unique<BorrowedLed>(led); });
    blinker.Start();
    for (int i = 0; i < 2000 && [&] { std::lock_guard<std::mutex> l(led.mutex); return led.owners.empty(); }(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ack.store(1);
    // Without Stop: the thread must end by itself through the flag.
    for (int i = 0; i < 5000 && blinker.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(blinker.Running());
    EXPECT_FALSE(led.IsOn());
    EXPECT_EQ(ack.load(), 1);
}

}  // namespace
}  // namespace melder
