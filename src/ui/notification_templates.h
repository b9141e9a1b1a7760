#pragma once
// Dialog templates of the notification window: 109 the overview with the
// list, 114 the short variant with one line of text.
#include "platform/dialog_template.h"

namespace melder {

enum NotificationDialogId : int { kTemplateOverview = 109, kTemplateShort = 114 };

enum NotificationControl : int {
    kCtlPreview = 1,        // "&Vorschau"
    kCtlClose = 2,          // "Schließen"
    kCtlDelete = 4,         // "&Löschen"
    kCtlHeaderText = 1014,
    kCtlList = 1019,
    kCtlHangup = 1069,      // "&Trennen"
    kCtlStartMailer = 1111, // "&Mailprg starten"
    kCtlAutoSize = 1120,    // "&optimale Spaltenbreite"
    kCtlAnimation = 1122,
};

// Context help ids while `DialogReadHeader` is 1; otherwise every control
// of the window answers with kHelpNoHeaders.
enum NotificationHelp : int {
    kHelpDialog = 133,
    kHelpAutoSize = 135,
    kHelpPreview = 136,
    kHelpDelete = 137,
    kHelpStartMailer = 138,
    kHelpHangup = 139,
    kHelpClose = 140,
    kHelpAnimation = 141,
    kHelpNoHeaders = 86,
};

const DialogTemplate& OverviewTemplate();
const DialogTemplate& ShortNotificationTemplate();

}  // namespace melder
