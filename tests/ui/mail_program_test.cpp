/*
 * Checks title matching and the mail program command. ActivateMailerTest hands MailProgramService
 * a context whose callbacks write into fixture fields: the no-mail count, the shift flag, the
 * spawned command lines and the pid-to-window lookup. Each test arranges the fake desktop and
 * these flags, calls ActivateMailer, LaunchMailProgram or FindMailerWindow, and then inspects the
 * fields, the records' new flags and the state counters.
 */
#include "ui/mail_program.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/scripted_presenter.h"
#include "ui/fake_desktop.h"

namespace melder {
namespace {

using test::FakeDesktop;

// Case matters: "*Eudora*" misses the title "EUDORA", while "*EUDORA*" finds window 12. A result
// of 0 means no window matched.
TEST(FindWindowByTitle, MatchesCaseSensitivelyInWindows1252) {
    FakeDesktop desktop;
    desktop.windows[10] = {"Outlook Express", 1};
    desktop.windows[11] = {"Posteingang - Outlook Express", 2};
    desktop.windows[12] = {"EUDORA", 3};
    desktop.windows[13] = {"Gr\xFC\xDF" "e - Posteingang", 4};
    EXPECT_EQ(FindWindowByTitle(desktop, "Posteingang*Outlook Express*"), 11u);
    EXPECT_EQ(FindWindowByTitle(desktop, "*Eudora*"), 0u);
    EXPECT_EQ(FindWindowByTitle(desktop, "*EUDORA*"), 12u);
    EXPECT_EQ(FindWindowByTitle(desktop, "Gr\xFC\xDF" "e*"), 13u);
    EXPECT_EQ(FindWindowByTitle(desktop, "Gr\xDC*"), 0u);
}

// The mail program command with a desktop, a spawner and a tray that the
// test controls.
class ActivateMailerTest : public testing::Test {
protected:
    // presenter_ is declared before presenterScope_, so it is already constructed when its address
    // is passed here. The failure tests read the shown messages back from presenter_.shown.
    ActivateMailerTest() : presenterScope_(&presenter_) {
        settings_.account.Mail = "mutt -F /etc/muttrc";
        settings_.account.MailTitle = "*Mutt*";
        state_.newCount = 2;
        state_.filteredCount = 1;
        state_.countdown = 7;
        // All three records start as new, so NewFlags() == 3 means they were left alone and 0
        // means all were marked seen.
        for (int i = 0; i < 3; ++i) list_.CreateMailRecord()->isNew = 1;
    }

    // Each call builds a fresh service over the same fixture state. The spawner records the line
    // and the countdown at that moment, and returns spawnError_ with pid 0 on error or 4242
    // otherwise. On success it adds window newWindow_ for pid 4242, if one is set. The lookup
    // returns the lowest-id non-dialog window of the pid, or 0.
    MailProgramService Service() {
        MailProgramContext c{settings_, state_, list_, desktop_, [this] { ++noMailShown_; }, [this] { return shift_; },
                             [this](const std::string& line, long* pid) {
                                 spawned_.push_back(line);
                                 countdownDuringSpawn_ = state_.countdown;
                                 *pid = spawnError_ ? 0 : 4242;
                                 if (!spawnError_ && newWindow_) desktop_.windows[newWindow_] = {"xterm", 4242};
                                 return spawnError_;
                             },
                             [this](long pid) -> WindowId {
                                 for (auto& [id, w] : desktop_.windows)
                                     if (w.pid == pid && !w.dialog) return id;
                                 return 0;
                             }};
        return MailProgramService(std::move(c));
    }

    int NewFlags() const {
        int n = 0;
        for (MailHeaderRecord* r = list_.head(); r; r = r->next) n += r->isNew;
        return n;
    }

    Settings settings_;
    AppState state_;
    MailList list_;
    FakeDesktop desktop_;
    test::ScriptedPresenter presenter_;
    test::ScopedPresenter presenterScope_;
    std::vector<std::string> spawned_;
    int spawnError_ = 0;
    WindowId newWindow_ = 0;
    int32_t countdownDuringSpawn_ = 0;
    bool shift_ = false;
    int noMailShown_ = 0;
};

// Shift skips both the window and the spawn, yet it still clears the records and counters and
// calls the no-mail callback once.
TEST_F(ActivateMailerTest, ShiftOnlyMarksEverythingAsSeen) {
    desktop_.windows[5] = {"Mutt: Posteingang", 99};
    shift_ = true;
    Service().ActivateMailer();
    EXPECT_TRUE(spawned_.empty());
    EXPECT_TRUE(desktop_.activated.empty());
    EXPECT_EQ(NewFlags(), 0);
    EXPECT_EQ(state_.newCount.load(), 0);
    EXPECT_EQ(state_.filteredCount, 0);
    EXPECT_EQ(noMailShown_, 1);
    EXPECT_EQ(state_.countdown, 7);
}

// The third field makes window 5 iconic, so the service has to restore it before activating it.
// The countdown ends back at 7.
TEST_F(ActivateMailerTest, AMinimisedRunningMailerIsRestoredNotStartedTwice) {
    desktop_.windows[5] = {"Mutt: Posteingang", 99, true};
    Service().ActivateMailer();
    EXPECT_TRUE(spawned_.empty());
    EXPECT_EQ(desktop_.restored, std::vector<WindowId>{5});
    EXPECT_EQ(desktop_.activated, std::vector<WindowId>{5});
    EXPECT_EQ(state_.mailerWindow, 5u);
    EXPECT_EQ(NewFlags(), 0);
    EXPECT_EQ(state_.newCount.load(), 0);
    EXPECT_EQ(noMailShown_, 1);
    EXPECT_EQ(state_.countdown, 7) << "countdown restored";
}

// In the withdrawn case the window is iconic and RestoreNoActivate fails. In the refused case it
// is not iconic but Activate fails. Both must fall through to a spawn.
TEST_F(ActivateMailerTest, StartsTheProgramWhenItsWindowCannotBeBroughtUp) {
    struct Case {
        const char* name;
        bool withdrawn;
        bool refuse;
    };
    for (const Case& c : {Case{"withdrawn", true, false}, Case{"activation refused", false, true}}) {
        spawned_.clear();
        desktop_.windows.clear();
        desktop_.windows[5] = {"Mutt: Posteingang", 99, !c.refuse, c.withdrawn};
        desktop_.refuseActivation = c.refuse;
        // Reset so that a handle found in the previous round cannot carry over.
        state_.mailerWindow = 0;
        Service().ActivateMailer();
        EXPECT_EQ(spawned_, std::vector<std::string>{"mutt -F /etc/muttrc"}) << c.name;
    }
}

// Window 3 belongs to pid 1, so only the window that the spawner adds for pid 4242 can become
// mailerWindow.
TEST_F(ActivateMailerTest, StartsTheProgramAndTakesTheWindowOfItsProcess) {
    newWindow_ = 77;
    desktop_.windows[3] = {"unrelated", 1};
    settings_.account.Mail = "xterm -T \"Post f\xFCr mich\"";
    Service().ActivateMailer();
    // The Windows-1252 setting reaches the spawner as UTF-8.
    EXPECT_EQ(spawned_, std::vector<std::string>{"xterm -T \"Post f\xC3\xBCr mich\""});
    // The countdown reads -1 while the spawner runs, and afterwards it is back at 7.
    EXPECT_EQ(countdownDuringSpawn_, -1) << "no timed check while the program starts";
    EXPECT_EQ(state_.mailerWindow, 77u);
    EXPECT_EQ(state_.countdown, 7);
    EXPECT_EQ(NewFlags(), 0);
    EXPECT_EQ(state_.newCount.load(), 0);
}

// ENOENT is 2, so the message carries that code followed by the system text for it. Nothing else
// may change: the countdown, the new flags, newCount and the no-mail callback stay as they were.
TEST_F(ActivateMailerTest, AFailedStartShowsString28AndChangesNothingElse) {
    spawnError_ = ENOENT;
    Service().ActivateMailer();
    ASSERT_EQ(presenter_.shown.size(), 1u);
    const std::string& text = presenter_.shown[0].text;
    EXPECT_NE(text.find("\"mutt -F /etc/muttrc\" konnte nicht gestartet werden"), std::string::npos) << text;
    EXPECT_NE(text.find("Fehlercode 2:  No such file or directory"), std::string::npos) << text;
    // The 0xF0 mask keeps only the bits that are compared with kMbIconExclamation.
    EXPECT_EQ(presenter_.shown[0].flags & 0xF0u, unsigned{kMbIconExclamation});
    EXPECT_EQ(state_.countdown, 7);
    EXPECT_EQ(NewFlags(), 3);
    EXPECT_EQ(state_.newCount.load(), 2);
    EXPECT_EQ(noMailShown_, 0);
}

// With no command configured, the explanation is shown instead of a spawn and the records keep
// their new flags.
TEST_F(ActivateMailerTest, WithoutAMailProgramExplainsWithString27) {
    settings_.account.Mail.clear();
    Service().ActivateMailer();
    ASSERT_EQ(presenter_.shown.size(), 1u);
    EXPECT_NE(presenter_.shown[0].text.find("Doppelklick"), std::string::npos);
    EXPECT_TRUE(spawned_.empty());
    EXPECT_EQ(NewFlags(), 3);
}

// newWindow_ is 0, so no window appears for the spawned pid. The service then falls back to
// MailTitle "*Mutt*" and finds window 8. With MailTitle empty it finds nothing, and mailerWindow
// becomes 0 even though the launch still returns 0.
TEST_F(ActivateMailerTest, LaunchFallsBackToTheTitleWhenTheProcessShowsNoWindow) {
    desktop_.windows[8] = {"Mutt: Posteingang", 1234};  // another process, e.g. a launcher's child
    EXPECT_EQ(Service().LaunchMailProgram("mutt"), 0);
    EXPECT_EQ(state_.mailerWindow, 8u);
    settings_.account.MailTitle.clear();
    EXPECT_EQ(Service().LaunchMailProgram("mutt"), 0);
    EXPECT_EQ(state_.mailerWindow, 0u);
}

// The first search fails on an empty desktop, and the second finds window 9. After 9 is erased and
// the title cleared, the search fails but leaves the stale 9 in place. Window 10's bare title
// "Mutt" matches "*Mutt*", so a star also matches nothing.
TEST_F(ActivateMailerTest, FindMailerWindowKeepsAStaleHandleWithoutTitle) {
    MailProgramService service = Service();
    EXPECT_FALSE(service.FindMailerWindow());
    desktop_.windows[9] = {"Mutt: Posteingang", 5};
    EXPECT_TRUE(service.FindMailerWindow());
    EXPECT_EQ(state_.mailerWindow, 9u);
    desktop_.windows.erase(9);
    settings_.account.MailTitle.clear();
    EXPECT_FALSE(service.FindMailerWindow());
    EXPECT_EQ(state_.mailerWindow, 9u) << "stale handle kept";
    settings_.account.MailTitle = "*Mutt*";
    desktop_.windows[10] = {"Mutt", 5};
    EXPECT_TRUE(service.FindMailerWindow());
    EXPECT_EQ(state_.mailerWindow, 10u);
}

}  // namespace
}  // namespace melder
