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

// Fills every setting of the sections Account, Action, DFÜ, Shortcuts and
// Header, migrates older files (writing the migrated keys and
// Version), leaves both passwords plain, derives MailTitle from the mail
// program's file name when the file has none, and clamps the values in
// memory. Each password's scrambling key is the setting ScrambleKey of its
// section (default the key every existing file was written with); the
// program never writes it.
void LoadConfiguration(IniFile& ini, const InstanceInfo& instance, Settings& settings,
                       AppState& state, const ConfigHooks& hooks);

// Writes what the properties dialog edits, in the file's order; the
// dialog has copied its controls into settings before. Host and Mail lose
// trailing blanks and tabs. All keys go in one replacement of the file;
// false when it could not be written.
bool SavePropertiesSettings(IniFile& ini, Settings& settings);
// The three hot keys of the Shortcuts section.
bool SaveShortcutSettings(IniFile& ini, const ShortcutSettings& keys);
// Writes the dial-up section, in the file's order.
bool SaveDialupSettings(IniFile& ini, Settings& settings);

// The whole Header and Preview sections, for the windows that own them.
void LoadHeaderSettings(const IniFile& ini, HeaderSettings& header);
bool SaveHeaderSettings(IniFile& ini, const HeaderSettings& header);
void LoadPreviewSettings(const IniFile& ini, PreviewSettings& preview);
bool SavePreviewSettings(IniFile& ini, const PreviewSettings& preview);

}  // namespace melder
