// The attention signals on a real X server.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "gui_ui/x_desktop.h"
#include "platform/screen_saver.h"
#include "support/child_process.h"
#include "ui/attention_service.h"

// Xlib's macros (None, Bool, Status) last, after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace melder {
namespace {

using Clock = std::chrono::steady_clock;

// A connection of the test's own, to watch the server's state.
class Observer {
public:
    Observer() {
        display_ = XOpenDisplay(test::g_session->displayName().c_str());
        if (display_) scrollLock_ = XInternAtom(display_, "Scroll Lock", False);
    }
    ~Observer() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    bool Led() {
        Bool on = False;
        XkbGetNamedIndicator(display_, scrollLock_, nullptr, &on, nullptr, nullptr);
        return on;
    }
    void SetLed(bool on) {
        XkbSetNamedIndicator(display_, scrollLock_, True, on, False, nullptr);
        XSync(display_, False);
    }
    bool SaverOn() {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info);
        const bool on = info->state == ScreenSaverOn;
        XFree(info);
        return on;
    }

private:
    Display* display_ = nullptr;
    Atom scrollLock_ = None;
};

// Samples the indicator while the blinker runs; the LED-on phases are
// grouped into bursts by the one-second pause between bursts.
TEST(ScrollLockIndicator, BlinksOncePerMessageInEachBurstAndEndsAsBefore) {
    REQUIRE_X_DESKTOP();
    Observer x;
    ASSERT_TRUE(x.ok());
    for (bool before : {false, true}) {
        x.SetLed(before);
        AppState state;
        state.newCount = 3;
        AttentionService signals(state);
        signals.StartLedBlinker();

        // Each blink ends with a visible on -> off edge (its start may not
        // be visible: with the LED on before, the blinker turns it off and
        // at once on again for the first blink).
        std::vector<double> blinkEnds;  // ms since start
        const auto start = Clock::now();
        bool last = x.Led();
        bool acknowledged = false;
        while (Clock::now() - start < std::chrono::seconds(20)) {
            const bool now = x.Led();
            if (!now && last && !acknowledged)
                blinkEnds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            last = now;
            // Two full bursts and the start of the third: enough to see the rhythm.
            if (!acknowledged && blinkEnds.size() >= 7) {
                state.attentionAck = 1;
                acknowledged = true;
            }
            if (acknowledged && !signals.BlinkerRunning()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(acknowledged) << "the indicator did not blink";
        EXPECT_FALSE(signals.BlinkerRunning()) << "the flag ends the blinker";
        EXPECT_EQ(x.Led(), before) << "the indicator ends as it was";

        // Blinks within a burst end 750 ms apart; the next burst's 1750 ms after.
        std::vector<int> bursts{1};
        for (size_t i = 1; i < blinkEnds.size(); ++i) {
            if (blinkEnds[i] - blinkEnds[i - 1] > 1250)
                bursts.push_back(1);
            else
                ++bursts.back();
        }
        ASSERT_GE(bursts.size(), 3u) << "LED on before: " << before;
        EXPECT_EQ(bursts[0], 3);
        EXPECT_EQ(bursts[1], 3);
    }
    x.SetLed(false);
}

TEST(ScrollLockIndicator, NoNewMailLeavesTheIndicatorAlone) {
    REQUIRE_X_DESKTOP();
    Observer x;
    ASSERT_TRUE(x.ok());
    x.SetLed(true);
    AppState state;
    state.newCount = 0;
    AttentionService signals(state);
    signals.StartLedBlinker();
    signals.StopLedBlinker();
    EXPECT_TRUE(x.Led());
    x.SetLed(false);
}

TEST(ScreenSaver, ARunningScreenSaverIsEnded) {
    REQUIRE_X_DESKTOP();
    Observer x;
    ASSERT_TRUE(x.ok());
    EndScreenSaver();  // none running: nothing happens
    EXPECT_FALSE(x.SaverOn());
    const pid_t xset = test::SpawnProcess({"/usr/bin/xset", "s", "activate"});
    ASSERT_GT(xset, 0);
    int status = 0;
    ASSERT_EQ(waitpid(xset, &status, 0), xset);
    ASSERT_TRUE(test::WaitFor([&] { return x.SaverOn(); }, 5000)) << "xset did not start the screen saver";
    EndScreenSaver();
    EXPECT_TRUE(test::WaitFor([&] { return !x.SaverOn(); }, 5000));
}

}  // namespace
}  // namespace melder
