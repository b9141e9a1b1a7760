#pragma once
// The login dialog (135): asks for user name and password when none are
// known, logs in with them to check them, and keeps them as the user
// chooses: asked again next time, kept until the program ends, or stored
// (scrambled) in the configuration.
#include <QDialog>

#include "pop3/pop3_context.h"

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace melder {

enum LoginControl : int {
    kLoginDialogId = 135,
    kCtlLoginUser = 1113,
    kCtlLoginPass = 1114,
    kCtlKeepStore = 1115,
    kCtlKeepAsk = 1116,
    kCtlKeepLifetime = 1117,
    kCtlLoginOk = 1,
    kCtlLoginCancel = 2,
};

class LoginDialog : public QDialog {
public:
    explicit LoginDialog(Pop3Context& ctx, QWidget* parent = nullptr);

    // Ends with 1 when the login succeeded (the connection is then open in
    // ctx.connection), else 0.
    int Run();

    void reject() override;

private:
    void UpdateOk();
    void OnOk();
    void SetControlsEnabled(bool enabled);

    Pop3Context& ctx_;
    QLineEdit* user_ = nullptr;
    QLineEdit* pass_ = nullptr;
    QRadioButton* keepAsk_ = nullptr;
    QRadioButton* keepLifetime_ = nullptr;
    QRadioButton* keepStore_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool busy_ = false;
};

// The credential prompt the POP3 client calls.
class LoginPrompt : public CredentialPrompt {
public:
    int PromptCredentials(Pop3Context& ctx) override;
};

}  // namespace melder
