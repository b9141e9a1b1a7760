#pragma once
// Everything this layer lends to the main window, built in one go where the
// program's state objects exist: the notification window service, the mail
// program and the attention signals, on the desktop the program runs on.
#include <functional>
#include <memory>

#include "core/tray_services.h"
#include "platform/desktop_windows.h"
#include "pop3/pop3_context.h"
#include "ui/attention_service.h"
#include "ui/mail_program.h"
#include "ui/notification_service.h"

namespace melder {

class UiServices : public OverviewWindow, public MailerWindows {
public:
    explicit UiServices(const ProgramObjects& objects);
    ~UiServices();

    // For the configuration load's title lookup and the status check.
    unsigned long FindWindowByTitle(const std::string& pattern) override;
    bool WindowExists(unsigned long window) override;
    // The status check's fresh listing closes the notification window.
    bool OverviewExists() override;
    void DestroyOverview() override;

    // Puts this layer's services into what the main window borrows.
    void Lend(TrayServices& services);

private:
    std::unique_ptr<DesktopWindows> desktop_;
    std::unique_ptr<NotificationContext> context_;
    std::unique_ptr<NotificationService> notification_;
    std::unique_ptr<MailProgramService> mailer_;
    std::unique_ptr<AttentionService> attention_;
};

// The factory for the start-up (StartupServices::makeWindows): this layer's
// services, owned by the returned TrayServices.
TrayServices MakeUiTrayServices(const ProgramObjects& objects);

// FindWindowByTitle on the desktop the program runs on, for the
// configuration load (StartupServices::findWindowByTitle); 0 without X.
unsigned long FindDesktopWindowByTitle(const std::string& pattern);

}  // namespace melder
