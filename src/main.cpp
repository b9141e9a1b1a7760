// Entry point: Qt, the message boxes, then the start-up of the core.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/messages/messages.h"
#include "core/startup.h"
#include "ui/qt_message_presenter.h"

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
    int result = melder::MelderMain(static_cast<int>(args.size()), original.data());
    melder::SetMessagePresenter(nullptr);
    return result;
}
