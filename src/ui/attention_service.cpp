/*
 * Gives the check cycle its new-mail sound and Scroll-Lock LED blinker, backed by a SoundPlayer
 * and an LedBlinker that watches the state's new-mail count and acknowledgement. Defaults are
 * filled in when the caller passes none.
 */
#include "ui/attention_service.h"

#include "platform/x11_session.h"

namespace melder {

AttentionService::AttentionService(AppState& state, std::unique_ptr<SoundPlayer> sound,
                                   LedBlinker::LedFactory ledFactory)
    : sound_(sound ? std::move(sound) : CreateSoundPlayer()),
      blinker_(state.newCount, state.attentionAck,
               ledFactory ? std::move(ledFactory)
                          : LedBlinker::LedFactory([] { return CreateScrollLockLed(X11Available(), X11DisplayName()); })) {}

AttentionService::~AttentionService() = default;

void AttentionService::StartLedBlinker() { blinker_.Start(); }

// Qualified so the call reaches the free function, not this member of the same name.
void AttentionService::PlayNewMailSound(const std::string& soundFile) { melder::PlayNewMailSound(*sound_, soundFile); }

void AttentionService::StopLedBlinker() { blinker_.Stop(); }

}  // namespace melder
