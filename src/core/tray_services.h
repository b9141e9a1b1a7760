#pragma once
// The windows and signals that the layers above the core lend to the main
// window and to the POP3 client. Each may be missing; the program then runs
// without that feature.
#include <functional>
#include <memory>

namespace melder {

enum class HotKey;
class AttentionSignals;
class CredentialPrompt;
class HeaderPass;
class HelpViewer;
class IniFile;
class MailerWindows;
class MailList;
class MailProgram;
class NotificationWindows;
class OverviewWindow;
class SettingsWindows;
struct AppState;
struct InstanceInfo;
struct Settings;

struct TrayServices {
    NotificationWindows* notification = nullptr;
    MailProgram* mailer = nullptr;
    SettingsWindows* dialogs = nullptr;
    HelpViewer* help = nullptr;
    AttentionSignals* attention = nullptr;
    // For the status check.
    CredentialPrompt* credentialPrompt = nullptr;
    OverviewWindow* overviewForPop3 = nullptr;
    MailerWindows* mailerWindows = nullptr;
    HeaderPass* headerPass = nullptr;
    // Whatever owns the objects above; kept until the main window is gone.
    std::shared_ptr<void> owner;
};

// The program's objects, for those who build the services, and what they
// may ask of the main window.
struct ProgramObjects {
    Settings& settings;
    AppState& state;
    const InstanceInfo& instance;
    MailList& mail;
    IniFile& ini;
    // Queued to the main window, as a posted command.
    std::function<void(int command, int origin)> postCommand;
    // The tray after the user turned to the mail: string 6 with the idle
    // icon, or no icon when `ShowIcon` is 0.
    std::function<void()> showNoMailState;
    std::function<bool()> shiftHeld;
    // Hangs up a self-dialed line (does nothing while dial-up is unbound).
    std::function<void()> disconnect;
    std::function<void(int contextId)> showHelp;
    // The main window's answer to a pressed global hot key.
    std::function<void(HotKey key)> hotKeyPressed;
};

// Called once, after the mail list exists and before the main window is
// made; the functions in ProgramObjects work from the first event on.
using TrayServicesFactory = std::function<TrayServices(const ProgramObjects&)>;

}  // namespace melder
