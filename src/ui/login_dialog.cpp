/*
 * Builds the modal login dialog from a static template and fills it with the account's known user
 * name and password. It checks what the user enters by running a POP3 login while the dialog stays
 * open. UpdateOk keeps OK enabled only while both fields hold text. OnOk disables every control
 * and sets busy_ so reject ignores close requests, then calls Pop3Login. On success it passes the
 * credentials and the chosen keep mode to KeepCredentials and ends with 1; on failure it offers
 * Retry or Cancel, re-enabling the controls or ending with 0.
 */
#include "ui/login_dialog.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/messages/messages.h"
#include "platform/dialog_template.h"
#include "platform/help.h"
#include "platform/text_qt.h"
#include "pop3/pop3_login.h"

namespace melder {

namespace {

// Upper bound for both edit fields, applied as maxLength here and again when OnOk reads the texts.
constexpr int kFieldMax = 100;
// Message id passed to ShowMessage after a failed login, with the status text as its argument.
constexpr int kStringLoginFailed = 76;

// Built once on first call as a function-local static and shared by every dialog made afterwards.
const DialogTemplate& LoginTemplate() {
    static const DialogTemplate t = {
        kLoginDialogId,
        "Anmeldung am Mail-Server",
        230, 130, false, true,
        {
            {-1, ControlKind::Static, "&Benutzername:", 7, 9, 60, 8},
            {kCtlLoginUser, ControlKind::Edit, "", 70, 7, 153, 12, kStyleNone, 159},
            {-1, ControlKind::Static, "&Kennwort:", 7, 26, 60, 8},
            {kCtlLoginPass, ControlKind::Edit, "", 70, 24, 153, 12, kPassword, 160},
            {-1, ControlKind::GroupBox, "Zugangsdaten", 7, 42, 216, 58},
            {kCtlKeepAsk, ControlKind::RadioButton, "Zugangsdaten immer wieder neu &anfordern", 13, 54, 205, 10,
             kGroupStart, 161},
            {kCtlKeepLifetime, ControlKind::RadioButton,
             "&Zugangsdaten bis zum Programmende von Melder beibehalten", 13, 68, 205, 10, kStyleNone, 162},
            {kCtlKeepStore, ControlKind::RadioButton, "Zugangsdaten dauerhaft &speichern", 13, 82, 205, 10,
             kStyleNone, 163},
            {kCtlLoginOk, ControlKind::DefaultButton, "OK", 119, 108, 50, 14, kStyleNone, 164},
            {kCtlLoginCancel, ControlKind::Button, "Abbrechen", 173, 108, 50, 14, kStyleNone, 164},
        },
    };
    return t;
}

}  // namespace

// Controls are looked up by id after BuildDialog has created them, so the ids in the header's enum
// must match the template entries.
LoginDialog::LoginDialog(Pop3Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    BuildDialog(this, LoginTemplate(), ctx.instance.instanceName);
    setWindowIcon(QIcon(QStringLiteral(":/icons/106.svg")));
    InstallContextHelp(this, 157);

    user_ = ControlAs<QLineEdit>(this, kCtlLoginUser);
    pass_ = ControlAs<QLineEdit>(this, kCtlLoginPass);
    keepAsk_ = ControlAs<QRadioButton>(this, kCtlKeepAsk);
    keepLifetime_ = ControlAs<QRadioButton>(this, kCtlKeepLifetime);
    keepStore_ = ControlAs<QRadioButton>(this, kCtlKeepStore);
    ok_ = ControlAs<QPushButton>(this, kCtlLoginOk);
    cancel_ = ControlAs<QPushButton>(this, kCtlLoginCancel);

    user_->setMaxLength(kFieldMax);
    pass_->setMaxLength(kFieldMax);
    const AccountSettings& a = ctx.settings.account;
    // PassRemember chooses the preselected keep option: 0 checks the "ask again" button and 1
    // checks the "until program end" button.
    const long remember = ctx.ini.ReadInt(kSectionAccount, "PassRemember", 0);
    if (!a.User.empty()) user_->setText(ToQt(a.User));
    if (!a.Pass.empty()) pass_->setText(ToQt(a.Pass));
    (a.User.empty() ? user_ : pass_)->setFocus();
    if (remember == 0) keepAsk_->setChecked(true);
    if (remember == 1) keepLifetime_->setChecked(true);
    // OK starts disabled; the textChanged connections are made after the fields were filled, so
    // the OK rule is first applied on the next edit of either field.
    ok_->setEnabled(false);
    ok_->setDefault(true);

    connect(user_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(pass_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// Only done(1), which OnOk issues after a successful login, yields 1; every other exec result,
// including reject's done(0), maps to 0.
int LoginDialog::Run() {
    show();
    raise();
    activateWindow();
    return exec() == 1 ? 1 : 0;
}

void LoginDialog::reject() {
    // The login runs nested inside OK; closing the dialog under it would
    // pull the dialog away from the running check.
    if (busy_) return;
    done(0);
}

// Both fields must be non-empty; a user name with an empty password keeps OK disabled.
void LoginDialog::UpdateOk() {
    ok_->setEnabled(!user_->text().isEmpty() && !pass_->text().isEmpty());
}

// Freezes the dialog during the nested login; Cancel is in the list so the user cannot end the
// dialog while Pop3Login runs.
void LoginDialog::SetControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{user_, pass_, keepAsk_, keepLifetime_, keepStore_, ok_, cancel_}) {
        w->setEnabled(enabled);
    }
}

void LoginDialog::OnOk() {
    // Repeats UpdateOk's rule because Enter on the default button can reach here too, and busy_
    // blocks a second click while a login is running.
    if (busy_ || user_->text().isEmpty() || pass_->text().isEmpty()) return;
    // Texts are cut to kFieldMax characters before conversion, matching the fields' maxLength.
    const std::string user = FromQt(user_->text().left(kFieldMax));
    const std::string pass = FromQt(pass_->text().left(kFieldMax));
    SetControlsEnabled(false);
    // busy_ brackets the blocking login so that reject() ignores close requests handled while
    // Pop3Login runs.
    busy_ = true;
    const int result = Pop3Login(ctx_, user, pass);
    busy_ = false;
    if (result == 1) {
        // Ask is the fallback when neither other button is checked; Store is tested before
        // Lifetime.
        CredentialKeep keep = CredentialKeep::Ask;
        if (keepStore_->isChecked()) keep = CredentialKeep::Store;
        else if (keepLifetime_->isChecked()) keep = CredentialKeep::Lifetime;
        KeepCredentials(ctx_, user, pass, keep);
        done(1);
        return;
    }
    const int answer = ShowMessage(this, kMbRetryCancel | kMbIconQuestion, kStringLoginFailed,
                                   ctx_.state.statusText.c_str());
    // Retry re-enables the controls, reapplies the OK rule and selects the user name for retyping;
    // any other answer ends the dialog with 0.
    if (answer == kIdRetry) {
        SetControlsEnabled(true);
        UpdateOk();
        user_->setFocus();
        user_->selectAll();
        return;
    }
    done(0);
}

// A fresh dialog per request, so each prompt reads the account settings and PassRemember again.
int LoginPrompt::PromptCredentials(Pop3Context& ctx) {
    LoginDialog dialog(ctx);
    return dialog.Run();
}

}  // namespace melder
