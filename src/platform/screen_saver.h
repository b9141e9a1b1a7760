#pragma once
// Ends a running screen saver so that a window that opens can be seen.
namespace melder {

// X11: when the MIT-SCREEN-SAVER extension reports the saver as on, resets
// it (XForceScreenSaver). Does nothing without X or without a running saver.
void EndScreenSaver();

}  // namespace melder
