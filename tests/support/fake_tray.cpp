#include "support/fake_tray.h"

#include <algorithm>

namespace melder::test {

bool FakeTray::Apply(TrayOperation op, int iconId, const std::string* text) {
    calls.push_back({op, iconId, text ? std::optional<std::string>(*text) : std::nullopt});
    if (iconId != 0 &&
        std::find(missingIcons.begin(), missingIcons.end(), iconId) != missingIcons.end())
        return false;
    if (op == TrayOperation::Delete) {
        if (!shown) return false;
        shown = false;
        return true;
    }
    if (op == TrayOperation::Modify && !shown) return false;
    shown = true;
    if (iconId != 0) icon = iconId;
    if (text) tooltip = *text;
    return true;
}

}  // namespace melder::test
