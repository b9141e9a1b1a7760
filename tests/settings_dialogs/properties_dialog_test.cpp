/*
 * Drives the properties dialog through its fields, check boxes, up-downs and buttons, and checks
 * what it shows and what OK, Exit and Cancel store or trigger. It works with the fixture's
 * settings, ini store, presenter, chooser and recorded side effects. Number fields are corrected
 * when left, controls are enabled from the check boxes, and OK is guarded by the required fields
 * and, on some servers, by a warning. After storing, OK adjusts the hangup delay, countdown, tray
 * icon, overview state and LED blinker from the new values.
 */
#include <QLabel>
#include <memory>

#include "core/command_ids.h"
#include "settings/dialog_support.h"
#include "settings/properties_dialog.h"
#include "settings_dialogs/settings_fixture.h"

namespace melder::test {
namespace {

using P = PropertiesDialog;

class PropertiesTest : public SettingsFixture {
protected:
    // Returns the dialog shown and active, which the keyboard and focus checks need.
    std::unique_ptr<P> Open() {
        auto d = std::make_unique<P>(env);
        EXPECT_TRUE(ShowActive(d.get()));
        return d;
    }
    // Reads which icon a button shows, for comparison with the kBrowse and kPlay constants.
    static int Icon(QWidget* d, int id) { return P::ShownIcon(Button(d, id)); }
};

TEST_F(PropertiesTest, ControlsShowTheSettings) {
    settings.account.Port = 995;
    settings.account.User = "hans";
    settings.account.Pass = "geheim";
    settings.account.PassSecurity = 1;
    settings.account.Mail = "/usr/bin/thunderbird";
    settings.account.Poll = 25;
    settings.account.MailMute = 0;
    settings.action.DialogTimeout = 7;
    settings.action.MailPreview = 12;
    settings.action.Sound = "/usr/share/sounds/gr\xFC\xDF.wav";
    settings.action.PlaySound = 0;
    settings.action.ShowHeader = 1;
    auto d = Open();
    // The host is not set in this test; it is the value the fixture starts with.
    EXPECT_EQ(Edit(d.get(), P::kHost)->text(), "pop.example.org");
    EXPECT_EQ(Edit(d.get(), P::kPort)->text(), "995");
    EXPECT_EQ(Edit(d.get(), P::kUser)->text(), "hans");
    EXPECT_EQ(Edit(d.get(), P::kPass)->text(), "geheim");
    EXPECT_EQ(Edit(d.get(), P::kPass)->echoMode(), QLineEdit::Password);
    // PassSecurity 1 selects the second of the two entries, APOP.
    EXPECT_EQ(Combo(d.get(), P::kPassSecurity)->currentText(), "APOP");
    EXPECT_EQ(Combo(d.get(), P::kPassSecurity)->count(), 2);
    EXPECT_EQ(Edit(d.get(), P::kMail)->text(), "/usr/bin/thunderbird");
    EXPECT_EQ(Edit(d.get(), P::kPoll)->text(), "25");
    EXPECT_EQ(Edit(d.get(), P::kDialogTimeout)->text(), "7");
    EXPECT_EQ(Edit(d.get(), P::kMailPreview)->text(), "12");
    EXPECT_EQ(Edit(d.get(), P::kSound)->text(), QString::fromUtf8("/usr/share/sounds/grüß.wav"));
    EXPECT_FALSE(Box(d.get(), P::kMailMute)->isChecked());
    EXPECT_FALSE(Box(d.get(), P::kPlaySound)->isChecked());
    EXPECT_TRUE(Box(d.get(), P::kShowHeader)->isChecked());
    // Check on startup is on without being set here.
    EXPECT_TRUE(Box(d.get(), P::kCheckOnStartup)->isChecked());
    EXPECT_EQ(d->windowTitle(), "Melder - Eigenschaften");
    // The host field gets the focus when the dialog opens.
    EXPECT_EQ(QApplication::focusWidget(), Edit(d.get(), P::kHost));
    EXPECT_EQ(state.settingsDialog, d.get());
}

TEST_F(PropertiesTest, CaptionNamesTheInstance) {
    instance.instanceName = "Privat";
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Melder - Eigenschaften [Privat]");
}

TEST_F(PropertiesTest, LeavingANumberFieldCorrectsIt) {
    // These settings enable the timeout and preview fields and make 50 the preview maximum.
    settings.action.ShowDialog = 1;
    settings.action.DialogReadHeader = 1;
    settings.action.MaxPreview = 50;
    struct Case {
        int field;
        const char* typed;
        const char* shown;
    } cases[] = {
        {P::kPoll, "2000", "1440"}, {P::kPoll, "", "10"},       {P::kPoll, "  ", "10"},
        {P::kPoll, "abc", "0"},     {P::kPoll, "-5", "0"},      {P::kPoll, "07", "7"},
        {P::kDialogTimeout, "95", "90"}, {P::kDialogTimeout, "", "2"},
        {P::kMailPreview, "", "0"}, {P::kMailPreview, "75", "50"}, {P::kMailPreview, "49", "49"},
        {P::kPort, "", "110"},      {P::kPort, " ", "110"},     {P::kPort, "995", "995"},
    };
    auto d = Open();
    for (const Case& c : cases) {
        // TypeAndLeave types into the field and then moves the focus to the host field, which
        // triggers the correction.
        TypeAndLeave(d.get(), c.field, QString::fromLatin1(c.typed), P::kHost);
        // Empty or blank text gives the default (poll 10, timeout 2, preview 0, port 110); other
        // text is read as a number and clamped to 1440 for poll, 90 for timeout, and MaxPreview
        // (50) for preview.
        EXPECT_EQ(Edit(d.get(), c.field)->text(), c.shown) << c.field << " typed \"" << c.typed << '"';
    }
}

TEST_F(PropertiesTest, TextLimitsOfTheFields) {
    auto d = Open();
    const std::pair<int, int> limits[] = {{P::kHost, 260}, {P::kPort, 4},  {P::kUser, 100},
                                          {P::kPass, 100}, {P::kMail, 260}, {P::kPoll, 4},
                                          {P::kDialogTimeout, 2}, {P::kMailPreview, 3}, {P::kSound, 260}};
    // maxLength limits the characters typed, e.g. four for port and poll.
    for (const auto& [id, limit] : limits) EXPECT_EQ(Edit(d.get(), id)->maxLength(), limit) << id;
}

TEST_F(PropertiesTest, EnablingFollowsTheCheckBoxes) {
    struct Case {
        bool showDialog, readHeader, filtering, playSound;
        int maxPreview;
    } cases[] = {
        {false, false, false, false, 999}, {true, false, false, false, 999}, {false, true, false, false, 999},
        {false, true, true, false, 999},   {false, false, true, true, 999},  {true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        settings.action.MaxPreview = static_cast<uint16_t>(c.maxPreview);
        auto d = std::make_unique<P>(env);
        // The dialog is not shown here; setting the check boxes alone must update the enabling.
        SetChecked(d.get(), P::kShowDialog, c.showDialog);
        SetChecked(d.get(), P::kReadHeader, c.readHeader);
        SetChecked(d.get(), P::kFiltering, c.filtering);
        SetChecked(d.get(), P::kPlaySound, c.playSound);
        // The preview controls need the header option and a MaxPreview above 0; the last case
        // shows that 0 disables them even with every box on.
        const bool preview = c.readHeader && c.maxPreview > 0;
        const std::pair<int, bool> expected[] = {
            {P::kDialogTimeout, c.showDialog}, {P::kTimeoutUpDown, c.showDialog},
            {P::kTimeoutLabel, c.showDialog},  {P::kTimeoutLabel2, c.showDialog},
            {P::kSavePosition, c.showDialog},  {P::kPreviewLabel, preview},
            {P::kPreviewLabel2, preview},      {P::kMailPreview, preview},
            {P::kPreviewUpDown, preview},      {P::kShowHeader, c.readHeader},
            {P::kFiltering, c.readHeader},     {P::kFilter, c.readHeader && c.filtering},
            {P::kSound, c.playSound},
        };
        for (const auto& [id, on] : expected)
            EXPECT_EQ(Enabled(d.get(), id), on) << "control " << id << " with dialog " << c.showDialog << " header "
                                                << c.readHeader << " filtering " << c.filtering << " sound "
                                                << c.playSound << " max preview " << c.maxPreview;
    }
}

TEST_F(PropertiesTest, OkNeedsServerPortAndSomeActionOnArrival) {
    struct Case {
        const char* host;
        const char* port;
        int action;  // check box to leave on, 0 = none
        bool ok;
    } cases[] = {
        {"pop.example.org", "110", P::kPlaySound, true},
        {"pop.example.org", "110", P::kShowDialog, true},
        {"pop.example.org", "110", P::kReadHeader, true},
        {"pop.example.org", "110", P::kStartMail, true},
        {"pop.example.org", "110", P::kScrollLock, true},
        {"pop.example.org", "110", 0, false},
        {"", "110", P::kPlaySound, false},
        {" \t ", "110", P::kPlaySound, false},
        {"pop.example.org", "", P::kPlaySound, false},
    };
    settings.account.Mail = "/usr/bin/mutt";  // so that 1014 can be clicked
    for (const Case& c : cases) {
        auto d = std::make_unique<P>(env);
        // All five arrival actions are set and only c.action is left on, so OK depends on that one
        // alone.
        for (int id : {P::kPlaySound, P::kShowDialog, P::kReadHeader, P::kStartMail, P::kScrollLock})
            SetChecked(d.get(), id, id == c.action);
        Edit(d.get(), P::kHost)->setText(QString::fromLatin1(c.host));
        Edit(d.get(), P::kPort)->setText(QString::fromLatin1(c.port));
        // The host must have text within its first four characters, so blanks and tabs fail, and
        // the port must not be empty.
        EXPECT_EQ(Enabled(d.get(), P::kOk), c.ok) << '"' << c.host << "\" port \"" << c.port << "\" action " << c.action;
    }
}

TEST_F(PropertiesTest, StartingTheMailProgramNeedsOne) {
    settings.account.Mail = "";
    auto d = Open();
    EXPECT_FALSE(Enabled(d.get(), P::kStartMail));
    Edit(d.get(), P::kMail)->setText("/usr/bin/mutt");
    EXPECT_TRUE(Enabled(d.get(), P::kStartMail));
    // Four blanks count as no program.
    Edit(d.get(), P::kMail)->setText("    ");
    EXPECT_FALSE(Enabled(d.get(), P::kStartMail));
}

TEST_F(PropertiesTest, SoundButtonsShowWhetherTheyWork) {
    struct Case {
        bool playSound;
        const char* sound;
        int browseIcon, playIcon;
    } cases[] = {
        {true, "/usr/share/sounds/ding.wav", P::kBrowseOn, P::kPlayOn},
        {false, "/usr/share/sounds/ding.wav", P::kBrowseOff, P::kPlayOff},
        {true, "", P::kBrowseOn, P::kPlayOff},
        {true, "   ", P::kBrowseOn, P::kPlayOff},
        {false, "", P::kBrowseOff, P::kPlayOff},
    };
    for (const Case& c : cases) {
        settings.action.PlaySound = c.playSound;
        settings.action.Sound = c.sound;
        auto d = std::make_unique<P>(env);
        // Browsing is on exactly when the sound is switched on; playing also needs a sound path
        // with text.
        EXPECT_EQ(Icon(d.get(), P::kBrowseSound), c.browseIcon) << c.playSound << " \"" << c.sound << '"';
        EXPECT_EQ(Icon(d.get(), P::kTestSound), c.playIcon) << c.playSound << " \"" << c.sound << '"';
        // The mail browse button is on in every case.
        EXPECT_EQ(Icon(d.get(), P::kBrowseMail), P::kBrowseOn);
        // Even the off state shows an icon.
        EXPECT_FALSE(Button(d.get(), P::kTestSound)->icon().isNull());
    }
    // The icons follow the check box at once.
    settings.action.PlaySound = 1;
    settings.action.Sound = "/tmp/ding.wav";
    auto d = std::make_unique<P>(env);
    // This click switches the sound off.
    Click(d.get(), P::kPlaySound);
    EXPECT_EQ(Icon(d.get(), P::kBrowseSound), P::kBrowseOff);
    EXPECT_EQ(Icon(d.get(), P::kTestSound), P::kPlayOff);
}

TEST_F(PropertiesTest, TheSoundIsPlayedOnlyWhenItCanBe) {
    struct Case {
        bool playSound;
        const char* sound;
        bool played;
    } cases[] = {
        {true, "/tmp/ding.wav", true}, {false, "/tmp/ding.wav", false}, {true, "  ", false}, {true, "", false},
    };
    for (const Case& c : cases) {
        played.clear();
        settings.action.PlaySound = c.playSound;
        settings.action.Sound = c.sound;
        auto d = std::make_unique<P>(env);
        Click(d.get(), P::kTestSound);
        // Playing is recorded in played and needs the sound switched on and a path with text.
        EXPECT_EQ(played.size(), c.played ? 1u : 0u) << c.playSound << " \"" << c.sound << '"';
        if (c.played && !played.empty()) { EXPECT_EQ(played[0], c.sound); }
    }
}

TEST_F(PropertiesTest, BrowsingForTheMailProgramAndTheSound) {
    settings.account.Mail = "/opt/mail/old";
    settings.action.PlaySound = 0;
    settings.action.Sound = "/usr/share/sounds/a.wav";
    auto d = Open();

    chooserAnswer = QStringLiteral("/opt/mail/bin/mutt");
    Click(d.get(), P::kBrowseMail);
    ASSERT_EQ(chooserRequests.size(), 1u);
    // The request carries the field text, the title and the dialog as its owner, and the chosen
    // path replaces the field.
    EXPECT_EQ(chooserRequests[0].currentText, "/opt/mail/old");
    EXPECT_EQ(chooserRequests[0].title, "Mail-Programm suchen");
    EXPECT_EQ(chooserRequests[0].owner, d.get());
    EXPECT_EQ(Edit(d.get(), P::kMail)->text(), "/opt/mail/bin/mutt");

    // Cancelled: the field stays.
    chooserAnswer.reset();
    Click(d.get(), P::kBrowseMail);
    EXPECT_EQ(Edit(d.get(), P::kMail)->text(), "/opt/mail/bin/mutt");

    // The sound chooser works only while the sound is switched on.
    chooserRequests.clear();
    chooserAnswer = QStringLiteral("/home/u/pling.wav");
    Click(d.get(), P::kBrowseSound);
    // With the sound off the browse button asks nothing.
    EXPECT_TRUE(chooserRequests.empty());
    // Switching the sound on enables the chooser, which asks for the wav extension.
    Click(d.get(), P::kPlaySound);
    Click(d.get(), P::kBrowseSound);
    ASSERT_EQ(chooserRequests.size(), 1u);
    EXPECT_EQ(chooserRequests[0].title, "Sound suchen");
    EXPECT_EQ(chooserRequests[0].extension, "wav");
    EXPECT_EQ(Edit(d.get(), P::kSound)->text(), "/home/u/pling.wav");
}

TEST_F(PropertiesTest, ShortIntervalWithLongPreviewWarnsOnServersWithoutUidl) {
    struct Case {
        int uidl;
        const char* poll;
        const char* lines;
        bool readHeader;
        bool warns;
    } cases[] = {
        {2, "5", "60", true, true},   {2, "14", "51", true, true},  {2, "15", "60", true, false},
        {2, "0", "60", true, false},  {2, "5", "50", true, false},  {2, "5", "60", false, false},
        {1, "5", "60", true, false},  {0, "5", "60", true, false},
    };
    // A warning comes only when UIDLSupport is 2, the header is read, the interval is 1 to 14
    // minutes and more than 50 lines are previewed: 14 and 51 warn, while 15, 0 or 50 do not.
    for (const Case& c : cases) {
        presenter.shown.clear();
        settings.account.UIDLSupport = static_cast<uint16_t>(c.uidl);
        settings.action.DialogReadHeader = c.readHeader;
        auto d = std::make_unique<P>(env);
        Edit(d.get(), P::kPoll)->setText(QString::fromLatin1(c.poll));
        Edit(d.get(), P::kMailPreview)->setText(QString::fromLatin1(c.lines));
        // Answering Cancel to the expected warning lets the test see that nothing is stored.
        if (c.warns) presenter.Answer(kIdCancel);
        // Compared with what the ini held before the click, since that differs between passes.
        const std::optional<std::string> storedBefore = ini.Find(kSectionAction, "MailPreview");
        Click(d.get(), P::kOk);
        const bool warned = !presenter.shown.empty();
        EXPECT_EQ(warned, c.warns) << c.uidl << ' ' << c.poll << ' ' << c.lines << ' ' << c.readHeader;
        if (warned) {
            EXPECT_EQ(presenter.shown[0].flags, kMbOkCancel | kMbIconExclamation);
            // The message quotes the minutes and lines that were entered.
            EXPECT_NE(presenter.shown[0].text.find(std::string("von ") + c.poll + " Minuten"), std::string::npos);
            EXPECT_NE(presenter.shown[0].text.find(std::string("von ") + c.lines + " Zeilen"), std::string::npos);
            // Anything but OK keeps the dialog open and stores nothing.
            EXPECT_EQ(d->result(), 0);
            EXPECT_EQ(state.settingsDialog, d.get());
            EXPECT_EQ(ini.Find(kSectionAction, "MailPreview"), storedBefore);
        } else {
            EXPECT_EQ(d->result(), 1);
        }
    }
}

TEST_F(PropertiesTest, ConfirmedWarningStores) {
    settings.account.UIDLSupport = 2;
    settings.action.DialogReadHeader = 1;
    auto d = Open();
    Edit(d.get(), P::kPoll)->setText("5");
    Edit(d.get(), P::kMailPreview)->setText("60");
    presenter.Answer(kIdOk);
    Click(d.get(), P::kOk);
    // With OK as the answer, the same warning leads to storing the typed values.
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(IniValue(kSectionAccount, "Poll"), "5");
    EXPECT_EQ(IniValue(kSectionAction, "MailPreview"), "60");
}

TEST_F(PropertiesTest, HangupDelayStaysBelowTheInterval) {
    struct Case {
        const char* poll;
        int32_t delay;
        int32_t after;
    } cases[] = {{"5", 600, 270}, {"1", 60, 30}, {"10", 500, 500}, {"0", 600, 600}, {"2000", 90000, 86370}};
    // Both OK and Exit apply the cap.
    for (bool exit : {false, true}) {
        for (const Case& c : cases) {
            settings.dialup.HangupDelay = c.delay;
            auto d = std::make_unique<P>(env);
            Edit(d.get(), P::kPoll)->setText(QString::fromLatin1(c.poll));
            Click(d.get(), exit ? P::kExit : P::kOk);
            // Delays of at least the interval in seconds end up 30 seconds below it. 5 minutes are
            // 300 seconds, so 600 becomes 270, and 1 minute gives 30. 500 stays below 600, and an
            // interval of 0 leaves the delay alone. 2000 is first clamped to 1440 minutes, so
            // 86400 - 30 = 86370.
            EXPECT_EQ(settings.dialup.HangupDelay, c.after) << c.poll << ' ' << c.delay << " exit " << exit;
        }
    }
}

TEST_F(PropertiesTest, OkStoresTheProperties) {
    settings.account.Pass = "alt";
    auto d = Open();
    Edit(d.get(), P::kHost)->setText("mail.example.net \t ");
    Edit(d.get(), P::kPort)->setText("1110");
    Edit(d.get(), P::kUser)->setText(QString::fromUtf8("jürgen"));
    Edit(d.get(), P::kPass)->setText("geheim");
    Combo(d.get(), P::kPassSecurity)->setCurrentIndex(1);
    Edit(d.get(), P::kMail)->setText("/usr/bin/mutt  ");
    Edit(d.get(), P::kPoll)->setText("30");
    SetChecked(d.get(), P::kMailMute, false);
    SetChecked(d.get(), P::kShowDialog, true);
    Edit(d.get(), P::kDialogTimeout)->setText("5");
    SetChecked(d.get(), P::kReadHeader, true);
    Edit(d.get(), P::kMailPreview)->setText("20");
    SetChecked(d.get(), P::kFiltering, true);
    SetChecked(d.get(), P::kStartMail, true);
    Click(d.get(), P::kOk);

    EXPECT_EQ(d->result(), 1);
    // Trailing blanks and tabs in host and mail program are trimmed when stored.
    EXPECT_EQ(settings.account.Host, "mail.example.net");
    EXPECT_EQ(settings.account.Mail, "/usr/bin/mutt");
    // Non-ASCII text is stored as Latin-1 bytes, ü as \xFC.
    EXPECT_EQ(settings.account.User, "j\xFCrgen");
    EXPECT_EQ(settings.account.Pass, "geheim");  // plain in memory
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    } keys[] = {
        {kSectionAccount, "Host", "mail.example.net"}, {kSectionAccount, "Port", "1110"},
        {kSectionAccount, "User", "j\xFCrgen"},       {kSectionAccount, "PassSecurity", "1"},
        {kSectionAccount, "Mail", "/usr/bin/mutt"},   {kSectionAccount, "MailMute", "0"},
        {kSectionAccount, "Poll", "30"},              {kSectionAction, "ShowDialog", "1"},
        {kSectionAction, "DialogTimeout", "5"},       {kSectionAction, "DialogReadHeader", "1"},
        {kSectionAction, "MailPreview", "20"},        {kSectionAction, "Filtering", "1"},
        {kSectionAction, "StartMail", "1"},           {kSectionAction, "PlaySound", "1"},
    };
    // PlaySound is not touched in this test, yet it is written as 1 with the other keys.
    for (const Key& k : keys) EXPECT_EQ(IniValue(k.section, k.key), k.value) << k.key;
    // The password is not stored in the clear.
    const std::string stored = IniValue(kSectionAccount, "Pass");
    EXPECT_NE(stored, "geheim");
    EXPECT_NE(stored, "<missing>");
    // Keys this dialog does not own are left alone.
    for (const char* key : {"MaxPreview", "AllowDelete", "HeaderSort", "FilterCaseSensitive"})
        EXPECT_FALSE(ini.Find(kSectionAction, key)) << key;
    EXPECT_FALSE(ini.Find(kSectionAccount, "Active"));
    // OK clears the open-dialog handle.
    EXPECT_EQ(state.settingsDialog, nullptr);
}

TEST_F(PropertiesTest, EnterOnOkStillCorrectsTheFieldBeingEdited) {
    auto d = Open();
    QLineEdit* poll = Edit(d.get(), P::kPoll);
    poll->setFocus();
    poll->selectAll();
    QTest::keyClicks(poll, "5000");
    // Return in the field triggers OK, and the value is corrected to 1440 before it is stored.
    QTest::keyClick(poll, Qt::Key_Return);
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(settings.account.Poll, 1440);
}

TEST_F(PropertiesTest, CancelStoresNothing) {
    auto d = Open();
    Edit(d.get(), P::kHost)->setText("other.example.org");
    Click(d.get(), P::kCancel);
    EXPECT_EQ(d->result(), 0);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(settings.account.Host, "pop.example.org");
    EXPECT_FALSE(ini.Find(kSectionAccount, "Host"));
    // Nothing is posted either.
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(state.settingsDialog, nullptr);
}

TEST_F(PropertiesTest, FirstStartCannotBeCancelledButCanBeEnded) {
    // The Init status text and an empty host make this a first start.
    state.statusText = "Init";
    settings.account.Host.clear();
    auto d = Open();
    EXPECT_FALSE(Enabled(d.get(), P::kCancel));
    EXPECT_FALSE(Enabled(d.get(), P::kOk));  // no server yet
    // Escape and the close box answer with a beep.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    d->close();
    // Both attempts beep, and the dialog stays open.
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(d->isVisible());

    Edit(d.get(), P::kHost)->setText("pop.example.org");
    Edit(d.get(), P::kUser)->setText("erika");
    // Exit stores what was entered and posts CMD_EXIT.
    Click(d.get(), P::kExit);
    EXPECT_EQ(d->result(), 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(IniValue(kSectionAccount, "Host"), "pop.example.org");
    EXPECT_EQ(IniValue(kSectionAccount, "User"), "erika");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, CMD_EXIT);
    EXPECT_EQ(state.settingsDialog, nullptr);
}

TEST_F(PropertiesTest, DialupButtonOnlyWithAnEntryAndWithTheEditedInterval) {
    auto without = std::make_unique<P>(env);
    // Without dial-up entries the button is hidden.
    EXPECT_TRUE(Control(without.get(), P::kDialup)->isHidden());

    dialEntries = 2;
    std::vector<uint16_t> pollSeen;
    // The callback records the poll setting it sees.
    env.runDialupDialog = [&](QWidget* parent) {
        EXPECT_NE(parent, nullptr);
        pollSeen.push_back(settings.account.Poll);
        return 1;
    };
    settings.account.Poll = 10;
    auto d = std::make_unique<P>(env);
    EXPECT_FALSE(Control(d.get(), P::kDialup)->isHidden());
    Edit(d.get(), P::kPoll)->setText("3");
    Click(d.get(), P::kDialup);
    ASSERT_EQ(pollSeen.size(), 1u);
    EXPECT_EQ(pollSeen[0], 3);
    // The edited interval 3 is in the settings while the dial-up dialog runs, and the stored 10 is
    // back afterwards.
    EXPECT_EQ(settings.account.Poll, 10);
}

TEST_F(PropertiesTest, TrayIconFollowsShowIcon) {
    // The no-mail state puts the idle icon up when `ShowIcon` is 1 and takes
    // it away when it is 0; it is asked for only when the icon must change.
    struct Case {
        int showIconBefore;
        bool checkAfter;
        int iconShown;
        int32_t newCount;
        bool changed;
    } cases[] = {
        {0, true, 0, 0, true},   {0, true, 0, 5, true},  {1, true, 1, 0, false},
        {1, false, 1, 0, true},  {1, false, 1, 3, false}, {1, false, 0, 0, false},
    };
    // Switching the icon on asks in both shown cases; switching it off asks only when the icon is
    // up and no new mail is counted; no change asks nothing.
    for (const Case& c : cases) {
        noMailStates.clear();
        settings.action.ShowIcon = c.showIconBefore;
        state.iconShown = c.iconShown;
        state.newCount = c.newCount;
        auto d = std::make_unique<P>(env);
        SetChecked(d.get(), P::kShowIcon, c.checkAfter);
        Click(d.get(), P::kOk);
        if (c.changed) {
            ASSERT_EQ(noMailStates.size(), 1u) << c.showIconBefore << ' ' << c.checkAfter << ' ' << c.iconShown;
            // Asked after the store, so it sees the new setting.
            EXPECT_EQ(noMailStates[0], c.checkAfter ? 1 : 0);
        } else {
            EXPECT_TRUE(noMailStates.empty()) << c.showIconBefore << ' ' << c.checkAfter << ' ' << c.iconShown;
        }
    }
}

TEST_F(PropertiesTest, CountdownFollowsTheNewInterval) {
    struct Case {
        int32_t countdown;
        uint16_t pollBefore;
        const char* pollAfter;
        int32_t expected;
    } cases[] = {{8, 10, "5", 5}, {3, 10, "5", 3}, {0, 0, "10", 10}, {4, 0, "0", 0}, {-1, 10, "20", -1}};
    for (const Case& c : cases) {
        state.countdown = c.countdown;
        settings.account.Poll = c.pollBefore;
        auto d = std::make_unique<P>(env);
        Edit(d.get(), P::kPoll)->setText(QString::fromLatin1(c.pollAfter));
        Click(d.get(), P::kOk);
        // A longer countdown is lowered to the new interval (8 to 5), a shorter one is kept (3),
        // one from an interval of 0 starts at the new interval (0 to 10), an interval of 0 gives
        // 0, and a negative countdown is left alone.
        EXPECT_EQ(state.countdown, c.expected) << c.countdown << ' ' << c.pollBefore << ' ' << c.pollAfter;
    }
}

TEST_F(PropertiesTest, SwitchingTheOverviewOnAsksForACheck) {
    struct Case {
        int32_t newCount, filtered;
        int answer;
        bool asks, checks;
    } cases[] = {
        {2, 0, kIdNo, true, false}, {2, 1, kIdYes, true, true}, {0, 1, kIdYes, true, true},
        {0, 0, kIdYes, false, false}, {-1, 0, kIdYes, false, false},
    };
    QWidget notification;
    for (const Case& c : cases) {
        presenter.shown.clear();
        posted.clear();
        notificationClosed = 0;
        settings.action.DialogReadHeader = 0;
        state.newCount = c.newCount;
        state.filteredCount = c.filtered;
        // A notification window is set so that its closing can be counted.
        state.notificationWindow = &notification;
        auto d = std::make_unique<P>(env);
        SetChecked(d.get(), P::kReadHeader, true);
        if (c.asks) presenter.Answer(c.answer);
        Click(d.get(), P::kOk);
        // Switching the header option on closes the notification window in every case.
        EXPECT_EQ(notificationClosed, 1);
        // The question comes only when new or filtered mail is counted above zero.
        ASSERT_EQ(presenter.shown.size(), c.asks ? 1u : 0u) << c.newCount << ' ' << c.filtered;
        if (c.asks) { EXPECT_EQ(presenter.shown[0].flags, kMbYesNo | kMbIconQuestion); }
        if (c.checks) {
            ASSERT_EQ(posted.size(), 1u);
            // Yes posts an automatic check and resets both counts.
            EXPECT_EQ(posted[0], std::make_pair(int{CMD_CHECK}, int{kOriginAutomatic}));
            EXPECT_EQ(state.newCount, 0);
            EXPECT_EQ(state.filteredCount, 0);
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(state.newCount, c.newCount);
            EXPECT_EQ(state.filteredCount, c.filtered);
        }
    }
    // Unchanged: no question, the notification window stays.
    presenter.shown.clear();
    notificationClosed = 0;
    settings.action.DialogReadHeader = 1;
    state.newCount = 4;
    auto d = std::make_unique<P>(env);
    Click(d.get(), P::kOk);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(notificationClosed, 0);
    // Cleared so that later tests do not see the local widget.
    state.notificationWindow = nullptr;
}

TEST_F(PropertiesTest, SwitchingTheLedOffStopsTheBlinker) {
    for (bool led : {true, false}) {
        state.attentionAck = 0;
        auto d = std::make_unique<P>(env);
        SetChecked(d.get(), P::kScrollLock, led);
        // With the sound on there is still an arrival action, so OK stays enabled when the LED is
        // off.
        SetChecked(d.get(), P::kPlaySound, true);
        Click(d.get(), P::kOk);
        // Switching the LED off sets attentionAck to 1, and leaving it on keeps 0.
        EXPECT_EQ(state.attentionAck.load(), led ? 0 : 1);
    }
}

TEST_F(PropertiesTest, UpDownsStepWithinTheirRange) {
    settings.action.ShowDialog = 1;
    settings.action.DialogReadHeader = 1;
    settings.action.MaxPreview = 30;
    auto d = Open();
    // The up-downs are found as children of the controls with these ids.
    auto* poll = Control(d.get(), P::kPollUpDown)->findChild<UpDown*>();
    auto* timeout = Control(d.get(), P::kTimeoutUpDown)->findChild<UpDown*>();
    auto* preview = Control(d.get(), P::kPreviewUpDown)->findChild<UpDown*>();
    ASSERT_TRUE(poll && timeout && preview);
    EXPECT_EQ(poll->Buddy(), Edit(d.get(), P::kPoll));
    EXPECT_EQ(poll->Maximum(), 1440);
    EXPECT_EQ(timeout->Maximum(), 90);
    // The preview maximum follows MaxPreview.
    EXPECT_EQ(preview->Maximum(), 30);

    struct Case {
        UpDown* upDown;
        const char* before;
        int delta;
        const char* after;
    } cases[] = {
        {poll, "10", 1, "11"},   {poll, "1440", 1, "1440"}, {poll, "2000", -1, "1439"},
        {poll, "0", -1, "0"},    {poll, "", 1, "1"},        {timeout, "90", 1, "90"},
        {preview, "29", 1, "30"}, {preview, "30", 1, "30"},
    };
    // A step clamps the field first: 2000 minus one gives 1439, an empty field plus one gives 1,
    // and at the maximum a step up changes nothing.
    for (const Case& c : cases) {
        c.upDown->Buddy()->setText(QString::fromLatin1(c.before));
        c.upDown->Step(c.delta);
        EXPECT_EQ(c.upDown->Buddy()->text(), c.after) << c.before << ' ' << c.delta;
    }
    // The arrow keys in the field step as well.
    Edit(d.get(), P::kPoll)->setText("10");
    Edit(d.get(), P::kPoll)->setFocus();
    QTest::keyClick(Edit(d.get(), P::kPoll), Qt::Key_Up);
    QTest::keyClick(Edit(d.get(), P::kPoll), Qt::Key_Up);
    QTest::keyClick(Edit(d.get(), P::kPoll), Qt::Key_Down);
    // Up, up and down from 10 leave 11.
    EXPECT_EQ(Edit(d.get(), P::kPoll)->text(), "11");
    // The up-down sits at the edit's right edge, as high as the edit.
    const QRect edit = Edit(d.get(), P::kPoll)->geometry();
    const QRect upDown = Control(d.get(), P::kPollUpDown)->geometry();
    // right() is the last pixel column, so +1 places the up-down flush against the edit.
    EXPECT_EQ(upDown.left(), edit.right() + 1);
    EXPECT_EQ(upDown.top(), edit.top());
    EXPECT_EQ(upDown.height(), edit.height());
}

TEST_F(PropertiesTest, MnemonicsOfLabelsReachTheirFields) {
    auto d = Open();
    for (const auto& [text, id] : {std::pair{"&Mail-Server", int{P::kHost}}, {"&Polling-Intervall", P::kPoll},
                                   {"Meldungsfenster &nach", P::kDialogTimeout}}) {
        QLabel* label = nullptr;
        // The label text includes the & of its mnemonic, and the last matching label wins.
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == QString::fromLatin1(text)) label = l;
        ASSERT_NE(label, nullptr) << text;
        EXPECT_EQ(label->buddy(), Control(d.get(), id)) << text;
    }
}

TEST_F(PropertiesTest, F1OpensTheHelpOfTheFocusedControl) {
    UrlCatcher catcher({"file"});
    auto d = Open();
    struct Case {
        int focus;
        const char* anchor;
    } cases[] = {{P::kHost, "ctx76"}, {P::kPoll, "ctx81"}, {P::kPass, "ctx79"}, {P::kPassSecurity, "ctx79"},
                 {P::kScrollLock, "ctx97"}, {P::kOk, "ctx98"}};
    for (const Case& c : cases) {
        catcher.opened.clear();
        Control(d.get(), c.focus)->setFocus();
        // The key goes to whichever widget has the focus, and that control's help id picks the
        // anchor; the password and its security share ctx79.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        ASSERT_EQ(catcher.opened.size(), 1u) << c.focus;
        EXPECT_EQ(catcher.opened[0].fragment(), c.anchor);
        // All help opens the same local file.
        EXPECT_TRUE(catcher.opened[0].toLocalFile().endsWith("melder.html"));
    }
}

}  // namespace
}  // namespace melder::test
