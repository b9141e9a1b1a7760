#pragma once
// The about dialog (template 111): logo, program name and version, a short
// notice, and two link pictures: a new e-mail to the support address with
// the version as subject, and the home page, both opened by the desktop.
#include <QDialog>
#include <QUrl>
#include <string>

#include "settings/settings_env.h"

namespace melder {

// "mailto:" the support address with the subject set to versionText
// (Windows-1252), every part percent-encoded as UTF-8.
QUrl SupportMailUrl(const std::string& versionText);
QUrl HomePageUrl();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    enum Id : int { kOk = 1, kMailLink = 1125, kHomeLink = 1126 };

    explicit AboutDialog(SettingsEnv& env, QWidget* parent = nullptr);
    ~AboutDialog() override;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    SettingsEnv& env_;
};

}  // namespace melder
