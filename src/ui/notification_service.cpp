/*
 * Gives the main window its access to the notification window recorded in the state's
 * notificationWindow. RunOverview opens the window modally or, when one is already open, only
 * refreshes it. Refresh and Cancel act on the open window, and CancelDeletion on the progress
 * window, each only when it exists.
 */
#include "ui/notification_service.h"

#include <QMetaObject>
#include <QPointer>

#include "platform/desktop_windows.h"

namespace melder {

void NotificationService::RememberForeground() { ctx_.state.previousForeground = ctx_.desktop.ActiveWindow(); }

NotificationWindow* NotificationService::window() const {
    return qobject_cast<NotificationWindow*>(ctx_.state.notificationWindow);
}

void NotificationService::RunOverview(int dialogId) {
    if (window()) {
        window()->refresh(0);
        return;
    }
    // The QPointer becomes null if the window is deleted during exec, and deleting a null pointer
    // does nothing.
    QPointer<NotificationWindow> dialog = new NotificationWindow(ctx_, dialogId);
    dialog->exec();
    delete dialog.data();
}

void NotificationService::Refresh() {
    if (NotificationWindow* w = window()) w->refresh(0);
}

void NotificationService::Cancel() {
    if (NotificationWindow* w = window()) w->cancel();
}

void NotificationService::CancelDeletion() {
    // The deletion progress window answers a "cancel" slot once it exists.
    if (ctx_.state.progressWindow) QMetaObject::invokeMethod(ctx_.state.progressWindow, "cancel");
}

}  // namespace melder
