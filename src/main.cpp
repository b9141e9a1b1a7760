// Entry point: Qt, the message boxes, the services of the upper layers,
// then the start-up of the core.
#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/messages/messages.h"
#include "core/startup.h"
#include "pop3/pop3_headers.h"
#include "settings/core_binding/settings_services.h"
#include "ui/login_dialog.h"
#include "ui/qt_message_presenter.h"
#include "ui/ui_services.h"

namespace {

// The windows and signals lent to the main window, built once the mail
// list exists. Everything made here lives as long as services.owner.
melder::TrayServices MakeWindows(const melder::ProgramObjects& objects) {
    melder::TrayServices services = melder::MakeUiTrayServices(objects);
    melder::LendSettingsServices(objects, services, melder::SettingsExtras{});

    struct Pop3Parts {
        melder::LoginPrompt prompt;
        melder::MailHeaderPass headers;
    };
    auto pop3 = std::make_shared<Pop3Parts>();
    services.credentialPrompt = &pop3->prompt;
    services.headerPass = &pop3->headers;
    services.owner = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<Pop3Parts>>>(
        services.owner, pop3);
    return services;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt removes its own options from argv; the command line is scanned as
    // the user gave it.
    std::vector<std::string> args(argv, argv + argc);
    std::vector<char*> original;
    for (std::string& a : args) original.push_back(a.data());
    original.push_back(nullptr);

    // Without any display the program still runs (no windows, no tray).
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    // The program lives in the tray: closing its last window must not end it.
    app.setQuitOnLastWindowClosed(false);

    melder::QtMessagePresenter presenter;
    melder::SetMessagePresenter(&presenter);

    melder::StartupServices services;
    services.findWindowByTitle = melder::FindDesktopWindowByTitle;
    services.makeWindows = MakeWindows;
    int result = melder::MelderMain(static_cast<int>(args.size()), original.data(), services);
    melder::SetMessagePresenter(nullptr);
    return result;
}
