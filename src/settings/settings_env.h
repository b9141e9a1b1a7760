#pragma once
// What the settings dialogs work on and what they ask of the rest of the
// program. The references are the program's shared objects; every hook is
// optional, and a missing one means the service is not there (no dial-up,
// no sound, no tray, ...).
#include <functional>
#include <optional>
#include <string>

#include "platform/hot_keys.h"
#include "state/app_state.h"
#include "state/ini_file.h"
#include "state/settings.h"

class QString;
class QWidget;

namespace melder {

struct FileChooserRequest {
    QWidget* owner = nullptr;
    std::string currentText;  // Windows-1252, the field's text
    std::string title;        // Windows-1252
    std::string extension;    // without the dot; empty for none
    std::string startFolder;  // used when the text names no folder
};

struct SettingsEnv {
    SettingsEnv(Settings& s, AppState& st, const InstanceInfo& in, IniFile& i)
        : settings(s), state(st), instance(in), ini(i) {}

    Settings& settings;
    AppState& state;
    const InstanceInfo& instance;
    IniFile& ini;

    // Hot keys of this instance; null when the program has none.
    GlobalHotKeys* hotKeys = nullptr;
    HotKeyIds hotKeyIds;

    // Number of dial-up entries (0 while dial-up is unavailable).
    std::function<int()> countDialEntries;
    // Runs the dial-up settings dialog over parent; returns its result.
    std::function<int(QWidget* parent)> runDialupDialog;
    // Plays a sound file (UTF-8 path) asynchronously.
    std::function<void(const std::string& path)> playSound;
    // The tray without new mail: string 6 with the idle icon when
    // `ShowIcon` is 1, no icon when it is 0.
    std::function<void()> showNoMailState;
    // Posts a main-window command (origin for CMD_CHECK).
    std::function<void(int command, int origin)> postCommand;
    // Sends the open notification window its cancel command.
    std::function<void()> closeNotificationWindow;
    // Brings one of our windows to the front past focus stealing rules.
    std::function<void(QWidget* window)> bringToForeground;
    // The standard beep.
    std::function<void()> beep;
    // The open-file dialog; the default shows a QFileDialog.
    std::function<std::optional<QString>(const FileChooserRequest&)> chooseFile;
};

}  // namespace melder
