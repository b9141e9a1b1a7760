#pragma once
// Icon resource ids of the notification area and the icon for each state.
#include <cstdint>

namespace melder {

enum TrayIconId : int {
    kIconIdle = 105,
    kIconNewMail = 106,
    kIconChecking = 107,
    kIconError = 108,
    kIconIdleOff = 128,
    kIconNewMailOff = 129,
    kIconErrorOff = 130,
    kIconBusy = 134,  // loading at start-up, ending
};

inline int IdleIcon(int active) { return active == 1 ? kIconIdle : kIconIdleOff; }
inline int NewMailIcon(int active) { return active == 1 ? kIconNewMail : kIconNewMailOff; }
inline int ErrorIcon(int active) { return active == 1 ? kIconError : kIconErrorOff; }

// The icon that shows the result of the last check.
inline int ResultIcon(int32_t newCount, int active) {
    if (newCount > 0) return NewMailIcon(active);
    if (newCount == -1) return ErrorIcon(active);
    return IdleIcon(active);
}

// Makes the compiled-in icons available (the resource lives in a static
// library, so it has to be pulled in by name).
void InitIconResources();

}  // namespace melder
