/*
 * Shows the program's message boxes through QMessageBox. The flags choose the button set, the icon
 * and the default button. The buttons keep their standard roles but get German captions. Texts
 * arrive in Windows-1252 and are converted here. On a platform without a display the box is
 * written to stderr and answered with DefaultButton(flags), unless the presenter was built to
 * always show it. The value returned is the result code of the button pressed.
 */
#include "ui/qt_message_presenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "platform/text_qt.h"
#include "state/cp1252.h"

namespace melder {

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton standard;
    const char* text;
    int result;
};

// Only the type bits are looked at, and any type not listed falls back to a single OK.
std::vector<ButtonSpec> ButtonsFor(unsigned flags) {
    switch (flags & kMbTypeMask) {
        case kMbOkCancel:
            return {{QMessageBox::Ok, "OK", kIdOk}, {QMessageBox::Cancel, "Abbrechen", kIdCancel}};
        case kMbYesNo:
            return {{QMessageBox::Yes, "&Ja", kIdYes}, {QMessageBox::No, "&Nein", kIdNo}};
        case kMbRetryCancel:
            return {{QMessageBox::Retry, "&Wiederholen", kIdRetry}, {QMessageBox::Cancel, "Abbrechen", kIdCancel}};
        default:
            return {{QMessageBox::Ok, "OK", kIdOk}};
    }
}

QMessageBox::Icon IconFor(unsigned flags) {
    // The exclamation test needs all of its bits and runs first. The other icons match on any bit
    // they share with the flags.
    if ((flags & kMbIconExclamation) == kMbIconExclamation) return QMessageBox::Warning;
    if (flags & kMbIconQuestion) return QMessageBox::Question;
    if (flags & kMbIconStop) return QMessageBox::Critical;
    if (flags & kMbIconInformation) return QMessageBox::Information;
    return QMessageBox::NoIcon;
}

}  // namespace

bool QtMessagePresenter::Headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int QtMessagePresenter::Present(QWidget* owner, unsigned flags, const std::string& text,
                                const std::string& caption) {
    if (!alwaysShow_ && Headless()) {
        std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(caption).c_str(), Cp1252ToUtf8(text).c_str());
        return DefaultButton(flags);
    }
    // The owner is raised and activated first, so the box appears in front of it.
    if (owner) {
        owner->raise();
        owner->activateWindow();
    }
    QMessageBox box(IconFor(flags), ToQt(caption), ToQt(text), QMessageBox::NoButton, owner);
    // Plain text keeps the message's own characters from being read as markup.
    box.setTextFormat(Qt::PlainText);
    std::vector<ButtonSpec> specs = ButtonsFor(flags);
    std::vector<QPushButton*> buttons;
    for (const ButtonSpec& spec : specs) {
        QPushButton* button = box.addButton(spec.standard);
        button->setText(QString::fromUtf8(spec.text));
        buttons.push_back(button);
    }
    // The second button is the default only when the flags ask for it and there are at least two
    // buttons.
    const bool second = (flags & kMbDefMask) == kMbDefButton2 && buttons.size() > 1;
    box.setDefaultButton(buttons[second ? 1 : 0]);
    // A box without Cancel or No can only be closed with its one button.
    box.setEscapeButton(buttons.size() == 1 ? buttons[0] : buttons.back());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) return specs[i].result;
    }
    // If no button of the list was clicked, the last one's result is returned: Cancel, No or the
    // lone OK.
    return specs.back().result;
}

void QtMessagePresenter::Beep(unsigned /*iconFlags*/) {
    // Qt knows one system sound; every icon gets it.
    QApplication::beep();
}

}  // namespace melder
