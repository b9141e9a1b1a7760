#pragma once
// The properties dialog (template 101): account, mail program, polling
// interval and the actions on new mail. Works on a copy in its controls;
// "OK" and "Beenden" store it and bring the running program into line.
#include <QDialog>
#include <QIcon>
#include <map>

#include "settings/settings_env.h"

class QAbstractButton;

namespace melder {

class UpDown;

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids of template 101.
    enum Id : int {
        kOk = 1, kCancel = 2, kExit = 3, kDialup = 4,
        kHost = 1000, kShowDialog = 1001, kPlaySound = 1002, kUser = 1003, kPass = 1004,
        kMail = 1005, kBrowseMail = 1006, kBrowseSound = 1007, kSound = 1008, kTestSound = 1009,
        kPort = 1010, kPoll = 1011, kDialogTimeout = 1012, kShowIcon = 1013, kStartMail = 1014,
        kMailPreview = 1015, kReadHeader = 1021, kTimeoutLabel = 1022, kTimeoutLabel2 = 1023,
        kShowHeader = 1025, kSavePosition = 1026, kFilter = 1027, kFiltering = 1033,
        kCheckOnStartup = 1034, kPollUpDown = 1035, kTimeoutUpDown = 1036, kPreviewUpDown = 1037,
        kMailMute = 1082, kPassSecurity = 1084, kPreviewLabel = 1086, kPreviewLabel2 = 1087,
        kScrollLock = 1091, kShortcuts = 1103,
    };
    // Icon resources of the browse and play buttons.
    enum Icon : int { kBrowseOn = 119, kBrowseOff = 120, kPlayOn = 121, kPlayOff = 122 };

    explicit PropertiesDialog(SettingsEnv& env, QWidget* parent = nullptr);
    ~PropertiesDialog() override;

    // The icon resource a button shows now (0 = none).
    static int ShownIcon(const QAbstractButton* button);

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void ApplyEnablingRules();
    void ApplyCommandRules();
    void CheckField(int id);
    void CheckAllFields();
    void Clicked(int id);
    void Ok();
    void Exit();
    void ClampHangupDelay(uint16_t poll);
    void Store();
    void Browse(int fieldId, int titleId, const char* extension, const char* startFolder);
    void TestSound();
    void OpenDialup();
    void OpenShortcuts();
    void OpenFilter();
    void Finish(int result);

    QString Text(int id) const;
    std::string Text1252(int id) const;
    void SetText(int id, const QString& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    void Enable(int id, bool on);
    void SetIcon(int buttonId, int iconId);

    SettingsEnv& env_;
    std::map<int, QIcon> icons_;
    int readHeaderAtOpen_ = 0;
    uint16_t pollAtOpen_ = 0;
};

}  // namespace melder
