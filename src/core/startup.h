#pragma once
// The program's run from the command line to the end of the event loop.
#include <functional>
#include <string>

#include "core/tray_services.h"

namespace melder {

// What the start-up needs from the layers above the core; main() fills in
// what the build provides. An unset service answers "none" (0).
struct StartupServices {
    // Number of dial-up phonebook entries.
    std::function<int()> countDialEntries;
    // Window of the mail program by title pattern (Windows-1252).
    std::function<unsigned long(const std::string& titlePattern)> findWindowByTitle;
    // Builds the windows and signals of the layers above, lent to the main
    // window; unset = none of them.
    TrayServicesFactory makeWindows;
};

// argv as the user gave it (before Qt removed its own options). A
// QApplication and the message presenter exist already. Returns 0 in
// every case, as the program always has.
int MelderMain(int argc, char** argv, const StartupServices& services = {});

}  // namespace melder
