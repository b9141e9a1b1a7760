#include "settings/filter_dialog.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include "core/messages/messages.h"
#include "platform/help.h"
#include "platform/text_qt.h"
#include "settings/dialog_support.h"
#include "settings/templates.h"
#include "state/cp1252.h"

namespace melder {

FilterDialog::FilterDialog(SettingsEnv& env, QWidget* parent) : QDialog(parent), env_(env) {
    const DialogTemplate& t = FilterTemplate();
    BuildDialog(this, t, env_.instance.instanceName);
    SetProgramIcon(this);
    LayoutDialog(this, t);
    ConnectMnemonics(this, t);
    edit_ = ControlAs<QPlainTextEdit>(this, kPatterns);
    // One pattern per line, as the reader splits them; Tab leaves the field.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setTabChangesFocus(true);

    sender_.bytes = ReadFilterFile(env_.instance.senderFilterPath);
    sender_.lineEnd = DetectLineEnd(sender_.bytes);
    subject_.bytes = ReadFilterFile(env_.instance.subjectFilterPath);
    subject_.lineEnd = DetectLineEnd(subject_.bytes);
    edit_->setPlainText(ToQt(ToEditText(sender_.bytes)));
    shown_ = kShownSender;
    ControlAs<QRadioButton>(this, kSender)->setChecked(true);
    ControlAs<QCheckBox>(this, kCaseSensitive)->setChecked(env_.settings.action.FilterCaseSensitive == 1);

    connect(edit_, &QPlainTextEdit::textChanged, this, &FilterDialog::EnforceLimit);
    connect(ControlAs<QRadioButton>(this, kSender), &QRadioButton::clicked, this, [this] { Show(kShownSender); });
    connect(ControlAs<QRadioButton>(this, kSubject), &QRadioButton::clicked, this, [this] { Show(kShownSubject); });
    connect(ControlAs<QPushButton>(this, kOk), &QPushButton::clicked, this, &FilterDialog::accept);
    connect(ControlAs<QPushButton>(this, kCancel), &QPushButton::clicked, this, &FilterDialog::reject);

    InstallContextHelp(this, kFilterHelpId);
    edit_->setFocus();
}

void FilterDialog::Show(int which) {
    // A click on the radio button of the text already shown must not throw
    // away what was typed into it.
    if (which != shown_) {
        SaveShown();
        shown_ = which;
        edit_->setPlainText(ToQt(ToEditText(TextOf(shown_).bytes)));
    }
    edit_->setFocus();
}

void FilterDialog::SaveShown() {
    Text& text = TextOf(shown_);
    text.bytes = FromEditText(FromQt(edit_->toPlainText()), text.lineEnd);
}

void FilterDialog::EnforceLimit() {
    if (limiting_) return;
    const LineEnd lineEnd = TextOf(shown_).lineEnd;
    QString text = edit_->toPlainText();
    const auto fits = [&](qsizetype length) {
        return FromEditText(FromQt(text.first(length)), lineEnd).size() <= kFilterTextMax;
    };
    if (fits(text.size())) return;
    limiting_ = true;
    // The longest prefix that fits. Its size in the file grows with its
    // length, so a binary search finds it: the empty prefix fits, the
    // whole text does not.
    qsizetype fitting = 0;
    qsizetype tooLong = text.size();
    while (tooLong - fitting > 1) {
        const qsizetype middle = fitting + (tooLong - fitting) / 2;
        if (fits(middle))
            fitting = middle;
        else
            tooLong = middle;
    }
    text.truncate(fitting);
    const int position = std::min(edit_->textCursor().position(), static_cast<int>(text.size()));
    edit_->setPlainText(text);
    QTextCursor cursor = edit_->textCursor();
    cursor.setPosition(position);
    edit_->setTextCursor(cursor);
    limiting_ = false;
}

void FilterDialog::accept() {
    // The case setting goes first, so that it survives failing files.
    const int caseSensitive = ControlAs<QCheckBox>(this, kCaseSensitive)->isChecked() ? 1 : 0;
    env_.settings.action.FilterCaseSensitive = caseSensitive;
    env_.ini.WriteInt(kSectionAction, "FilterCaseSensitive", caseSensitive);
    SaveShown();
    Write(sender_, env_.instance.senderFilterPath, 8, 9);
    Write(subject_, env_.instance.subjectFilterPath, 10, 11);
    done(1);
}

void FilterDialog::Write(const Text& text, const std::string& path, int openFailedText, int writeFailedText) {
    // File names are UTF-8 on this system; messages are Windows-1252.
    const std::string shown = Utf8ToCp1252(path);
    switch (WriteFilterFile(path, text.bytes)) {
    case FilterWriteResult::Ok: break;
    case FilterWriteResult::OpenFailed: ShowMessage(this, kMbIconExclamation, openFailedText, shown.c_str()); break;
    case FilterWriteResult::WriteFailed: ShowMessage(this, kMbIconExclamation, writeFailedText, shown.c_str()); break;
    }
}

void FilterDialog::reject() { done(0); }

void FilterDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowInFront(env_, this);
}

}  // namespace melder
