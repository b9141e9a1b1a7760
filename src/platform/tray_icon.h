#pragma once
// The notification-area icon: one icon for the program, chosen by resource
// id, with a tooltip, reporting three mouse events. Tooltip text is
// Windows-1252; the Qt implementation converts it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace melder {

class PopupMenu;

enum class TrayOperation { Add, Modify, Delete };
enum class TrayMouse { LeftDown, LeftDoubleClick, RightDown };

// The tray keeps no more of a tooltip than this.
inline constexpr std::size_t kTrayTooltipMax = 63;

class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // iconId 0 leaves the picture as it is, a null tooltip leaves the text.
    // Returns false when the operation failed: unknown icon id, or nothing
    // there to modify or delete. Callers may ignore failures.
    bool Notify(TrayOperation op, int iconId, const std::string* tooltip);

    // Receives left press, left double click and right press.
    void SetMouseHandler(std::function<void(TrayMouse)> handler) { handler_ = std::move(handler); }

    // Opens menu at the mouse pointer and returns at once; the choice
    // arrives through the menu's own choice handler.
    virtual void ShowMenu(PopupMenu& menu) = 0;

protected:
    // tooltip, when given, is already cut to kTrayTooltipMax.
    virtual bool Apply(TrayOperation op, int iconId, const std::string* tooltip) = 0;
    void ReportMouse(TrayMouse event) {
        if (handler_) handler_(event);
    }

private:
    std::function<void(TrayMouse)> handler_;
};

// The desktop's tray through QSystemTrayIcon (StatusNotifierItem or XEmbed).
// Icons come from the resources ":/icons/<id>.svg". Without any tray the
// operations still succeed: Qt docks the icon once a tray appears.
std::unique_ptr<TrayIcon> CreateSystemTrayIcon();

}  // namespace melder
