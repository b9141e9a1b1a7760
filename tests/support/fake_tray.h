#pragma once
// A tray for tests: records every icon operation and every menu it was
// asked to show, keeps the visible state, and lets a test press the mouse.
#include <optional>
#include <string>
#include <vector>

#include "platform/tray_icon.h"

namespace melder::test {

class FakeTray : public TrayIcon {
public:
    struct Call {
        TrayOperation op;
        int iconId;
        std::optional<std::string> tooltip;  // as the tray received it
    };

    void ShowMenu(PopupMenu& menu) override { shownMenus.push_back(&menu); }

    // As if the user pressed the mouse on the icon.
    void Press(TrayMouse event) { ReportMouse(event); }

    std::vector<Call> calls;
    std::vector<PopupMenu*> shownMenus;

    // What the user would see now.
    bool shown = false;
    int icon = 0;
    std::string tooltip;

protected:
    bool Apply(TrayOperation op, int iconId, const std::string* text) override;
};

}  // namespace melder::test
