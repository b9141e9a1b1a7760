#pragma once
// Everything this layer lends to the main window, built in one go where the
// program's state objects exist: the notification window service, the mail
// program and the attention signals, on the desktop the program runs on.
#include <functional>
#include <memory>

#include "platform/desktop_windows.h"
#include "ui/attention_service.h"
#include "ui/mail_program.h"
#include "ui/notification_service.h"

namespace melder {

struct UiServiceHooks {
    std::function<void(int command)> postCommand;  // queued to the main window
    std::function<void()> showNoMailState;         // tray: string 6 / idle icon, or no icon
    std::function<bool()> shiftHeld;
    std::function<void()> disconnect;              // hang-up (dial-up); may be empty
    std::function<void(int contextId)> showHelp;   // may be empty
};

class UiServices {
public:
    UiServices(Settings& settings, AppState& state, const InstanceInfo& instance, MailList& mailList, IniFile& ini,
               UiServiceHooks hooks);
    ~UiServices();

    NotificationService& notification() { return *notification_; }
    MailProgramService& mailer() { return *mailer_; }
    AttentionService& attention() { return *attention_; }
    DesktopWindows& desktop() { return *desktop_; }
    NotificationContext& notificationContext() { return *context_; }
    // For the configuration load's title lookup.
    WindowId FindWindowByTitle(const std::string& pattern);

private:
    std::unique_ptr<DesktopWindows> desktop_;
    std::unique_ptr<NotificationContext> context_;
    std::unique_ptr<NotificationService> notification_;
    std::unique_ptr<MailProgramService> mailer_;
    std::unique_ptr<AttentionService> attention_;
};

}  // namespace melder
