/*
 * Tests of the login dialog, run against the scripted POP3 server and a scripted presenter that
 * answers message boxes. The dialog takes the stored user name and remember choice from the INI
 * and enables OK only while both fields hold text. On OK it tries the login itself; after a
 * refusal it asks retry or cancel through the presenter. The keep option then decides whether the
 * working pair goes to the INI, to memory only, or nowhere. LoginPrompt connects the dialog to
 * Pop3Authenticate, where cancelling leaves "nopass".
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../pop3_integration/pop3_fixture.h"
#include "platform/dialog_template.h"
#include "pop3/net.h"
#include "pop3/pop3_login.h"
#include "state/scramble.h"
#include "support/scripted_presenter.h"
#include "support/script_server.h"
#include "ui/login_dialog.h"

// The icons live in the resource library; the program loads them at start-up.
static void InitIcons() { Q_INIT_RESOURCE(icons); }

namespace melder {
namespace {

using test::Pop3Env;
using test::ScriptedPresenter;
using test::ScopedPresenter;
using test::ScriptServer;
using Lines = std::vector<std::string>;

// The QApplication comes from support/qt_offscreen_env.cpp; neither of
// these needs it.
class LoginEnvironment : public ::testing::Environment {
public:
    // Registers the icons and starts the socket layer once for the whole test program; NetShutdown
    // runs after the last test.
    void SetUp() override {
        InitIcons();
        NetStartup();
    }
    void TearDown() override { NetShutdown(); }
};
// Assigning to a global constant adds the environment before main runs the tests.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LoginEnvironment);

// A session that refuses the password "falsch" and accepts "geheim".
const char* kScript =
    "conn *\nsend +OK ready\\r\\n\nrecv\nsend +OK\\r\\n\nrecv\n"
    "send +OK\\r\\n\nhold\n";
// The first connection refuses the password and answers quit. The second accepts and then stays
// silent, so that connection remains open.
const char* kWrongThenRight =
    "conn\nsend +OK ready\\r\\n\nrecv\nsend +OK\\r\\n\nrecv\nsend -ERR invalid password\\r\\n\nrecv\n"
    "send +OK bye\\r\\n\n"
    "conn\nsend +OK ready\\r\\n\nrecv\nsend +OK\\r\\n\nrecv\nsend +OK\\r\\n\nhold\n";

class LoginDialogTest : public ::testing::Test {
protected:
    // Each test starts with no stored user name or password, so the dialog opens with empty
    // fields.
    void SetUp() override {
        env.settings.account.User.clear();
        env.settings.account.Pass.clear();
    }
    void TearDown() override {
        // A successful dialog leaves its connection in the context for the caller, so the fixture
        // closes it.
        if (env.ctx.connection) NetClose(env.ctx.connection);
        env.ctx.connection = nullptr;
    }
    bool Start(const char* script) {
        if (!server.Start(script)) return false;
        env.settings.account.Port = server.port();
        return true;
    }
    // Runs the dialog; act is called from its event loop.
    int RunDialog(LoginDialog& dialog, std::function<void(LoginDialog&)> act) {
        // A zero-delay timer runs act only once Run has started the dialog's event loop, so the
        // clicks reach a dialog that is already showing.
        QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
        return dialog.Run();
    }
    static QLineEdit* Edit(LoginDialog& d, int id) { return ControlAs<QLineEdit>(&d, id); }
    static QRadioButton* Radio(LoginDialog& d, int id) { return ControlAs<QRadioButton>(&d, id); }
    static QPushButton* Button(LoginDialog& d, int id) { return ControlAs<QPushButton>(&d, id); }

    Pop3Env env;
    ScriptServer server;
    ScriptedPresenter presenter;
    ScopedPresenter scoped{&presenter};
};

TEST_F(LoginDialogTest, OpensWithStoredNameAndRememberChoice) {
    struct Case {
        const char* remember;
        const char* user;
        int checked;      // radio button checked on opening, 0 = none
        int focused;
    };
    // Remember "0" checks Ask and, with a stored user, focuses the password field. "1" checks
    // Lifetime, and "2" checks no radio button.
    const Case cases[] = {
        {"0", "hans", kCtlKeepAsk, kCtlLoginPass},
        {"1", "", kCtlKeepLifetime, kCtlLoginUser},
        {"2", "", 0, kCtlLoginUser},
    };
    for (const Case& c : cases) {
        env.ini.WriteString(kSectionAccount, "PassRemember", c.remember);
        env.settings.account.User = c.user;
        LoginDialog dialog(env.ctx);
        EXPECT_EQ(Edit(dialog, kCtlLoginUser)->text().toStdString(), c.user);
        EXPECT_EQ(Edit(dialog, kCtlLoginUser)->maxLength(), 100);
        EXPECT_EQ(Edit(dialog, kCtlLoginPass)->maxLength(), 100);
        EXPECT_EQ(Edit(dialog, kCtlLoginPass)->echoMode(), QLineEdit::Password);
        for (int id : {kCtlKeepAsk, kCtlKeepLifetime, kCtlKeepStore}) {
            EXPECT_EQ(Radio(dialog, id)->isChecked(), id == c.checked) << c.remember << " " << id;
        }
        EXPECT_EQ(dialog.focusWidget(), Control(&dialog, c.focused)) << c.remember;
        // OK starts disabled in every case because the password field is empty.
        EXPECT_FALSE(Button(dialog, kCtlLoginOk)->isEnabled());
    }
}

TEST_F(LoginDialogTest, OkNeedsBothFields) {
    LoginDialog dialog(env.ctx);
    QPushButton* ok = Button(dialog, kCtlLoginOk);
    struct Step {
        const char* user;
        const char* pass;
        bool enabled;
    };
    // OK follows each edit and is enabled only while both fields are non-empty.
    const Step steps[] = {{"hans", "", false}, {"hans", "x", true}, {"", "x", false}, {"a", "b", true}};
    for (const Step& s : steps) {
        Edit(dialog, kCtlLoginUser)->setText(s.user);
        Edit(dialog, kCtlLoginPass)->setText(s.pass);
        EXPECT_EQ(ok->isEnabled(), s.enabled) << s.user << "/" << s.pass;
    }
}

TEST_F(LoginDialogTest, WrongPasswordAsksRetryAndStoresTheRightOne) {
    ASSERT_TRUE(Start(kWrongThenRight));
    // Answering Retry keeps the dialog open after the first refusal, for the second attempt.
    presenter.Answer(kIdRetry);
    LoginDialog dialog(env.ctx);
    bool retriedState = false;
    int result = RunDialog(dialog, [&](LoginDialog& d) {
        Edit(d, kCtlLoginUser)->setText("hans");
        Edit(d, kCtlLoginPass)->setText("falsch");
        Radio(d, kCtlKeepStore)->setChecked(true);
        Button(d, kCtlLoginOk)->click();
        // Retry: everything usable again, the user name selected.
        retriedState = Edit(d, kCtlLoginUser)->isEnabled() && Radio(d, kCtlKeepAsk)->isEnabled() &&
                       Button(d, kCtlLoginCancel)->isEnabled() && Edit(d, kCtlLoginUser)->selectedText() == "hans";
        Edit(d, kCtlLoginPass)->setText("geheim");
        Button(d, kCtlLoginOk)->click();
    });
    // 1 means that the second attempt logged in.
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(retriedState);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].flags, kMbRetryCancel | kMbIconQuestion);
    EXPECT_EQ(presenter.shown[0].text,
              "Der Anmeldevorgang ist fehlgeschlagen. Der Mailserver meldete:\nFehler: das Kennwort ist falsch");
    // The connection stays open for the caller.
    EXPECT_NE(env.ctx.connection, nullptr);
    // The refused connection received quit; the accepted one got no quit because it stays open.
    EXPECT_EQ(server.LinesOf(1), (Lines{"user hans", "pass falsch", "quit"}));
    EXPECT_EQ(server.LinesOf(2), (Lines{"user hans", "pass geheim"}));
    EXPECT_EQ(env.settings.account.User, "hans");
    EXPECT_EQ(env.settings.account.Pass, "geheim");
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "User", ""), "hans");
    std::string stored = env.ini.ReadString(kSectionAccount, "Pass", "");
    EXPECT_NE(stored, "geheim");
    EXPECT_EQ(ScramblePassword(stored, env.settings.account.ScrambleKey, 0), "geheim");
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassRemember", ""), "0");
}

TEST_F(LoginDialogTest, LifetimeChoiceKeepsThePairInMemoryOnly) {
    ASSERT_TRUE(Start(kScript));
    LoginDialog dialog(env.ctx);
    // The Lifetime choice keeps the pair in state and writes only PassRemember 1.
    int result = RunDialog(dialog, [](LoginDialog& d) {
        Edit(d, kCtlLoginUser)->setText("anna");
        Edit(d, kCtlLoginPass)->setText("pw");
        Radio(d, kCtlKeepLifetime)->setChecked(true);
        Button(d, kCtlLoginOk)->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(env.state.lifetimeUser, "anna");
    EXPECT_EQ(env.state.lifetimePass, "pw");
    EXPECT_EQ(env.ini.ReadString(kSectionAccount, "PassRemember", ""), "1");
    EXPECT_FALSE(env.ini.Find(kSectionAccount, "Pass").has_value());
    // The settings password stays empty; the pair exists only in state.
    EXPECT_EQ(env.settings.account.Pass, "");
}

TEST_F(LoginDialogTest, CancelGivesNopass) {
    ASSERT_TRUE(Start(kWrongThenRight));
    LoginPrompt prompt;
    env.ctx.prompt = &prompt;

    // Abbrechen straight away.
    QTimer::singleShot(0, [] {
        // The test holds no pointer to the dialog opened by the prompt inside Pop3Authenticate, so
        // it looks among the top-level widgets for the visible one.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<LoginDialog*>(w); d && d->isVisible()) {
                Button(*d, kCtlLoginCancel)->click();
            }
        }
    });
    EXPECT_EQ(Pop3Authenticate(env.ctx), 0);
    EXPECT_EQ(env.state.statusText, "nopass");
    // Cancelling before OK means no login was tried, so the server saw no connection.
    EXPECT_EQ(server.Connections(), 0);

    // A failed login answered with Cancel closes the dialog as well.
    presenter.Answer(kIdCancel);
    // This time the dialog logs in with a wrong password and the presenter answers Cancel.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<LoginDialog*>(w); d && d->isVisible()) {
                Edit(*d, kCtlLoginUser)->setText("hans");
                Edit(*d, kCtlLoginPass)->setText("falsch");
                Button(*d, kCtlLoginOk)->click();
            }
        }
    });
    EXPECT_EQ(Pop3Authenticate(env.ctx), 0);
    EXPECT_EQ(env.state.statusText, "nopass");
    // Only the one failure question was shown, and Cancel closed the dialog.
    EXPECT_EQ(presenter.shown.size(), 1u);
    // After Cancel the connection of the refused login is closed, not kept for the caller.
    EXPECT_EQ(env.ctx.connection, nullptr);
    EXPECT_EQ(NetSessions(), nullptr);
}

}  // namespace
}  // namespace melder
