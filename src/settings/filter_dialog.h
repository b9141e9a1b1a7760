#pragma once
// The filter dialog (template 124): the sender and the subject patterns in
// one edit field, switched by two radio buttons with both texts kept, and
// the case setting. OK writes both filter files; Abbrechen writes nothing.
#include <QDialog>
#include <string>

#include "settings/filter_files.h"
#include "settings/settings_env.h"

class QPlainTextEdit;

namespace melder {

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    enum Id : int { kOk = 1, kCancel = 2, kPatterns = 1029, kSender = 1030, kSubject = 1031, kCaseSensitive = 1032 };
    enum Shown : int { kShownSender = 1, kShownSubject = 2 };

    FilterDialog(SettingsEnv& env, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;
    int shown() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Text {
        std::string bytes;  // as in the file
        LineEnd lineEnd = LineEnd::CrLf;
    };
    void Show(int which);
    void SaveShown();
    void EnforceLimit();
    void Write(const Text& text, const std::string& path, int openFailedText, int writeFailedText);
    Text& TextOf(int which) { return which == kShownSender ? sender_ : subject_; }

    SettingsEnv& env_;
    QPlainTextEdit* edit_;
    Text sender_;
    Text subject_;
    int shown_ = kShownSender;
    bool limiting_ = false;
};

}  // namespace melder
