#pragma once
// The sound and the Scroll-Lock LED on new mail, as the check cycle asks
// for them.
#include <memory>

#include "core/window_services.h"
#include "platform/led_blinker.h"
#include "platform/sound.h"
#include "state/app_state.h"

namespace melder {

class AttentionService : public AttentionSignals {
public:
    // Uses the XKB LED and libcanberra; either may be replaced (tests).
    explicit AttentionService(AppState& state, std::unique_ptr<SoundPlayer> sound = nullptr,
                              LedBlinker::LedFactory ledFactory = nullptr);
    ~AttentionService() override;

    void StartLedBlinker() override;
    void PlayNewMailSound(const std::string& soundFile) override;
    // Stops a running blinker and waits until the LED is back (end of
    // the program).
    void StopLedBlinker();
    bool BlinkerRunning() const { return blinker_.Running(); }

private:
    std::unique_ptr<SoundPlayer> sound_;
    LedBlinker blinker_;
};

}  // namespace melder
