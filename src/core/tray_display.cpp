/*
 * Every call checks shut_ first. Show picks Add or Modify from state_.iconShown and then sets it.
 * Remove deletes only a shown icon. ChangeIcon is ignored until Show has put the icon up.
 */
#include "core/tray_display.h"

#include "platform/tray_icon.h"
#include "state/app_state.h"

namespace melder {

void TrayDisplay::Show(int iconId, const std::string& tooltip) {
    if (shut_) return;
    // The tooltip is passed by pointer; ChangeIcon passes null instead so the old one stays.
    tray_.Notify(state_.iconShown ? TrayOperation::Modify : TrayOperation::Add, iconId, &tooltip);
    state_.iconShown = 1;
}

void TrayDisplay::ChangeIcon(int iconId) {
    if (shut_ || !state_.iconShown) return;
    tray_.Notify(TrayOperation::Modify, iconId, nullptr);
}

void TrayDisplay::Remove() {
    if (shut_) return;
    if (state_.iconShown) tray_.Notify(TrayOperation::Delete, 0, nullptr);
    state_.iconShown = 0;
}

}  // namespace melder
