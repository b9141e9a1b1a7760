// The overview window on a real desktop: real clicks on the column
// header, a screenshot with German umlauts, and closing by itself.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "gui_ui/x_desktop.h"
#include "platform/desktop_windows.h"
#include "platform/dialog_template.h"
#include "state/ini_file.h"
#include "support/temp_dir.h"
#include "ui/notification_templates.h"
#include "ui/notification_window.h"

namespace melder {
namespace {

// Shows the overview with three Windows-1252 records. It clicks the subject header twice through
// xdotool and checks the stored sort and row order. Then it takes a screenshot and lets the
// shortened countdown close the window.
TEST(OverviewOnDesktop, HeaderClicksSortScreenshotAndAutoClose) {
    REQUIRE_X_DESKTOP();
    const test::TempDir dir;
    // The window writes the sort order into this ini file, which is how the test sees each click
    // take effect.
    IniFile ini(dir.File("melder.ini"));
    Settings settings;
    settings.action.DialogReadHeader = 1;
    settings.action.DialogTimeout = 2;
    settings.action.MailPreview = 1;
    settings.account.Mail = "mutt";
    AppState state;
    InstanceInfo instance;
    // The name is Windows-1252 bytes; the title check below expects it as UTF-8.
    instance.instanceName = "B\xFC" "ro";
    instance.aviPath = MELDER_SOURCE_DIR "/src/res/melder.avi";
    MailList list;
    struct Row {
        const char* sender;
        const char* subject;
        const char* date;
        int size;
    };
    // Windows-1252 texts: \xFC u-umlaut, \xF6 o-umlaut, \xE4 a-umlaut, \xDF sharp s, \xC4 A-umlaut.
    const Row rows[] = {
        {"J\xFCrgen M\xFCller <jm@example.de>", "Gr\xFC\xDF" "e aus K\xF6ln", "12.03.24 09:15", 2300},
        {"\xC4rztekammer <info@example.de>", "\xC4nderung der \xD6" "ffnungszeiten", "11.03.24 17:02", 18000},
        {"Stra\xDF" "enbauamt <amt@example.de>", "Baustelle Hauptstra\xDF" "e", "13.03.24 07:45", 640},
    };
    for (const Row& r : rows) {
        MailHeaderRecord* rec = list.CreateMailRecord();
        rec->sender = r.sender;
        rec->subject = r.subject;
        rec->date = r.date;
        // Whole thousands, rounded down, with at least 1: 2300 gives "2 KB", 18000 gives "18 KB",
        // and 640 gives 0, so "1 KB".
        rec->sizeText = std::to_string(r.size / 1000 ? r.size / 1000 : 1) + " KB";
        rec->sizeBytes = r.size;
    }
    state.newCount = 3;
    auto desktop = CreateDesktopWindows();
    // All callbacks are null; the window runs without them here.
    NotificationContext context{settings, state, instance, list, ini, *desktop, nullptr, nullptr, nullptr, nullptr, nullptr};

    NotificationWindow window(context, kTemplateOverview);
    window.show();
    // The window must be on screen before real clicks and screenshots can reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Die Post ist da ... [B\xC3\xBCro]");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ControlAs<QLabel>(&window, kCtlAnimation)->pixmap().isNull(); }, 2000))
        << "the animation shows its frames";

    // Two real clicks on "Betreff", apart by more than a double click.
    QHeaderView* header = window.list()->header();
    // A point 10 px into section 1, halfway down the header. It is mapped to screen coordinates
    // because xdotool moves the real pointer.
    const QPoint local(header->sectionViewportPosition(1) + 10, header->height() / 2);
    const QPoint global = header->viewport()->mapToGlobal(local);
    // A failed ASSERT inside the lambda ends only the lambda. The test then fails at the next wait
    // for HeaderSort.
    auto click = [&] {
        ASSERT_TRUE(test::g_session->XDoTool(
            {"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click", "1"}));
    };
    click();
    // The ini write happens in the event loop, so the test polls it; -1 stands for a missing
    // entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ini.ReadInt("Action", "HeaderSort", -1) == 1; }, 5000));
    // Waits longer than a double click lasts, so the second click counts as a separate single
    // click.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ini.ReadInt("Action", "HeaderSort", -1) == 5; }, 5000));
    std::vector<std::string> subjects;
    for (MailHeaderRecord* r : window.RowRecords()) subjects.push_back(*r->subject);
    // G, B, Ä is descending only if Ä sorts with A. By raw byte value 0xC4 would come first.
    EXPECT_EQ(subjects, (std::vector<std::string>{"Gr\xFC\xDF" "e aus K\xF6ln", "Baustelle Hauptstra\xDF" "e",
                                                  "\xC4nderung der \xD6" "ffnungszeiten"}));
    // The sender was stored as Windows-1252 bytes; the tree shows it converted to the umlauts
    // written here.
    EXPECT_EQ(window.list()->topLevelItem(0)->text(0), QString::fromUtf8("Jürgen Müller <jm@example.de>"));
    // By now state.attentionAck must be 1.
    EXPECT_EQ(state.attentionAck.load(), 1);

    // Gives the re-sorted list time to repaint before the screenshot.
    QTest::qWait(300);
    const std::string shot = test::g_session->Screenshot("overview_umlauts");
    EXPECT_FALSE(shot.empty());

    // The auto-close countdown, with minutes made short: DialogTimeout 2
    // ticks and the window closes by itself.
    window.SetTimerPeriods(40, 40);
    window.refresh(0);
    // The window must clear state.notificationWindow and then hide, ending with result 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.notificationWindow == nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    EXPECT_EQ(window.result(), 1);
}

}  // namespace
}  // namespace melder
