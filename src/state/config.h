#pragma once
// Loading the configuration into Settings, with the migrations of older
// files, and the two saves of the settings dialogs.
#include <functional>
#include <string>

#include "state/app_state.h"
#include "state/ini_file.h"
#include "state/settings.h"

namespace melder {

// What the load needs from layers above it.
struct ConfigHooks {
    // Shows message id with the information icon and no owner (74, 79).
    std::function<void(int id)> showInfoMessage;
    // Number of dial-up entries; 0 while dial-up is unavailable.
    std::function<int()> countDialEntries;
    // Window of the mail program by title pattern; 0 = none.
    std::function<unsigned long(const std::string& titlePattern)> findWindowByTitle;
};

void LoadConfiguration(IniFile& ini, const InstanceInfo& instance, Settings& settings,
                       AppState& state, const ConfigHooks& hooks);

// Writes what the properties dialog edits, in the file's order; the
// dialog has copied its controls into settings before.
void SavePropertiesSettings(IniFile& ini, Settings& settings);
// Writes the dial-up section, in the file's order.
void SaveDialupSettings(IniFile& ini, Settings& settings);

}  // namespace melder
