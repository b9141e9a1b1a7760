#pragma once
// The templates of the settings dialogs: control ids, kinds, texts and
// rectangles in dialog units, with the help context id of each control.
#include "platform/dialog_template.h"

namespace melder {

const DialogTemplate& PropertiesTemplate();  // 101
const DialogTemplate& AboutTemplate();       // 111
const DialogTemplate& FilterTemplate();      // 124
const DialogTemplate& ShortcutsTemplate();   // 133

// Help context ids of the dialogs themselves.
inline constexpr int kPropertiesHelpId = 74;
inline constexpr int kFilterHelpId = 101;
inline constexpr int kShortcutsHelpId = 126;
inline constexpr int kAboutHelpId = 175;

}  // namespace melder
