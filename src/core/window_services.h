#pragma once
// What the main window asks of the windows and signals that live in the
// layers above it. Each is optional: a missing one means the feature is not
// there, and the main window then does only its own part (guards, messages).
#include <string>

namespace melder {

// The notification/overview window and the deletion progress window. Whether
// they are open is read from AppState (notificationWindow, progressWindow).
class NotificationWindows {
public:
    virtual ~NotificationWindows() = default;
    // Remembers the window that had the focus, to return to it on closing.
    virtual void RememberForeground() = 0;
    // Runs the window modally: 109 the overview, 114 the short variant.
    virtual void RunOverview(int dialogId) = 0;
    // Refreshes the open notification window.
    virtual void Refresh() = 0;
    // Sends the open notification window its cancel command (closes it).
    virtual void Cancel() = 0;
    // Sends the deletion progress window its cancel command.
    virtual void CancelDeletion() = 0;
};

// The user's mail program.
class MailProgram {
public:
    virtual ~MailProgram() = default;
    // The command "start mail program"; called only when `Mail` is set.
    virtual void ActivateMailer() = 0;
    // Looks the mail program's window up again when needed; true when the
    // mail program runs (its window is known and still exists).
    virtual bool FindMailerWindow() = 0;
};

// The modal settings dialogs. Each registers itself in AppState while open.
class SettingsWindows {
public:
    virtual ~SettingsWindows() = default;
    virtual void RunProperties() = 0;
    virtual void RunAbout() = 0;
};

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // contextId 0 = the contents.
    virtual void ShowHelp(int contextId) = 0;
};

// Sound and Scroll-Lock LED on new mail.
class AttentionSignals {
public:
    virtual ~AttentionSignals() = default;
    virtual void StartLedBlinker() = 0;
    // Plays soundFile asynchronously, or the standard beep when it is empty.
    virtual void PlayNewMailSound(const std::string& soundFile) = 0;
};

// Configuration and history on disk.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    // Loads the configuration again (with its migrations).
    virtual void ReloadConfiguration() = 0;
    // mode 1: only counts the records; mode 0: loads them and restores the
    // new and filtered counts. Returns the count, or -1.
    virtual int LoadHistory(int mode) = 0;
    virtual void SaveHistory() = 0;
};

}  // namespace melder
