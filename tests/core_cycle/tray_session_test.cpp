// The running program's pieces around the main window, with the real tray
// (its trace shows what it was asked to show) and real history files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/main_window.h"
#include "core/tray_session.h"
#include "state/app_state.h"
#include "state/history.h"
#include "state/ini_file.h"
#include "state/mail_list.h"
#include "state/settings.h"

namespace melder::test {
namespace {

// dir is declared before ini, so the temporary directory exists when the member initialiser builds
// the ini path. The environment variable makes the real tray append each operation to tray.trace.
class TraySessionTest : public ::testing::Test {
protected:
    TraySessionTest() : ini(Path("melder.ini")) {
        instance.tooltipPrefix = "Post: ";
        instance.configDir = dir.path().toStdString();
        instance.historyPath = Path("melder.his");
        setenv("MELDER_TRAY_TRACE", Path("tray.trace").c_str(), 1);
    }
    // Unset so later tests do not write a trace.
    ~TraySessionTest() override { unsetenv("MELDER_TRAY_TRACE"); }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Writes a history of records with distinct uidl values "uid0", "uid1", and so on, and the
    // given newCount.
    void WriteHistory(int records, int32_t newCount) {
        MailList list;
        for (int i = 0; i < records; ++i) list.CreateMailRecord()->uidl = "uid" + std::to_string(i);
        AppState saved;
        saved.newCount = newCount;
        ASSERT_TRUE(SaveHistory(instance.historyPath, list, saved));
    }

    // Returns the whole trace, or an empty string when the file does not exist yet.
    std::string Trace() const {
        std::ifstream in(Path("tray.trace"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir dir;
    AppState state;
    Settings settings;
    InstanceInfo instance;
    IniFile ini;
};

// Exactly 100 records shows no loading icon and 101 shows it. The trace is removed and iconShown
// reset for each pass, so only that pass's operations are seen.
TEST_F(TraySessionTest, LoadingIconOnlyForMoreThanAHundredRecords) {
    for (int records : {100, 101}) {
        WriteHistory(records, 0);
        std::remove(Path("tray.trace").c_str());
        state.iconShown = 0;
        TraySession session(state, settings, instance, ini, nullptr, nullptr);
        session.ShowLoadingIconForLargeHistory();
        const bool shown = Trace().find("add icon=134 tip=Initialisierung ...") != std::string::npos;
        EXPECT_EQ(shown, records > 100) << records;
        EXPECT_EQ(state.iconShown, records > 100 ? 1 : 0);
        EXPECT_EQ(session.mail().size(), 0u) << "counting loads nothing";
    }
}

// Reloading after a load must replace the two records, not append two more, and must keep
// newCount.
TEST_F(TraySessionTest, ReloadReplacesTheListInsteadOfDoublingIt) {
    WriteHistory(2, 2);
    TraySession session(state, settings, instance, ini, nullptr, nullptr);
    session.LoadHistory();
    EXPECT_EQ(session.mail().size(), 2u);
    EXPECT_EQ(state.newCount, 2);
    session.window().Reload(0);
    EXPECT_EQ(session.mail().size(), 2u);
    EXPECT_EQ(state.newCount, 2);
}

// Destroy alone must write the history, which LoadHistory then reads back as one record with
// newCount 1.
TEST_F(TraySessionTest, DestructionSavesTheHistory) {
    TraySession session(state, settings, instance, ini, nullptr, nullptr);
    session.mail().CreateMailRecord()->uidl = "neu";
    state.newCount = 1;
    session.window().Destroy();
    // The end of the event loop is posted; this test runs no loop to end.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    MailList loaded;
    AppState after;
    EXPECT_EQ(LoadHistory(0, instance.historyPath, loaded, after), 1);
    EXPECT_EQ(after.newCount, 1);
    EXPECT_NE(Trace().find("delete"), std::string::npos);
}

struct NoMailRow {
    int showIcon;
    int active;
    const char* trace;
};

class NoMailState : public TraySessionTest, public ::testing::WithParamInterface<NoMailRow> {};

// What the mail program's start leaves in the tray.
TEST_P(NoMailState, IdleIconWithStringSixOrNoIcon) {
    settings.action.ShowIcon = GetParam().showIcon;
    settings.account.Active = GetParam().active;
    TraySession session(state, settings, instance, ini, nullptr, nullptr);
    session.window().display().Show(106, "Post: 2 Nachrichten sind da");
    session.window().ShowNoMailState();
    const std::string trace = Trace();
    // The search from size() - 2 skips the trace's final newline and finds the one before it, so
    // substr yields only the last line. With a single line, rfind gives npos and npos + 1 is 0, so
    // the whole text is used.
    EXPECT_EQ(trace.substr(trace.rfind('\n', trace.size() - 2) + 1), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoMailState,
                         ::testing::Values(NoMailRow{1, 1, "modify icon=105 tip=Post: Keine Post da\n"},
                                           NoMailRow{1, 0, "modify icon=128 tip=Post: Keine Post da\n"},
                                           NoMailRow{0, 1, "delete\n"}));

}  // namespace
}  // namespace melder::test
