/*
 * Checks that the help file is found, and that help URLs point into it with a ctx<id> fragment, or
 * with none for the contents. It checks that every context id used by the dialogs, their controls
 * and the other windows has an anchor in the file. It also checks that a What's This request on a
 * dialog control opens that control's help.
 */
#include <QFile>
#include <QRegularExpression>
#include <set>

#include "platform/help.h"
#include "settings/shortcuts_dialog.h"
#include "settings/templates.h"
#include "settings_dialogs/settings_fixture.h"

namespace melder::test {
namespace {

// Collects every number N from id="ctxN" attributes in the help HTML; a file that cannot be opened
// gives a failed expectation and no ids.
std::set<int> AnchorsOfTheHelpFile() {
    QFile file(HelpFilePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << HelpFilePath().toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    std::set<int> ids;
    static const QRegularExpression anchor(QStringLiteral("id=\"ctx(\\d+)\""));
    for (auto it = anchor.globalMatch(html); it.hasNext();) ids.insert(it.next().captured(1).toInt());
    return ids;
}

TEST(Help, TheHelpFileIsFoundAndOpenedAtTheContextAnchor) {
    ASSERT_FALSE(HelpFilePath().isEmpty());
    // Id 0 stands for the contents, so the URL has no fragment.
    EXPECT_TRUE(HelpUrl(0).fragment().isEmpty());
    EXPECT_EQ(HelpUrl(81).fragment(), "ctx81");
    EXPECT_EQ(HelpUrl(81).toLocalFile(), HelpFilePath());
    UrlCatcher catcher({"file"});
    EXPECT_TRUE(ShowHelp(126));
    EXPECT_TRUE(ShowHelpContents());
    ASSERT_EQ(catcher.opened.size(), 2u);
    EXPECT_EQ(catcher.opened[0].fragment(), "ctx126");
    EXPECT_TRUE(catcher.opened[1].fragment().isEmpty());
}

TEST(Help, EveryContextIdTheWindowsPassHasAnAnchor) {
    const std::set<int> anchors = AnchorsOfTheHelpFile();
    std::set<int> wanted{kPropertiesHelpId, kFilterHelpId, kShortcutsHelpId, kAboutHelpId};
    // Controls with a help id of 0 have no help of their own and are skipped.
    for (const DialogTemplate* t : {&PropertiesTemplate(), &FilterTemplate(), &ShortcutsTemplate(), &AboutTemplate()})
        for (const ControlTemplate& c : t->controls)
            if (c.helpId) wanted.insert(c.helpId);
    // The tray menu, the login prompt, the notification, preview and
    // deletion windows, and the dial-up dialog.
    for (int id : {60, 63, 64, 65, 66, 67, 68, 69, 71, 157, 159, 160, 161, 162, 163, 164, 86, 133, 135, 136,
                   137, 138, 139, 140, 141, 147, 149, 150, 151, 152, 153, 154, 4, 105})
        wanted.insert(id);
    for (int id = 107; id <= 123; ++id) wanted.insert(id);
    for (int id : wanted) EXPECT_TRUE(anchors.count(id)) << "no anchor for context id " << id;
}

class HelpInDialogs : public SettingsFixture {};

TEST_F(HelpInDialogs, WhatsThisOnAControlOpensItsHelp) {
    ShortcutsDialog d(env, 1);
    UrlCatcher catcher({"file"});
    const struct {
        int id;
        const char* anchor;
    } cases[] = {{1105, "ctx129"}, {1110, "ctx128"}, {1, "ctx126"}};
    for (const auto& c : cases) {
        QWidget* control = Control(&d, c.id);
        const QPoint inside = control->geometry().center();
        // The event carries the control's centre in the control's own coordinates, mapped from its
        // geometry in the parent.
        QHelpEvent help(QEvent::WhatsThis, control->mapFromParent(inside), control->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(control, &help);
        ASSERT_FALSE(catcher.opened.empty()) << c.id;
        EXPECT_EQ(catcher.opened.back().fragment(), c.anchor) << c.id;
    }
}

}  // namespace
}  // namespace melder::test
