/*
 * Implements Desktop with the C clock and Qt's application and widget calls; CreateDesktop returns
 * this single implementation.
 */
#include "platform/desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <ctime>

namespace melder {

namespace {

class QtDesktop : public Desktop {
public:
    LocalClock Now() override {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills the caller's struct instead of a shared static one.
        localtime_r(&now, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec};
    }

    bool ShiftDown() override {
        // This asks for the keyboard state now, not the state saved with the last event.
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    }

    void Beep() override { QApplication::beep(); }

    void BringToForeground(QWidget* window) override {
        if (!window) return;
        // A minimized window is restored first so that raise and activate act on a visible window.
        if (window->isMinimized()) window->showNormal();
        window->raise();
        window->activateWindow();
    }
};

}  // namespace

std::unique_ptr<Desktop> CreateDesktop() { return std::make_unique<QtDesktop>(); }

}  // namespace melder
