#include "ui/ui_services.h"

namespace melder {

UiServices::UiServices(Settings& settings, AppState& state, const InstanceInfo& instance, MailList& mailList,
                       IniFile& ini, UiServiceHooks hooks)
    : desktop_(CreateDesktopWindows()) {
    context_ = std::make_unique<NotificationContext>(NotificationContext{
        settings, state, instance, mailList, ini, *desktop_, hooks.postCommand, hooks.disconnect, nullptr, nullptr,
        hooks.showHelp});
    notification_ = std::make_unique<NotificationService>(*context_);
    mailer_ = std::make_unique<MailProgramService>(MailProgramContext{
        settings, state, mailList, *desktop_, hooks.showNoMailState, hooks.shiftHeld, nullptr, nullptr});
    attention_ = std::make_unique<AttentionService>(state);
}

UiServices::~UiServices() {
    // The blinker thread puts the LED back before anything goes away.
    attention_->StopLedBlinker();
}

WindowId UiServices::FindWindowByTitle(const std::string& pattern) { return melder::FindWindowByTitle(*desktop_, pattern); }

}  // namespace melder
