#pragma once
// The windows and signals that the layers above the core lend to the main
// window and to the POP3 client. Each may be missing; the program then runs
// without that feature.
namespace melder {

class AttentionSignals;
class CredentialPrompt;
class HeaderPass;
class HelpViewer;
class MailerWindows;
class MailProgram;
class NotificationWindows;
class OverviewWindow;
class SettingsWindows;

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
};

}  // namespace melder
