/*
 * Records every call, including ones that fail, then changes the visible state as a tray would:
 * Delete and Modify fail while no icon is shown.
 */
#include "support/fake_tray.h"

namespace melder::test {

bool FakeTray::Apply(TrayOperation op, int iconId, const std::string* text) {
    calls.push_back({op, iconId, text ? std::optional<std::string>(*text) : std::nullopt});
    if (op == TrayOperation::Delete) {
        if (!shown) return false;
        shown = false;
        return true;
    }
    if (op == TrayOperation::Modify && !shown) return false;
    shown = true;
    // An iconId of 0 keeps the current icon, and a null text keeps the tooltip.
    if (iconId != 0) icon = iconId;
    if (text) tooltip = *text;
    return true;
}

}  // namespace melder::test
