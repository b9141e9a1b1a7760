#include "core/tray_session.h"

#include <QGuiApplication>
#include <QSessionManager>

#include "core/instance_server.h"
#include "core/main_window.h"
#include "core/pop3_mailbox_checker.h"
#include "core/tray_icons.h"
#include "core/window_services.h"
#include "platform/desktop.h"
#include "platform/tray_icon.h"
#include "pop3/pop3_context.h"
#include "state/app_state.h"
#include "state/mail_list.h"

namespace melder {

class TraySession::Store : public SessionStore {
public:
    Store(std::function<void()> reload, HistoryHooks history)
        : reload_(std::move(reload)), history_(std::move(history)) {}
    void ReloadConfiguration() override {
        if (reload_) reload_();
    }
    int LoadHistory(int mode) override { return history_.load ? history_.load(mode) : 0; }
    void SaveHistory() override {
        if (history_.save) history_.save();
    }

private:
    std::function<void()> reload_;
    HistoryHooks history_;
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
                         IniFile& ini, const TrayServices& services,
                         std::function<void()> reloadConfiguration, HistoryHooks history)
    : state_(state) {
    InitIconResources();
    tray_ = CreateSystemTrayIcon();
    desktop_ = CreateDesktop();

    mail_ = std::make_unique<MailList>();
    mail_->SetPreviewDirectory(instance.configDir);
    pop3_ = std::make_unique<Pop3Context>(settings, state, instance, ini, *mail_);
    pop3_->prompt = services.credentialPrompt;
    pop3_->overview = services.overviewForPop3;
    pop3_->mailer = services.mailerWindows;
    pop3_->headerPass = services.headerPass;
    checker_ = std::make_unique<Pop3MailboxChecker>(*pop3_);
    store_ = std::make_unique<Store>(std::move(reloadConfiguration), std::move(history));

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
    window_ = std::make_unique<MainWindow>(state, settings, instance, ini, parts);
    requests_ = std::make_unique<Requests>(*window_);

    // The desktop session ending is the end-of-session query.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, window_.get(),
                         [this](QSessionManager&) { window_->QueryEndSession(); });
    }
}

TraySession::~TraySession() = default;

InstanceRequestHandler& TraySession::requests() { return *requests_; }

void TraySession::ShowLoadingIconForLargeHistory() {
    if (store_->LoadHistory(1) > kLoadingIconRecords)
        window_->display().Show(kIconBusy, "Initialisierung ...");
}

void TraySession::LoadHistory() { store_->LoadHistory(0); }

}  // namespace melder
