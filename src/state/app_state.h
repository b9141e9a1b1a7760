#pragma once
// Run-time values shared by the start-up, the main window, the check cycle,
// the POP3 client, the dial-up code and the windows. One object of each
// struct lives for the whole run and is handed to whoever needs it.
#include <atomic>
#include <cstdint>
#include <string>

class QWidget;  // only pointers are kept here; this header stays free of Qt

namespace melder {

// Names derived from the command line; fixed for the whole run.
struct InstanceInfo {
    std::string instanceName;      // -p, up to 101 characters
    std::string tooltipPrefix;     // instance name + ": ", or empty
    std::string instanceKey;       // "Melder_%s", upper-cased
    std::string configPath;        // -i or $XDG_CONFIG_HOME/melder/melder.ini
    std::string configDir;         // configPath up to its last '/'
    std::string historyPath;       // ".his"
    std::string senderFilterPath;  // ".abs"
    std::string subjectFilterPath; // ".thm"
    std::string aviPath;           // -a or the default animation
    std::string logPath;           // -l
    bool logEnabled = false;
    bool ignoreMailer = false;     // -e
};

struct AppState {
    // Read by the LED blinker thread without locks, hence atomic.
    std::atomic<int32_t> newCount{0};      // -1 = last check failed
    std::atomic<int> attentionAck{0};

    int32_t filteredCount = 0;
    int checking = 0;
    int dialogsFree = 1;
    int dialIdle = 1;
    int dialAbort = 0;
    int32_t countdown = 0;
    int checkedOnce = 0;
    int iconShown = 0;
    int selfDialed = 0;
    int16_t connectionSeen = 0;
    std::string statusText;        // 100 characters; "Init" on a first start
    std::string lifetimeUser;      // credentials kept by the login prompt
    std::string lifetimePass;

    QWidget* notificationWindow = nullptr;
    QWidget* settingsDialog = nullptr;
    QWidget* progressWindow = nullptr;
    unsigned long mailerWindow = 0;        // X11 window id, 0 = none
    unsigned long previousForeground = 0;  // X11 window id, 0 = none
};

inline constexpr size_t kStatusTextMax = 99;  // 100 with the terminator

}  // namespace melder
