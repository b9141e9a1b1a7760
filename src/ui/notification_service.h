#pragma once
// The main window's way to the notification window: opening it modally,
// refreshing and closing the open one.
#include "core/window_services.h"
#include "ui/notification_window.h"

namespace melder {

class NotificationService : public NotificationWindows {
public:
    // context must outlive the service.
    explicit NotificationService(NotificationContext& context) : ctx_(context) {}

    void RememberForeground() override;
    // dialogId 109 or 114; returns when the window has closed.
    void RunOverview(int dialogId) override;
    void Refresh() override;
    void Cancel() override;
    void CancelDeletion() override;

    NotificationWindow* window() const;

private:
    NotificationContext& ctx_;
};

}  // namespace melder
