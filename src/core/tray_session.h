#pragma once
// The running program around the hidden main window: the tray icon, the
// desktop services, the mail list with the POP3 status check, and the
// adapters through which a second start and the session manager reach the
// window. Start-up creates it once the file names are known and drops it
// after the event loop.
#include <functional>
#include <memory>

#include "core/tray_services.h"

namespace melder {

class Desktop;
class IniFile;
class InstanceRequestHandler;
class MailboxChecker;
class MailList;
class MainWindow;
class TrayIcon;
struct AppState;
struct InstanceInfo;
struct Pop3Context;
struct Settings;

class TraySession {
public:
    TraySession(AppState& state, Settings& settings, const InstanceInfo& instance, IniFile& ini,
                const TrayServicesFactory& makeServices, std::function<void()> reloadConfiguration);
    ~TraySession();
    TraySession(const TraySession&) = delete;
    TraySession& operator=(const TraySession&) = delete;

    MainWindow& window() { return *window_; }
    MailList& mail() { return *mail_; }
    // Takes the requests of a second start.
    InstanceRequestHandler& requests();

    // Counts the history records (mode 1) and puts up the loading icon
    // when there are many.
    void ShowLoadingIconForLargeHistory();
    // Loads the records and restores the counts of the last run (mode 0).
    void LoadHistory();

private:
    class Store;
    class Requests;

    AppState& state_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<MailList> mail_;
    std::unique_ptr<Pop3Context> pop3_;
    std::unique_ptr<MailboxChecker> checker_;
    std::unique_ptr<Store> store_;
    TrayServices services_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<Requests> requests_;
};

// The loading icon appears above this many history records.
inline constexpr int kLoadingIconRecords = 100;

}  // namespace melder
