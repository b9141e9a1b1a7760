/*
 * Shows each settings dialog on the private X desktop with a fixture of filled-in settings, saves
 * a screenshot and checks the dialog's geometry. LayoutFaults gathers the dialog's visible direct
 * children. It reports any that leave the dialog, that are narrower or lower than Needed says
 * their text requires, or that overlap another control; the only overlap allowed is a group box
 * wholly holding a non-group control. Check runs this once the window is exposed and turns each
 * fault into its own failure. Each test skips itself when no desktop could be started.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>
#include <sstream>

#include "gui_settings/x_env.h"
#include "platform/dialog_template.h"
#include "settings/about_dialog.h"
#include "settings/filter_dialog.h"
#include "settings/properties_dialog.h"
#include "settings/shortcuts_dialog.h"
#include "state/ini_file.h"
#include "support/temp_dir.h"

namespace melder::test {
namespace {

// Drops the mnemonic ampersands and keeps a doubled one as one literal "&": "&Save && Quit"
// becomes "Save & Quit". The \x01 marker holds the doubled pairs aside during the removal, so a
// text already holding that character would come out with an extra "&".
QString VisibleText(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Labels a fault with the class name and ControlId, plus the quoted text for labels, buttons and
// group boxes.
std::string Name(const QWidget* w) {
    std::ostringstream out;
    out << w->metaObject()->className() << ' ' << ControlId(w);
    if (auto* l = qobject_cast<const QLabel*>(w)) out << " \"" << l->text().toStdString() << '"';
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) out << " \"" << b->text().toStdString() << '"';
    if (auto* g = qobject_cast<const QGroupBox*>(w)) out << " \"" << g->title().toStdString() << '"';
    return out.str();
}

// The width and height a control needs to show all of its text.
QSize Needed(const QWidget* w) {
    // Measures with the widget's own font, so the need follows any font the dialog sets.
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty()) return {};
        const QString text = VisibleText(l->text());
        if (l->wordWrap()) {
            // A wrapped label is laid out in its current width inside a 10000 px tall box. Only
            // the height is demanded; width 0 can never fail.
            const QRect r = fm.boundingRect(QRect(0, 0, w->width(), 10000), Qt::TextWordWrap, text);
            return {0, r.height()};
        }
        return {fm.horizontalAdvance(text), fm.height()};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return {w->sizeHint().width(), 0};
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return {};
        // The text's advance plus 8 pixels of margin. An empty button needs nothing.
        return {fm.horizontalAdvance(VisibleText(b->text())) + 8, fm.height()};
    }
    // The title plus 16 pixels; a group box's height is not checked.
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return {fm.horizontalAdvance(VisibleText(g->title())) + 16, 0};
    if (auto* c = qobject_cast<const QComboBox*>(w)) return {c->minimumSizeHint().width(), c->minimumSizeHint().height()};
    // A line edit is checked only for height, since its text can scroll sideways.
    if (qobject_cast<const QLineEdit*>(w)) return {0, w->minimumSizeHint().height()};
    // Any other widget type imposes no size.
    return {};
}

// Every control shows its whole text, stays inside the dialog, and touches
// no other control except the group frame around it.
std::vector<std::string> LayoutFaults(const QWidget* dialog) {
    std::vector<std::string> faults;
    std::vector<const QWidget*> controls;
    // Only direct children are examined, and isVisibleTo skips controls hidden in the dialog even
    // before it is shown.
    for (const QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(dialog)) controls.push_back(w);
    // rect() is in the dialog's own coordinates, the same ones its children's geometry() uses.
    const QRect inside = dialog->rect();
    for (const QWidget* w : controls) {
        const QRect r = w->geometry();
        if (!inside.contains(r)) faults.push_back(Name(w) + " leaves the dialog");
        const QSize need = Needed(w);
        if (need.width() > r.width())
            faults.push_back(Name(w) + " is clipped: needs width " + std::to_string(need.width()) + ", has " +
                             std::to_string(r.width()));
        if (need.height() > r.height())
            faults.push_back(Name(w) + " is clipped: needs height " + std::to_string(need.height()) + ", has " +
                             std::to_string(r.height()));
    }
    // Each unordered pair is tested once: 10 controls give 45 pairs.
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (!a->geometry().intersects(b->geometry())) continue;
            const bool aGroup = qobject_cast<const QGroupBox*>(a) != nullptr;
            const bool bGroup = qobject_cast<const QGroupBox*>(b) != nullptr;
            // A group box may overlap a non-group control only if it holds all of it. Two
            // overlapping group boxes, or a control half out of a frame, are faults.
            if (aGroup && !bGroup && a->geometry().contains(b->geometry())) continue;
            if (bGroup && !aGroup && b->geometry().contains(a->geometry())) continue;
            faults.push_back(Name(a) + " overlaps " + Name(b));
        }
    }
    return faults;
}

class DialogLayout : public ::testing::Test {
protected:
    // ini is built from dir, and env from settings, state, instance and ini, so these members must
    // stay declared in that order before env.
    DialogLayout() : ini(dir.File("melder.ini")), env(settings, state, instance, ini) {
        instance.senderFilterPath = dir.File("melder.abs");
        instance.subjectFilterPath = dir.File("melder.thm");
        // A host, a mailer path and a sound path, with the action flags set, so the dialogs lay
        // out text of realistic length.
        settings.account.Host = "pop.example.org";
        settings.account.Mail = "/usr/bin/thunderbird";
        settings.action.Sound = "/usr/share/sounds/alsa/Front_Center.wav";
        settings.action.ShowDialog = 1;
        settings.action.DialogReadHeader = 1;
        settings.action.Filtering = 1;
        // Stubs: one dial entry is reported, and raising a window does nothing.
        env.countDialEntries = [] { return 1; };
        env.bringToForeground = [](QWidget*) {};
    }

    // Shows the dialog, photographs the screen into artifacts/<name>.png
    // and reports every layout fault.
    void Check(QDialog* d, const std::string& name) {
        d->show();
        // Waits up to 20 s for the window to be mapped, then gives the event loop 200 ms more
        // before geometry is read.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d, 20000));
        QTest::qWait(200);
        const std::string shot = Desktop()->Screenshot(name);
        EXPECT_FALSE(shot.empty()) << "no screenshot of " << name;
        // Non-fatal failures, so one run lists every fault of the dialog.
        for (const std::string& fault : LayoutFaults(d)) ADD_FAILURE() << name << ": " << fault;
    }

    TempDir dir;
    Settings settings;
    AppState state;
    InstanceInfo instance;
    IniFile ini;
    SettingsEnv env;
};

TEST_F(DialogLayout, PropertiesDialog) {
    REQUIRE_X_DESKTOP();
    PropertiesDialog d(env);
    Check(&d, "settings_properties");
}

TEST_F(DialogLayout, PropertiesDialogOfANamedInstanceOnFirstStart) {
    REQUIRE_X_DESKTOP();
    instance.instanceName = "Privat";
    state.statusText = "Init";
    settings.account.Host.clear();
    // A null countDialEntries hands the dialog no dial-entry callback, as on a first start.
    env.countDialEntries = nullptr;
    PropertiesDialog d(env);
    Check(&d, "settings_properties_first_start");
}

TEST_F(DialogLayout, ShortcutsDialog) {
    REQUIRE_X_DESKTOP();
    settings.shortcuts.CheckMail = 0x20;  // the longest key name
    ShortcutsDialog d(env, 0);
    Check(&d, "settings_shortcuts");
}

TEST_F(DialogLayout, FilterDialog) {
    REQUIRE_X_DESKTOP();
    FilterDialog d(env);
    Check(&d, "settings_filter");
}

TEST_F(DialogLayout, AboutDialog) {
    REQUIRE_X_DESKTOP();
    AboutDialog d(env);
    Check(&d, "settings_about");
}

}  // namespace
}  // namespace melder::test
