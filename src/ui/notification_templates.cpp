/*
 * Defines the two notification dialog layouts as function-local statics built on first use. The
 * overview has the animation, the header text, a multi-select list, the column-fit check box and
 * five buttons; the short variant has only the header text and three buttons. Both use the same
 * control ids, so NotificationWindow looks controls up by id and treats each absent one as
 * optional.
 */
#include "ui/notification_templates.h"

namespace melder {

// Texts are Windows-1252: \xF6 is 'ö', \xDF is 'ß'.
const DialogTemplate& OverviewTemplate() {
    // The close label is split into two literals because a hex escape takes every following hex
    // digit, and 'e' is one; Preview is the default button here, Close in the short variant.
    static const DialogTemplate t{
        kTemplateOverview,
        "Die Post ist da ...",
        336,
        142,
        true,
        true,
        {
            {kCtlAnimation, ControlKind::Animation, "", 7, 0, 55, 37, kCenter, kHelpAnimation},
            {kCtlHeaderText, ControlKind::Static, "", 63, 16, 192, 8, kCenter | kNoPrefix, kHelpDialog},
            {kCtlList, ControlKind::ListView, "", 7, 38, 322, 66, kMultiSelect, kHelpDialog},
            {kCtlAutoSize, ControlKind::CheckBox, "&optimale Spaltenbreite", 244, 106, 85, 10, kTextLeft,
             kHelpAutoSize},
            {kCtlHangup, ControlKind::Button, "&Trennen", 7, 121, 67, 14, kStyleNone, kHelpHangup},
            {kCtlDelete, ControlKind::Button, "&L\xF6schen", 116, 121, 50, 14, kStyleNone, kHelpDelete},
            {kCtlPreview, ControlKind::DefaultButton, "&Vorschau", 170, 121, 50, 14, kStyleNone, kHelpPreview},
            {kCtlStartMailer, ControlKind::Button, "&Mailprg starten", 224, 121, 50, 14, kStyleNone,
             kHelpStartMailer},
            {kCtlClose, ControlKind::Button, "Schlie\xDF" "en", 279, 121, 50, 14, kStyleNone, kHelpClose},
        },
    };
    return t;
}

// Has no list control, so NotificationWindow's list layout, column widths and saved size never
// apply to it.
const DialogTemplate& ShortNotificationTemplate() {
    static const DialogTemplate t{
        kTemplateShort,
        "Die Post ist da ...",
        233,
        63,
        false,
        true,
        {
            {-1, ControlKind::GroupBox, "", 7, 3, 219, 30, kStyleNone, kHelpDialog},
            {kCtlHeaderText, ControlKind::Static, "", 13, 16, 207, 8, kCenter | kNoPrefix, kHelpDialog},
            {kCtlHangup, ControlKind::Button, "&Trennen", 7, 42, 67, 14, kStyleNone, kHelpHangup},
            {kCtlStartMailer, ControlKind::Button, "&Mailprg starten", 119, 42, 50, 14, kStyleNone,
             kHelpStartMailer},
            {kCtlClose, ControlKind::DefaultButton, "Schlie\xDF" "en", 176, 42, 50, 14, kStyleNone, kHelpClose},
        },
    };
    return t;
}

}  // namespace melder
