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

unsigned long UiServices::FindWindowByTitle(const std::string& pattern) {
    return melder::FindWindowByTitle(*desktop_, pattern);
}

bool UiServices::WindowExists(unsigned long window) { return desktop_->IsWindow(window); }

bool UiServices::OverviewExists() { return notification_->window() != nullptr; }

void UiServices::DestroyOverview() { notification_->Cancel(); }

void UiServices::Lend(TrayServices& services) {
    services.notification = notification_.get();
    services.mailer = mailer_.get();
    services.attention = attention_.get();
    services.overviewForPop3 = this;
    services.mailerWindows = this;
}

TrayServices MakeUiTrayServices(const ProgramObjects& objects) {
    UiServiceHooks hooks;
    auto post = objects.postCommand;
    if (post) hooks.postCommand = [post](int command) { post(command, 0); };
    hooks.showNoMailState = objects.showNoMailState;
    hooks.shiftHeld = objects.shiftHeld;
    hooks.disconnect = objects.disconnect;
    hooks.showHelp = objects.showHelp;
    auto ui = std::make_shared<UiServices>(objects.settings, objects.state, objects.instance, objects.mail, objects.ini,
                                           std::move(hooks));
    TrayServices services;
    ui->Lend(services);
    services.owner = ui;
    return services;
}

unsigned long FindDesktopWindowByTitle(const std::string& pattern) {
    const std::unique_ptr<DesktopWindows> desktop = CreateDesktopWindows();
    return melder::FindWindowByTitle(*desktop, pattern);
}

}  // namespace melder
