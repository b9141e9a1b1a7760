/*
 * Builds and owns this layer's services in one constructor: the desktop access, the notification
 * window context and service, the mail program service and the attention service. The desktop is
 * created first because the context and the mail program context refer to it. Lend hands raw
 * pointers to these services to a TrayServices. MakeUiTrayServices also stores the owning shared
 * pointer there, so the pointers stay valid as long as that TrayServices.
 */
#include "ui/ui_services.h"

namespace melder {

UiServices::UiServices(const ProgramObjects& objects) : desktop_(CreateDesktopWindows()) {
    // The windows of this layer post plain commands (origin 0).
    std::function<void(int)> postCommand;
    // Wraps the two-argument post into a one-argument one with origin 0. If no post function is
    // given, the hook stays empty.
    if (auto post = objects.postCommand) postCommand = [post](int command) { post(command, 0); };
    // The preview and deletion hooks are left empty here. The context lives on the heap, so the
    // reference held by the notification service stays valid.
    context_ = std::make_unique<NotificationContext>(NotificationContext{
        objects.settings, objects.state, objects.instance, objects.mail, objects.ini, *desktop_,
        std::move(postCommand), objects.disconnect, nullptr, nullptr, objects.showHelp});
    notification_ = std::make_unique<NotificationService>(*context_);
    mailer_ = std::make_unique<MailProgramService>(MailProgramContext{objects.settings, objects.state, objects.mail,
                                                                      *desktop_, objects.showNoMailState,
                                                                      objects.shiftHeld, nullptr, nullptr});
    attention_ = std::make_unique<AttentionService>(objects.state);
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
    auto ui = std::make_shared<UiServices>(objects);
    TrayServices services;
    ui->Lend(services);
    // The services hold only raw pointers into ui, and this shared pointer keeps it alive for as
    // long as they are used.
    services.owner = ui;
    return services;
}

unsigned long FindDesktopWindowByTitle(const std::string& pattern) {
    // Uses a desktop of its own that lasts just for this call, for lookups made before any
    // UiServices exists.
    const std::unique_ptr<DesktopWindows> desktop = CreateDesktopWindows();
    return melder::FindWindowByTitle(*desktop, pattern);
}

}  // namespace melder
