/*
 * Builds fresh settings, state, instance paths and an IniFile for each test, and wires the
 * SettingsEnv hooks to lambdas that record each call in public members for later checks. Static
 * helpers find a dialog's controls by id and drive them as a user would, through clicks, key
 * presses and focus moves. The dialog under test reaches settings, state and the file through env.
 */
#pragma once
// Settings, state and a configuration file in a temporary directory, with
// hooks that record what the dialogs ask of the rest of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <optional>
#include <vector>

#include "platform/dialog_template.h"
#include "settings/settings_env.h"
#include "support/temp_dir.h"
#include "support/scripted_presenter.h"
#include "settings_dialogs/url_catcher.h"

namespace melder::test {

class SettingsFixture : public ::testing::Test {
protected:
    // Members are built in declaration order, not in the order listed here: dir comes before ini,
    // so dir.File works, and env comes last, after every object it refers to.
    SettingsFixture()
        : ini(dir.File("melder.ini")), presenter_scope(&presenter),
          env(settings, state, instance, ini) {
        instance.configPath = dir.File("melder.ini");
        instance.configDir = dir.path();
        instance.senderFilterPath = dir.File("melder.abs");
        instance.subjectFilterPath = dir.File("melder.thm");
        settings.account.Host = "pop.example.org";
        // The lambdas capture this and touch the counters declared after env only when a dialog
        // calls them, after construction is complete.
        env.countDialEntries = [this] { return dialEntries; };
        env.playSound = [this](const std::string& path) { played.push_back(path); };
        env.showNoMailState = [this] { noMailStates.push_back(settings.action.ShowIcon); };
        env.postCommand = [this](int command, int origin) { posted.push_back({command, origin}); };
        env.closeNotificationWindow = [this] { ++notificationClosed; };
        env.bringToForeground = [](QWidget*) {};
        env.beep = [this] { ++beeps; };
        env.chooseFile = [this](const FileChooserRequest& r) {
            chooserRequests.push_back(r);
            // Returns whatever the test put in chooserAnswer beforehand, empty unless set.
            return chooserAnswer;
        };
    }

    static QLineEdit* Edit(QWidget* d, int id) { return ControlAs<QLineEdit>(d, id); }
    static QCheckBox* Box(QWidget* d, int id) { return ControlAs<QCheckBox>(d, id); }
    static QPushButton* Button(QWidget* d, int id) { return ControlAs<QPushButton>(d, id); }
    static QComboBox* Combo(QWidget* d, int id) { return ControlAs<QComboBox>(d, id); }
    static bool Enabled(QWidget* d, int id) {
        QWidget* w = Control(d, id);
        // EXPECT rather than ASSERT, so a missing control is reported, false is returned and the
        // test goes on.
        EXPECT_NE(w, nullptr) << "control " << id;
        return w && w->isEnabled();
    }
    // A click as the user makes it: toggles and notifies.
    static void Click(QWidget* d, int id) {
        auto* b = ControlAs<QAbstractButton>(d, id);
        // On failure this returns from Click only, not from the calling test.
        ASSERT_NE(b, nullptr) << "control " << id;
        b->click();
    }
    static void SetChecked(QWidget* d, int id, bool on) {
        // Clicks only when the state differs, so the dialog gets the same toggle notification a
        // user would cause.
        if (Box(d, id)->isChecked() != on) Click(d, id);
    }
    // Types into a field (replacing its text) and leaves it for another.
    static void TypeAndLeave(QWidget* d, int id, const QString& text, int next) {
        QLineEdit* e = Edit(d, id);
        e->setFocus();
        // Selecting everything makes the keys replace the old text; for empty text, Delete clears
        // the selection, since no key would be typed.
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        Control(d, next)->setFocus();
    }
    std::string IniValue(const char* section, const char* key) const {
        return ini.Find(section, key).value_or("<missing>");
    }

    melder::test::TempDir dir;
    Settings settings;
    AppState state;
    InstanceInfo instance;
    IniFile ini;
    ScriptedPresenter presenter;
    ScopedPresenter presenter_scope;
    SettingsEnv env;

    int dialEntries = 0;
    std::vector<std::string> played;
    std::vector<int> noMailStates;  // `ShowIcon` at each call
    std::vector<std::pair<int, int>> posted;
    int notificationClosed = 0;
    int beeps = 0;
    std::vector<FileChooserRequest> chooserRequests;
    std::optional<QString> chooserAnswer;
};

// Shows w and waits until it has the focus, so that focus changes count.
inline bool ShowActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    // Waits up to 20000 ms; false means the window never became active.
    return QTest::qWaitForWindowActive(w, 20000);
}

}  // namespace melder::test
