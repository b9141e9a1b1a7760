/*
 * Tests the shortcuts dialog: each case builds a dialog over the fixture's env, sets the three key
 * lists by row, presses Ok or Cancel, then checks the result, the presenter's recorded messages,
 * the settings and the ini file. A second constructor argument of 0 disables the mail program
 * group and 1 enables it. Row 0 means no key and the table has 64 rows.
 */
#include <memory>

#include "settings/shortcuts_dialog.h"
#include "settings_dialogs/settings_fixture.h"

namespace melder::test {
namespace {

using S = ShortcutsDialog;

class ShortcutsTest : public SettingsFixture {};

TEST_F(ShortcutsTest, ListsOfferTheKeyTableWithTheStoredKeySelected) {
    settings.shortcuts.CheckMail = 0x4B;    // K
    settings.shortcuts.MailHeader = 0x65;   // Num 5
    // 0x1B has no row, so its list falls back to row 0.
    settings.shortcuts.StartMailer = 0x1B;  // not offered
    S d(env, 1);
    EXPECT_EQ(d.windowTitle(), "Melder - Shortcuts");
    for (int id : {S::kCheckMailList, S::kMailHeaderList, S::kStartMailerList}) {
        QComboBox* list = Combo(&d, id);
        ASSERT_EQ(list->count(), 64) << id;
        EXPECT_EQ(list->itemText(0), "keine");
        EXPECT_EQ(list->itemText(51), "Strg + Alt + Leertaste");
        EXPECT_EQ(list->itemText(63), "Strg + Alt + F12");
    }
    EXPECT_EQ(Combo(&d, S::kCheckMailList)->currentText(), "Strg + Alt + K");
    EXPECT_EQ(Combo(&d, S::kMailHeaderList)->currentText(), "Strg + Alt + Num 5");
    EXPECT_EQ(Combo(&d, S::kStartMailerList)->currentIndex(), 0);
}

// A clash names the earlier list of the pair: check/header and check/mailer report text 71,
// header/mailer reports 72, all three report 71; a repeated row 0 is no clash.
TEST_F(ShortcutsTest, AKeyChosenTwiceIsReportedForTheFirstActionInOrder) {
    // Rows: 11 = K, 12 = L.
    struct Case {
        int check, header, mailer;
        int purposeText;  // 0 = accepted
        int focus;
    } cases[] = {
        {11, 11, 0, 71, S::kCheckMailList},  {11, 0, 11, 71, S::kCheckMailList},
        {0, 11, 11, 72, S::kMailHeaderList}, {11, 11, 11, 71, S::kCheckMailList},
        {11, 12, 0, 0, 0},                   {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The presenter is shared by every iteration, so earlier messages are cleared first.
        presenter.shown.clear();
        S d(env, 1);
        // The dialog must be active for the focus check below to mean anything.
        ASSERT_TRUE(ShowActive(&d));
        Combo(&d, S::kCheckMailList)->setCurrentIndex(c.check);
        Combo(&d, S::kMailHeaderList)->setCurrentIndex(c.header);
        Combo(&d, S::kStartMailerList)->setCurrentIndex(c.mailer);
        Click(&d, S::kOk);
        const std::string where = std::to_string(c.check) + "/" + std::to_string(c.header) + "/" +
                                  std::to_string(c.mailer);
        if (c.purposeText == 0) {
            EXPECT_TRUE(presenter.shown.empty()) << where;
            EXPECT_EQ(d.result(), 1) << where;
            continue;
        }
        ASSERT_EQ(presenter.shown.size(), 1u) << where;
        EXPECT_EQ(presenter.shown[0].flags, kMbIconExclamation);
        const std::string purpose = StringText(c.purposeText);
        EXPECT_EQ(presenter.shown[0].text,
                  "Das zugewiesene Tastenk\xFCrzel " + purpose +
                      " wird bereits verwendet. Bitte w\xE4hlen Sie ein anderes aus.")
            << where;
        EXPECT_TRUE(d.isVisible()) << where;
        // After the warning the dialog stays open and focus goes back to the list that caused it.
        EXPECT_EQ(QApplication::focusWidget(), Control(&d, c.focus)) << where;
        // Nothing reaches the ini file while a clash stands.
        EXPECT_FALSE(ini.Find(kSectionShortcuts, "CheckMail")) << where;
    }
}

TEST_F(ShortcutsTest, OkStoresTheKeyCodesInDecimal) {
    struct Case {
        int check, header, mailer;
        const char* checkMail;
        const char* mailHeader;
        const char* startMailer;
    } cases[] = {{11, 42, 52, "75", "101", "112"}, {0, 0, 0, "0", "0", "0"}, {51, 0, 47, "32", "0", "110"}};
    for (const Case& c : cases) {
        S d(env, 1);
        Combo(&d, S::kCheckMailList)->setCurrentIndex(c.check);
        Combo(&d, S::kMailHeaderList)->setCurrentIndex(c.header);
        Combo(&d, S::kStartMailerList)->setCurrentIndex(c.mailer);
        Click(&d, S::kOk);
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(IniValue(kSectionShortcuts, "CheckMail"), c.checkMail);
        EXPECT_EQ(IniValue(kSectionShortcuts, "MailHeader"), c.mailHeader);
        EXPECT_EQ(IniValue(kSectionShortcuts, "StartMailer"), c.startMailer);
        // The in-memory settings must hold the same values as the file.
        EXPECT_EQ(std::to_string(settings.shortcuts.CheckMail), c.checkMail);
        EXPECT_EQ(std::to_string(settings.shortcuts.MailHeader), c.mailHeader);
        EXPECT_EQ(std::to_string(settings.shortcuts.StartMailer), c.startMailer);
    }
}

TEST_F(ShortcutsTest, WithoutAMailProgramItsGroupIsDisabledButKept) {
    settings.shortcuts.StartMailer = 0x4D;  // M
    S d(env, 0);
    for (int id : {S::kMailerGroup, S::kMailerText1, S::kMailerText2, S::kStartMailerList})
        EXPECT_FALSE(Enabled(&d, id)) << id;
    EXPECT_TRUE(Enabled(&d, S::kCheckMailList));
    Click(&d, S::kOk);
    // The stored 0x4D is written back as 77 even though its list was disabled.
    EXPECT_EQ(IniValue(kSectionShortcuts, "StartMailer"), "77");

    // A dialog built with 1 on the same env enables the list again.
    S with(env, 1);
    EXPECT_TRUE(Enabled(&with, S::kStartMailerList));
}

TEST_F(ShortcutsTest, CancelWritesNothing) {
    S d(env, 1);
    Combo(&d, S::kCheckMailList)->setCurrentIndex(5);
    Click(&d, S::kCancel);
    EXPECT_EQ(d.result(), 0);
    // Row 5 was chosen, but the setting keeps its default of 0.
    EXPECT_EQ(settings.shortcuts.CheckMail, 0);
    EXPECT_FALSE(ini.Find(kSectionShortcuts, "CheckMail"));
}

}  // namespace
}  // namespace melder::test
