/*
 * Drives NotificationWindow in its overview template (a sortable list of the new records) and its
 * short template (text only). The fixture fills a MailList with four records, one already read,
 * and an IniFile in a temporary directory. Context callbacks record posted commands, disconnects
 * and help ids. Tests open a window, act through mouse and key events, Tick methods, refresh and
 * navigate codes, and then check the ini keys, the AppState fields, the button states and the row
 * order.
 */
#include "ui/notification_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>

#include "core/command_ids.h"
#include "platform/dialog_template.h"
#include "state/cp1252.h"
#include "state/ini_file.h"
#include "support/temp_dir.h"
#include "ui/fake_desktop.h"
#include "ui/notification_templates.h"

namespace melder {
namespace {

class NotificationWindowTest : public testing::Test {
protected:
    // The new records are Zebra (sender Bert, date key 300, 4000 bytes), Apfel (anna, 100, 120)
    // and the umlaut subject (no sender, 200, 99999). newCount 3 matches these three.
    NotificationWindowTest() {
        ini_ = std::make_unique<IniFile>(dir_.File("melder.ini"));
        settings_.action.DialogReadHeader = 1;
        settings_.action.DialogTimeout = 2;
        settings_.action.MailPreview = 1;
        settings_.account.Mail = "mutt";
        Add("Bert <bert@example.org>", "Zebra", 300, 4000);
        Add("anna@example.org", "Apfel", 100, 120);
        MailHeaderRecord* old = Add("old@example.org", "gelesen", 50, 10);
        old->isNew = 0;
        Add(std::nullopt, "M\xFC" "ller", 200, 99999);  // no sender, umlaut subject
        state_.newCount = 3;
        context_ = std::make_unique<NotificationContext>(NotificationContext{
            settings_, state_, instance_, list_, *ini_, desktop_, [this](int c) { posted_.push_back(c); },
            [this] { ++disconnects_; }, nullptr, nullptr, [this](int id) { help_.push_back(id); }});
    }
    // Every record gets the same date text. Sorting uses dateSortKey and sizeBytes, and sizeText
    // is just the decimal form of the size.
    MailHeaderRecord* Add(std::optional<std::string> sender, std::string subject, int32_t date, int32_t size) {
        MailHeaderRecord* r = list_.CreateMailRecord();
        r->sender = std::move(sender);
        r->subject = std::move(subject);
        r->date = "01.02.03 04:05";
        r->sizeText = std::to_string(size);
        r->dateSortKey = date;
        r->sizeBytes = size;
        return r;
    }

    // The new window is constructed before assigning it destroys the previous one, so for a moment
    // both exist.
    NotificationWindow& Open(int templateId) {
        window_ = std::make_unique<NotificationWindow>(*context_, templateId);
        return *window_;
    }

    // Rows in their displayed order, with "-" for a missing subject.
    std::vector<std::string> Subjects() const {
        std::vector<std::string> out;
        for (MailHeaderRecord* r : window_->RowRecords()) out.push_back(r->subject.value_or("-"));
        return out;
    }
    // -12345 is returned only when the key was never written, which is how the tests detect "not
    // stored".
    long Ini(const char* section, const char* key) const { return ini_->ReadInt(section, key, -12345); }
    QString HeaderText() const { return ControlAs<QLabel>(window_.get(), kCtlHeaderText)->text(); }
    QPushButton* Button(int id) const { return ControlAs<QPushButton>(window_.get(), id); }
    // Clicks the centre of the row's rectangle. That rectangle needs a laid-out list, which is why
    // the click tests call show() first.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTreeWidget* list = window_->list();
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, r.center());
    }
    // Lands 4 px inside the left edge of the column's section, so the click hits that column and
    // not its neighbour.
    void ClickHeader(int column) {
        QHeaderView* h = window_->list()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, 4));
    }

    test::TempDir dir_;
    std::unique_ptr<IniFile> ini_;
    Settings settings_;
    AppState state_;
    InstanceInfo instance_;
    MailList list_;
    test::FakeDesktop desktop_;
    std::unique_ptr<NotificationContext> context_;
    std::unique_ptr<NotificationWindow> window_;
    std::vector<int> posted_;
    std::vector<int> help_;
    int disconnects_ = 0;
};

// The ini keys are crossed for the middle columns: Col3Width sizes column 1 (subject) and
// Col2Width sizes column 2 (date). The read record is not listed.
TEST_F(NotificationWindowTest, OverviewListsTheNewRecordsWithTheColumnKeyQuirk) {
    settings_.header.AutoSize = 0;
    settings_.header.Col1Width = 111;
    settings_.header.Col3Width = 222;
    settings_.header.Col2Width = 133;
    settings_.header.Col4Width = 44;
    NotificationWindow& w = Open(kTemplateOverview);
    EXPECT_EQ(state_.notificationWindow, &w);
    // Sort code 0: senders ascending in German order, the absent one last.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Apfel", "Zebra", "M\xFC" "ller"}));
    QTreeWidget* list = w.list();
    const QTreeWidgetItem* header = list->headerItem();
    EXPECT_EQ(header->text(0), "Absender");
    EXPECT_EQ(header->text(1), "Betreff");
    EXPECT_EQ(header->text(2), "Datum / Uhrzeit");
    EXPECT_EQ(header->text(3), QString::fromUtf8("Größe"));
    EXPECT_EQ(list->columnWidth(0), 111);
    EXPECT_EQ(list->columnWidth(1), 222) << "subject column from Col3Width";
    EXPECT_EQ(list->columnWidth(2), 133) << "date column from Col2Width";
    EXPECT_EQ(list->columnWidth(3), 44);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "") << "absent sender shows empty";
    EXPECT_EQ(list->topLevelItem(2)->text(1), QString::fromUtf8("Müller"));
    EXPECT_EQ(HeaderText(), "Sie haben 3 Nachrichten erhalten.");
    EXPECT_EQ(w.windowTitle(), "Die Post ist da ...");
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(w.listLayoutActive());
}

// HeaderSort stores the column when ascending and the column plus 4 when descending. Two clicks on
// subject give 1 and then 5, and two clicks on size give 7. A click on a different column starts
// it ascending. Every header click also sets attentionAck.
TEST_F(NotificationWindowTest, HeaderClicksSortAndStoreHeaderSort) {
    NotificationWindow& w = Open(kTemplateOverview);
    w.show();
    ClickHeader(1);
    EXPECT_EQ(Ini("Action", "HeaderSort"), 1);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Apfel", "M\xFC" "ller", "Zebra"}));
    EXPECT_EQ(state_.attentionAck.load(), 1);
    ClickHeader(1);
    EXPECT_EQ(Ini("Action", "HeaderSort"), 5);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Zebra", "M\xFC" "ller", "Apfel"}));
    ClickHeader(1);
    EXPECT_EQ(Ini("Action", "HeaderSort"), 1);
    // Senders: the record without one goes last ascending, first descending.
    ClickHeader(0);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Apfel", "Zebra", "M\xFC" "ller"}));
    ClickHeader(0);
    EXPECT_EQ(Ini("Action", "HeaderSort"), 4);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"M\xFC" "ller", "Zebra", "Apfel"}));
    ClickHeader(3);
    ClickHeader(3);
    EXPECT_EQ(Ini("Action", "HeaderSort"), 7);
    // Size descending: 99999, 4000, 120.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"M\xFC" "ller", "Zebra", "Apfel"}));
}

// Sorting by date twice gives descending keys 300, 200, 100, which moves Apfel off the top. Focus
// and the mark must stay on the Apfel record.
TEST_F(NotificationWindowTest, SortKeepsSelectionAndFocus) {
    NotificationWindow& w = Open(kTemplateOverview);
    w.show();
    MailHeaderRecord* first = w.RowRecords()[0];
    ClickHeader(2);
    ClickHeader(2);
    EXPECT_NE(w.RowRecords()[0], first);
    EXPECT_EQ(w.NavigateRecord(kNavFocused), first) << "focus follows the record";
    EXPECT_EQ(w.MarkedRecords(), std::vector<MailHeaderRecord*>{first});
}

TEST_F(NotificationWindowTest, DeleteIsEnabledRightAfterEveryChangeOfTheMarks) {
    NotificationWindow& w = Open(kTemplateOverview);
    w.show();
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t marked;
    };
    // With nothing marked, a sort does not mark the focused row. Ctrl+A marks all three, and the
    // toggle code then unmarks the focused row.
    const Step steps[] = {
        {"opened with the first row marked", [] {}, 1},
        {"ctrl-click unmarks it", [&] { ClickRow(0, Qt::ControlModifier); }, 0},
        {"a click marks the second row", [&] { ClickRow(1); }, 1},
        {"ctrl-click marks the third as well", [&] { ClickRow(2, Qt::ControlModifier); }, 2},
        {"sorting keeps the marks", [&] { ClickHeader(1); }, 2},
        {"a click leaves one mark", [&] { ClickRow(0); }, 1},
        {"ctrl-click removes the last mark", [&] { ClickRow(0, Qt::ControlModifier); }, 0},
        {"sorting keeps no marks", [&] { ClickHeader(1); }, 0},
        {"Ctrl+A marks every row", [&] { QTest::keyClick(w.list(), Qt::Key_A, Qt::ControlModifier); }, 3},
        {"the toggle code unmarks the focused row", [&] { w.navigate(kNavToggleMark); }, 2},
    };
    // No event processing between the step and the check: the button
    // follows the list's own change signal, not a later pass.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(w.MarkedRecords().size(), s.marked) << s.what;
        EXPECT_EQ(Button(kCtlDelete)->isEnabled(), s.marked > 0) << s.what;
    }
}

// Tick trace from 150: one tick leaves 149 and the label shows minutes. After 90 ticks, 60 remain
// and the label shows seconds. At 150 ticks the disconnect fires once and the plain label returns.
TEST_F(NotificationWindowTest, ShortVariantWithoutMailOffersTheHangup) {
    state_.newCount = 0;
    state_.selfDialed = 1;
    settings_.dialup.HangupDelay = 150;
    instance_.instanceName = "privat";
    NotificationWindow& w = Open(kTemplateShort);
    EXPECT_EQ(w.list(), nullptr);
    EXPECT_EQ(HeaderText(), QString::fromUtf8("Es gibt keine Post. Möchten Sie die Verbindung jetzt trennen?"));
    // The short template's title includes the instance name.
    EXPECT_EQ(w.windowTitle(), "Melder [privat]");
    QPushButton* hangup = Button(kCtlHangup);
    EXPECT_FALSE(hangup->isHidden());
    EXPECT_TRUE(hangup->isEnabled());
    EXPECT_EQ(w.hangupCountdown(), 150);
    EXPECT_TRUE(w.hangupTimerActive());
    EXPECT_FALSE(w.autoCloseTimerActive()) << "no mail: never closes by itself";
    EXPECT_FALSE(Button(kCtlStartMailer)->isEnabled());
    w.TickHangup();
    EXPECT_EQ(hangup->text(), "&Trennen (2 Min.)");
    for (int i = 0; i < 89; ++i) w.TickHangup();
    EXPECT_EQ(hangup->text(), "&Trennen (60 Sek.)");
    for (int i = 0; i < 60; ++i) w.TickHangup();
    EXPECT_EQ(disconnects_, 1);
    EXPECT_EQ(hangup->text(), "&Trennen");
    EXPECT_EQ(state_.notificationWindow, nullptr) << "closes after hanging up when there is no mail";
}

// The table shows the button and its timer only when the connection was self-dialed and Hangup is
// set. Hangup 1 also needs a nonzero delay and HangupDialog. Hangup 2 shows it even with delay 0
// and no dialog.
TEST_F(NotificationWindowTest, HangupButtonFollowsTheDialupPolicy) {
    struct Case {
        int selfDialed, hangup, delay, dialog;
        bool shown;
    };
    const Case cases[] = {{0, 1, 60, 1, false}, {1, 0, 60, 1, false}, {1, 1, 60, 1, true},
                          {1, 1, 0, 1, false},  {1, 1, 60, 0, false}, {1, 2, 0, 0, true}};
    for (const Case& c : cases) {
        state_.selfDialed = c.selfDialed;
        settings_.dialup.Hangup = c.hangup;
        settings_.dialup.HangupDelay = c.delay;
        settings_.dialup.HangupDialog = c.dialog;
        NotificationWindow& w = Open(kTemplateOverview);
        EXPECT_EQ(!Button(kCtlHangup)->isHidden(), c.shown) << c.selfDialed << c.hangup << c.delay << c.dialog;
        EXPECT_EQ(w.hangupTimerActive(), c.shown);
        // Released before the next round, so each case checks a single window.
        window_.reset();
    }
}

// DialogTimeout 2 gives a countdown of 2 ticks. refresh puts it back to 2, so three ticks in total
// are needed. Closing this way yields result 1, sets attentionAck and writes AutoSize and the
// column widths.
TEST_F(NotificationWindowTest, AutoCloseAfterDialogTimeoutMinutes) {
    settings_.header.AutoSize = 0;
    NotificationWindow& w = Open(kTemplateOverview);
    EXPECT_TRUE(w.autoCloseTimerActive());
    EXPECT_EQ(w.autoCloseCountdown(), 2);
    w.TickAutoClose();
    EXPECT_EQ(state_.notificationWindow, &w);
    w.refresh(0);
    EXPECT_EQ(w.autoCloseCountdown(), 2) << "a refresh restarts the countdown";
    w.TickAutoClose();
    w.TickAutoClose();
    EXPECT_EQ(state_.notificationWindow, nullptr);
    EXPECT_EQ(w.result(), 1);
    EXPECT_EQ(state_.attentionAck.load(), 1);
    EXPECT_EQ(Ini("Header", "AutoSize"), 0);
    EXPECT_EQ(Ini("Header", "Col1Width"), w.list()->columnWidth(0));
}

// A timeout of 0 starts no countdown, and ticks then have no effect.
TEST_F(NotificationWindowTest, DialogTimeoutZeroKeepsTheWindowOpen) {
    settings_.action.DialogTimeout = 0;
    NotificationWindow& w = Open(kTemplateOverview);
    EXPECT_FALSE(w.autoCloseTimerActive());
    for (int i = 0; i < 5; ++i) w.TickAutoClose();
    EXPECT_EQ(state_.notificationWindow, &w);
}

// The first tick takes the countdown from 2 to 1. Inside the preview callback it reads -1, and
// neither refresh nor a tick there restarts or closes anything. After the callback it resumes at
// the saved 1.
TEST_F(NotificationWindowTest, PreviewSuspendsBothCountdownsAndRestoresThem) {
    NotificationWindow& w = Open(kTemplateOverview);
    w.TickAutoClose();
    int seen = 0;
    MailHeaderRecord* previewed = nullptr;
    context_->openPreview = [&](NotificationWindow& win) {
        previewed = win.NavigateRecord(kNavFocused);
        win.refresh(0);  // a check finishes while the preview is open
        seen = win.autoCloseCountdown();
        win.TickAutoClose();
    };
    QTest::mouseClick(Button(kCtlPreview), Qt::LeftButton);
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(previewed, w.RowRecords()[0]);
    EXPECT_EQ(w.autoCloseCountdown(), 1) << "continues from its saved value";
    EXPECT_EQ(state_.notificationWindow, &w);
    // Without MailPreview the button is disabled and nothing opens.
    settings_.action.MailPreview = 0;
    // refresh re-reads MailPreview, which is how the disabled state shows without reopening.
    w.refresh(0);
    EXPECT_FALSE(Button(kCtlPreview)->isEnabled());
}

// A saved left of 0 counts as no position, so the window is centred. With 100/80 both set, the
// window is placed there. cancel stores the moved position.
TEST_F(NotificationWindowTest, SavedPositionNeedsBothCoordinates) {
    settings_.action.DialogSavePosition = 1;
    settings_.header.DlgLeft = 0;
    settings_.header.DlgTop = 50;
    NotificationWindow& centred = Open(kTemplateOverview);
    EXPECT_NE(centred.pos(), QPoint(0, 50));
    settings_.header.DlgLeft = 100;
    settings_.header.DlgTop = 80;
    NotificationWindow& w = Open(kTemplateOverview);
    EXPECT_EQ(w.pos(), QPoint(100, 80));
    w.move(130, 90);
    w.cancel();
    EXPECT_EQ(Ini("Header", "DlgLeft"), 130);
    EXPECT_EQ(Ini("Header", "DlgTop"), 90);
}

// Closing writes the widths under the same crossed keys used for reading, and also stores the
// window size.
TEST_F(NotificationWindowTest, ClosingStoresColumnsInTheirOldKeyOrderAndTheSize) {
    settings_.header.AutoSize = 0;
    NotificationWindow& w = Open(kTemplateOverview);
    w.resize(w.width() + 40, w.height() + 30);
    w.list()->setColumnWidth(0, 101);
    w.list()->setColumnWidth(1, 202);
    w.list()->setColumnWidth(2, 103);
    w.list()->setColumnWidth(3, 44);
    QTest::mouseClick(Button(kCtlClose), Qt::LeftButton);
    EXPECT_EQ(Ini("Header", "Col1Width"), 101);
    EXPECT_EQ(Ini("Header", "Col3Width"), 202);
    EXPECT_EQ(Ini("Header", "Col2Width"), 103);
    EXPECT_EQ(Ini("Header", "Col4Width"), 44);
    EXPECT_EQ(Ini("Header", "DlgWidth"), w.width());
    EXPECT_EQ(Ini("Header", "DlgHeight"), w.height());
    EXPECT_EQ(state_.attentionAck.load(), 1);
}

// The list grows in both directions. Close keeps its distance from the bottom-right corner, and
// hangup only follows the bottom edge. The header text stays 180 px narrower than the list.
TEST_F(NotificationWindowTest, ResizeKeepsTheLayoutAnchors) {
    settings_.header.AutoSize = 0;
    NotificationWindow& w = Open(kTemplateOverview);
    w.show();
    const QRect list0 = w.list()->geometry();
    const QPoint close0 = Button(kCtlClose)->pos();
    const QPoint hangup0 = Button(kCtlHangup)->pos();
    w.resize(w.width() + 100, w.height() + 60);
    EXPECT_EQ(w.list()->geometry(), QRect(list0.topLeft(), list0.size() + QSize(100, 60)));
    EXPECT_EQ(Button(kCtlClose)->pos(), close0 + QPoint(100, 60));
    EXPECT_EQ(Button(kCtlHangup)->pos(), hangup0 + QPoint(0, 60));
    EXPECT_EQ(Control(&w, kCtlHeaderText)->width(), w.list()->width() - 180);
    w.resize(10, 10);
    // The size at creation is the minimum, so shrinking to 10x10 stops there.
    EXPECT_EQ(w.size(), w.minimumSize()) << "never smaller than at creation";
}

// A probe window supplies the list font, which is used to grow a sender name past 600 px. Reopened
// with AutoSize, the window is capped at 90% of the 800 px screen (720). The sender column then
// ends below its natural a + 8 but stays above half of it.
TEST_F(NotificationWindowTest, AutoSizeLimitsTheWindowToNinetyPercentOfTheScreen) {
    settings_.header.AutoSize = 1;
    settings_.action.DialogSavePosition = 1;
    MailHeaderRecord* wide = list_.head();
    std::string sender = "a";
    NotificationWindow* probe = &Open(kTemplateOverview);
    const QFontMetrics listFont(probe->list()->font());
    while (listFont.horizontalAdvance(QString::fromStdString(sender)) < 600) sender += "w";
    wide->sender = sender;
    window_.reset();
    NotificationWindow& w = Open(kTemplateOverview);
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    ASSERT_EQ(screen, 800) << "the offscreen platform's screen";
    EXPECT_EQ(w.width(), 720);
    const int a = listFont.horizontalAdvance(QString::fromStdString(sender));
    EXPECT_LT(w.list()->columnWidth(0), a + 8) << "the sender column gave up the excess";
    EXPECT_GT(w.list()->columnWidth(0), (a + 8) / 2);
    // Unticking and ticking again keeps the fit; unticking stores the widths.
    auto* box = ControlAs<QCheckBox>(&w, kCtlAutoSize);
    EXPECT_TRUE(box->isChecked());
    // Clicks near the checkbox's right edge, inside its area, and unticking writes 0 straight into
    // settings.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    EXPECT_EQ(settings_.header.AutoSize, 0);
}

// navigate returns a record pointer as quintptr, 1 or 0 for kNavIsMarked, and 0 for no neighbour,
// an unknown code, or when no row has focus. The peek codes leave the focus where it is. Next and
// Previous move the focus without marking, and ToggleMark flips the focused row and returns it.
TEST_F(NotificationWindowTest, NavigationCodes) {
    NotificationWindow& w = Open(kTemplateOverview);
    const auto rows = w.RowRecords();
    ASSERT_EQ(rows.size(), 3u);
    const quintptr r0 = reinterpret_cast<quintptr>(rows[0]), r1 = reinterpret_cast<quintptr>(rows[1]),
                   r2 = reinterpret_cast<quintptr>(rows[2]);
    EXPECT_EQ(w.navigate(kNavFocused), r0);
    EXPECT_EQ(w.navigate(kNavIsMarked), 1u);
    EXPECT_EQ(w.navigate(kNavPeekPrevious), 0u);
    EXPECT_EQ(w.navigate(kNavPeekNext), r1);
    EXPECT_EQ(w.navigate(kNavNext), r1);
    EXPECT_EQ(w.navigate(kNavIsMarked), 0u) << "moving the focus does not mark";
    EXPECT_EQ(w.MarkedRecords(), std::vector<MailHeaderRecord*>{rows[0]}) << "the first row keeps its mark";
    EXPECT_EQ(w.navigate(kNavToggleMark), r1);
    EXPECT_EQ(w.navigate(kNavIsMarked), 1u);
    EXPECT_EQ(w.MarkedRecords(), (std::vector<MailHeaderRecord*>{rows[0], rows[1]}));
    EXPECT_TRUE(Button(kCtlDelete)->isEnabled());
    EXPECT_EQ(w.navigate(kNavToggleMark), r1);
    EXPECT_EQ(w.navigate(kNavIsMarked), 0u);
    EXPECT_EQ(w.navigate(kNavFocused), r1);
    EXPECT_EQ(w.navigate(kNavNext), r2);
    EXPECT_EQ(w.navigate(kNavNext), 0u);
    EXPECT_EQ(w.navigate(kNavFocused), r2) << "no row below: the focus stays";
    EXPECT_EQ(w.navigate(kNavPrevious), r1);
    EXPECT_EQ(w.navigate(99), 0u);
    w.list()->setCurrentItem(nullptr);
    for (int code = 0; code <= 6; ++code) EXPECT_EQ(w.navigate(code), 0u) << "no focus, code " << code;
}

// Only the first record stays new, so there is one row, the header uses the singular text, and
// every neighbour code returns 0.
TEST_F(NotificationWindowTest, ASingleRowHasNoNeighbours) {
    for (MailHeaderRecord* r = list_.head()->next; r; r = r->next) r->isNew = 0;
    state_.newCount = 1;
    NotificationWindow& w = Open(kTemplateOverview);
    EXPECT_EQ(HeaderText(), "Sie haben eine Nachricht erhalten.");
    for (int code : {kNavNext, kNavPrevious, kNavPeekNext, kNavPeekPrevious}) EXPECT_EQ(w.navigate(code), 0u) << code;
}

// The table shows Delete visible only with AllowDelete, and Start Mailer enabled only while
// StartMail is 0. Preview is visible when MaxPreview or MailPreview is nonzero, and enabled only
// with a nonzero MailPreview.
TEST_F(NotificationWindowTest, ButtonsFollowTheSettings) {
    struct Case {
        int allowDelete, maxPreview, mailPreview, startMail;
        bool previewShown, previewEnabled, deleteShown, mailerEnabled;
    };
    const Case cases[] = {{1, 999, 1, 0, true, true, true, true},
                          {0, 0, 0, 0, false, false, false, true},
                          {0, 5, 0, 1, true, false, false, false},
                          {1, 0, 2, 1, true, true, true, false}};
    for (const Case& c : cases) {
        settings_.action.AllowDelete = c.allowDelete;
        settings_.action.MaxPreview = static_cast<uint16_t>(c.maxPreview);
        settings_.action.MailPreview = static_cast<uint16_t>(c.mailPreview);
        settings_.action.StartMail = c.startMail;
        Open(kTemplateOverview);
        EXPECT_EQ(!Button(kCtlPreview)->isHidden(), c.previewShown);
        EXPECT_EQ(Button(kCtlPreview)->isEnabled(), c.previewEnabled);
        EXPECT_EQ(!Button(kCtlDelete)->isHidden(), c.deleteShown);
        EXPECT_EQ(Button(kCtlStartMailer)->isEnabled(), c.mailerEnabled);
        window_.reset();
    }
}

// Start Mailer hands CMD_START_MAILER to the post callback and then closes with result 1.
TEST_F(NotificationWindowTest, StartMailerPostsTheCommandAndCloses) {
    NotificationWindow& w = Open(kTemplateOverview);
    QTest::mouseClick(Button(kCtlStartMailer), Qt::LeftButton);
    EXPECT_EQ(posted_, std::vector<int>{CMD_START_MAILER});
    EXPECT_EQ(state_.notificationWindow, nullptr);
    EXPECT_EQ(w.result(), 1);
}

// While the auto-close countdown runs, a hangup disconnects, disables the button and leaves the
// window open.
TEST_F(NotificationWindowTest, HangupButtonKeepsTheWindowWhileTheAutoCloseRuns) {
    state_.selfDialed = 1;
    settings_.header.AutoSize = 0;
    NotificationWindow& w = Open(kTemplateOverview);
    QTest::mouseClick(Button(kCtlHangup), Qt::LeftButton);
    EXPECT_EQ(disconnects_, 1);
    EXPECT_FALSE(Button(kCtlHangup)->isEnabled());
    EXPECT_EQ(state_.notificationWindow, &w);
    // With no auto-close the hang-up ends the window, without storing the columns.
    settings_.action.DialogTimeout = 0;
    NotificationWindow& w2 = Open(kTemplateOverview);
    QTest::mouseClick(Button(kCtlHangup), Qt::LeftButton);
    EXPECT_EQ(state_.notificationWindow, nullptr);
    EXPECT_EQ(w2.result(), 1);
    // The sentinel shows that the column widths were never written.
    EXPECT_EQ(Ini("Header", "Col1Width"), -12345);
}

// Closing activates the window saved in previousForeground through the desktop, and it also
// acknowledges.
TEST_F(NotificationWindowTest, ClosingReturnsToThePreviousForegroundWindow) {
    desktop_.windows[55] = {"Editor", 9};
    state_.previousForeground = 55;
    Open(kTemplateShort).cancel();
    EXPECT_EQ(desktop_.activated, std::vector<WindowId>{55});
    EXPECT_EQ(state_.attentionAck.load(), 1);
}

// Forty extra rows make the list scroll. One notch (120) moves the bar by one line: down for -120,
// up for +120. From 5 that gives 6, then 4. Any wheel turn sets attentionAck again after it was
// cleared.
TEST_F(NotificationWindowTest, WheelScrollsOneLineAndAcknowledges) {
    for (int i = 0; i < 40; ++i) Add("x@example.org", "Nachricht " + std::to_string(i), i, i);
    state_.newCount = 43;
    NotificationWindow& w = Open(kTemplateOverview);
    w.show();
    QScrollBar* bar = w.list()->verticalScrollBar();
    bar->setValue(5);
    state_.attentionAck = 0;
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), w.list()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.list()->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), 6);
    wheel(120);
    wheel(120);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(state_.attentionAck.load(), 1);
}

// F1 with the list focused, What's This on the AutoSize box and What's This on Close must report
// 133, 135 and 140 in that order. The short template with DialogReadHeader 0 reports 86 for Close.
TEST_F(NotificationWindowTest, ContextHelpIds) {
    NotificationWindow& w = Open(kTemplateOverview);
    w.show();
    w.list()->setFocus();
    QTest::keyClick(&w, Qt::Key_F1);
    QEvent whatsThis(QEvent::WhatsThis);
    QApplication::sendEvent(Control(&w, kCtlAutoSize), &whatsThis);
    QApplication::sendEvent(Button(kCtlClose), &whatsThis);
    EXPECT_EQ(help_, (std::vector<int>{133, 135, 140}));
    window_.reset();
    help_.clear();
    settings_.action.DialogReadHeader = 0;
    state_.newCount = 2;
    NotificationWindow& s = Open(kTemplateShort);
    QApplication::sendEvent(Control(&s, kCtlClose), &whatsThis);
    EXPECT_EQ(help_, std::vector<int>{86});
}

}  // namespace
}  // namespace melder
