#include "core/startup.h"

#include <QCoreApplication>
#include <memory>
#include <optional>

#include "core/command_ids.h"
#include "core/command_line.h"
#include "core/instance_channel.h"
#include "core/instance_names.h"
#include "core/instance_server.h"
#include "core/main_window.h"
#include "core/messages/messages.h"
#include "core/termination_signals.h"
#include "core/tray_session.h"
#include "pop3/net.h"
#include "state/app_state.h"
#include "state/config.h"
#include "state/ini_file.h"
#include "state/settings.h"

namespace melder {

namespace {

// How long a second start waits for the running copy to take its request.
constexpr int kSecondStartTimeoutMs = 5000;

// The state of one run.
class Program {
public:
    Program(const CommandLine& cl, const StartupServices& services) : cl_(cl), services_(services) {}

    int Run();

private:
    void LoadSettings();
    void RequestClose();

    CommandLine cl_;
    StartupServices services_;
    InstanceInfo instance_;
    AppState state_;
    Settings settings_;
    std::unique_ptr<IniFile> ini_;
    InstanceLock lock_;
    std::optional<InstanceServer> server_;
    std::unique_ptr<TraySession> tray_;
};

void Program::LoadSettings() {
    ConfigHooks hooks;
    hooks.showInfoMessage = [](int id) { ShowMessage(nullptr, kMbIconInformation, id); };
    hooks.countDialEntries = services_.countDialEntries;
    hooks.findWindowByTitle = [this](const std::string& pattern) -> unsigned long {
        return services_.findWindowByTitle ? services_.findWindowByTitle(pattern) : 0;
    };
    LoadConfiguration(*ini_, instance_, settings_, state_, hooks);
    // The history (mode 0) is loaded here too once the history file exists.
}

void Program::RequestClose() {
    // The main window's close sequence (icon, timers, history) ends the
    // loop once the window exists; then Run() tidies up.
    if (tray_) {
        tray_->window().PostClose();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

int Program::Run() {
    // 2. One running copy per instance key; a second start hands over its
    // request and ends.
    DeriveInstanceNames(cl_, instance_);
    std::optional<std::string> dir = InstanceDirectory();
    if (!dir) {
        ShowMessage(nullptr, kMbIconStop, 30);
        return 0;
    }
    const std::string channel = ChannelBasePath(*dir, instance_.instanceKey);
    switch (lock_.Acquire(channel + kLockSuffix)) {
        case InstanceLock::Result::kAcquired: break;
        case InstanceLock::Result::kHeld:
            if (!SendInstanceRequest(channel + kSocketSuffix, ChooseRequest(cl_), kSecondStartTimeoutMs))
                ShowMessage(nullptr, kMbIconStop, 30);
            return 0;
        case InstanceLock::Result::kError:
            ShowMessage(nullptr, kMbIconStop, 30);
            return 0;
    }

    // 3. -x with no copy running: nothing to end.
    if (cl_.exitRequest) return 0;

    // From here on SIGTERM and SIGINT end the run through the loop, so the
    // channel is closed and the history saved.
    TerminationSignals termination;
    if (termination.Install())
        QObject::connect(&termination, &TerminationSignals::Requested, [this] { RequestClose(); });

    // 4. The channel on which second starts reach this copy stands for the
    // registered window class.
    server_.emplace();
    if (!server_->Listen(channel + kSocketSuffix)) {
        ShowMessage(nullptr, kMbIconStop, 30);
        return 0;
    }

    // 5. Dial-up binding (its own messages) comes here.

    // 6. The application state has its first values from its initialisers.

    // 7. Configuration path, its directory, history, filters, animation.
    DeriveFilePaths(cl_, PathEnvironment::FromSystem(), instance_);
    ConfigureNetLog(instance_.logPath, instance_.logEnabled);
    ini_ = std::make_unique<IniFile>(instance_.configPath);

    // 8. The hidden main window takes the requests of second starts; none
    // is read before the event loop first runs.
    tray_ = std::make_unique<TraySession>(state_, settings_, instance_, *ini_, services_.makeWindows,
                                          [this] { LoadSettings(); });
    server_->SetHandler(&tray_->requests());

    // 9. The history size (mode 1) decides on the "Initialisierung ..." icon.
    tray_->ShowLoadingIconForLargeHistory();

    // 10. Configuration, with its migrations and messages 74 and 79, then
    // the history with the counts of the last run.
    LoadSettings();
    tray_->LoadHistory();

    // 11. -f switches the notifier on.
    if (cl_.forceActive) {
        settings_.account.Active = 1;
        ini_->WriteString(kSectionAccount, "Active", "1");
    }

    // 12. Socket layer.
    NetStartup();

    // 13. First start: the properties first; otherwise the start-up check,
    // which CheckOnStartup may still skip.
    if (settings_.account.Host.empty()) {
        state_.statusText = "Init";
        tray_->window().Command(CMD_PROPERTIES);
    } else {
        tray_->window().PostCommand(CMD_CHECK, kOriginStartup);
    }

    // 14. Countdown to the first timed check and the poll timer, whose
    // first tick falls on the next full minute.
    tray_->window().StartPollTimer();
    // 15. The connection watch, when dial-up is bound.
    tray_->window().StartConnectionWatch();
    // 16. The hot keys are registered here and reach
    // tray_->window().HotKeyPressed() once the shortcuts are built.

    // 17. The event loop, until a close request or SIGTERM/SIGINT. A close
    // that came while start-up ran a box or dialog of its own (the first
    // start's properties) may already have ended the window; the loop must
    // not run then, with nobody left to end it. A close still under way
    // (waiting for the LED to be restored) ends in the loop.
    if (!tray_->window().destroyed()) QCoreApplication::exec();

    // 18. Tidy-up: the mail list frees itself (its preview files stay for
    // the history), the channel closes, the lock goes with the process.
    server_->SetHandler(nullptr);
    // The window has ended its sequence; the mail list goes with it, its
    // preview files stay for the history.
    tray_.reset();
    server_->Close();
    NetShutdown();
    lock_.Release();
    return 0;
}

}  // namespace

int MelderMain(int argc, char** argv, const StartupServices& services) {
    // 1. Application name for the captions; the scan's messages use it.
    SetApplicationName("Melder");
    QCoreApplication::setApplicationName("Melder");

    // Linux passes the arguments split; the scan reads the tail as typed.
    CommandLine cl;
    if (ScanCommandLine(JoinArguments(argc, argv), cl) == ScanResult::kEnd) return 0;

    Program program(cl, services);
    return program.Run();
}

}  // namespace melder
