/*
 * Builds the running program in a fixed order: icon resources, tray, desktop, mail list and store,
 * then the upper-layer services from the factory. Next come the POP3 context and checker that
 * borrow some of those services, then the MainWindow from the collected parts, and last the
 * Requests adapter. The factory's lambdas capture this and reach window_, which exists only at the
 * end of the constructor. Members are destroyed in reverse declaration order, so requests_ and
 * window_ go before services_, whose owner keeps the borrowed windows alive, and before the
 * checker, store, mail list, desktop and tray.
 */
#include "core/tray_session.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <string>

#include "core/instance_server.h"
#include "core/main_window.h"
#include "core/pop3_mailbox_checker.h"
#include "core/tray_icons.h"
#include "core/window_services.h"
#include "platform/desktop.h"
#include "platform/tray_icon.h"
#include "pop3/pop3_context.h"
#include "state/app_state.h"
#include "state/history.h"
#include "state/mail_list.h"

namespace melder {

// Binds the SessionStore interface to this run's history path, mail list and state.
class TraySession::Store : public SessionStore {
public:
    Store(std::function<void()> reload, const std::string& historyPath, MailList& mail, AppState& state)
        : reload_(std::move(reload)), historyPath_(historyPath), mail_(mail), state_(state) {}
    void ReloadConfiguration() override {
        if (reload_) reload_();
    }
    int LoadHistory(int mode) override {
        // A reload reads the file into the live list: without emptying it
        // first every message would stand in the list twice. The preview
        // files stay; the history names them.
        if (mode != 1) mail_.Clear(0);
        return melder::LoadHistory(mode, historyPath_, mail_, state_);
    }
    void SaveHistory() override { melder::SaveHistory(historyPath_, mail_, state_); }

private:
    std::function<void()> reload_;
    std::string historyPath_;
    MailList& mail_;
    AppState& state_;
};

// A second start's requests, delivered to the main window.
class TraySession::Requests : public InstanceRequestHandler {
public:
    explicit Requests(MainWindow& window) : window_(window) {}
    void OnEndSession() override { window_.QueryEndSession(); }
    void OnReload(bool check) override { window_.Reload(check ? 1 : 0); }
    void OnCommand(int command, int origin) override { window_.Command(command, origin); }

private:
    MainWindow& window_;
};

TraySession::TraySession(AppState& state, Settings& settings, const InstanceInfo& instance,
                         IniFile& ini, const TrayServicesFactory& makeServices,
                         std::function<void()> reloadConfiguration)
    : state_(state) {
    InitIconResources();
    tray_ = CreateSystemTrayIcon();
    desktop_ = CreateDesktop();

    mail_ = std::make_unique<MailList>();
    mail_->SetPreviewDirectory(instance.configDir);
    store_ = std::make_unique<Store>(std::move(reloadConfiguration), instance.historyPath, *mail_, state);

    if (makeServices) {
        // The six nullptr values fill the function members, which are then set one by one below.
        ProgramObjects objects{settings, state, instance, *mail_, ini,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        // These lambdas dereference window_, so they work only after the constructor has set it,
        // as the factory contract promises (from the first event on).
        objects.postCommand = [this](int command, int origin) { window_->PostCommand(command, origin); };
        objects.showNoMailState = [this] { window_->ShowNoMailState(); };
        objects.shiftHeld = [this] { return desktop_->ShiftDown(); };
        objects.disconnect = [this] { window_->Disconnect(); };
        objects.showHelp = [this](int contextId) { window_->ShowHelp(contextId); };
        objects.hotKeyPressed = [this](HotKey key) { window_->HotKeyPressed(key); };
        services_ = makeServices(objects);
    }
    // The services are read through one reference; any of them may be null.
    const TrayServices& services = services_;

    // The POP3 context receives raw pointers to the borrowed services; a null one leaves that
    // feature out.
    pop3_ = std::make_unique<Pop3Context>(settings, state, instance, ini, *mail_);
    pop3_->prompt = services.credentialPrompt;
    pop3_->overview = services.overviewForPop3;
    pop3_->mailer = services.mailerWindows;
    pop3_->headerPass = services.headerPass;
    checker_ = std::make_unique<Pop3MailboxChecker>(*pop3_);

    MainWindowParts parts;
    parts.tray = tray_.get();
    parts.desktop = desktop_.get();
    parts.checker = checker_.get();
    parts.store = store_.get();
    parts.notification = services.notification;
    parts.mailer = services.mailer;
    parts.dialogs = services.dialogs;
    parts.help = services.help;
    parts.attention = services.attention;
    // The window borrows the tray, desktop, checker and store, all of which this session owns.
    window_ = std::make_unique<MainWindow>(state, settings, instance, ini, parts);
    requests_ = std::make_unique<Requests>(*window_);

    // The desktop session ending is the end-of-session query.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Using window_ as the context object disconnects the slot once the window is destroyed.
        QObject::connect(gui, &QGuiApplication::commitDataRequest, window_.get(),
                         [this](QSessionManager&) { window_->QueryEndSession(); });
    }
}

// Defined here, where Store, Requests and the other owned types are complete.
TraySession::~TraySession() = default;

InstanceRequestHandler& TraySession::requests() { return *requests_; }

void TraySession::ShowLoadingIconForLargeHistory() {
    // A failed count returns -1, which never passes the limit. With 150 records the busy icon goes
    // up; with 100 it does not.
    if (store_->LoadHistory(1) > kLoadingIconRecords)
        window_->display().Show(kIconBusy, "Initialisierung ...");
}

// Mode 0 empties the list first (see Store::LoadHistory), so the records are not loaded twice.
void TraySession::LoadHistory() { store_->LoadHistory(0); }

}  // namespace melder
