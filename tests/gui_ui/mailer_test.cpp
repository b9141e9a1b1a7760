// The user's mail program on a real desktop: started once, found by its
// title pattern, brought back from the task bar instead of started again.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTest>

#include "gui_ui/x_desktop.h"
#include "platform/process.h"
#include "support/scripted_presenter.h"
#include "ui/mail_program.h"

namespace melder {
namespace {

// Runs a real xterm as the mail program. SetUp sets a count, a countdown and one new record, so
// the test can check what ActivateMailer resets and what it leaves alone.
class MailerOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_DESKTOP();
        desktop_ = CreateDesktopWindows();
        // The -T title matches the MailTitle pattern below. sleep 120 keeps the window open long
        // enough for the test.
        settings_.account.Mail = "xterm -T \"Mutt: Posteingang (Melder-Test)\" -e sleep 120";
        settings_.account.MailTitle = "Mutt: Posteingang*";
        state_.countdown = 9;
        state_.newCount = 1;
        list_.CreateMailRecord()->isNew = 1;
    }
    // Sends SIGTERM to every started pid, then waits up to 5 s for each, so no xterm outlives the
    // test.
    void TearDown() override {
        for (long pid : started_)
            if (pid > 0) kill(static_cast<pid_t>(pid), SIGTERM);
        for (long pid : started_) test::WaitFor([pid] { return !ProcessAlive(pid); }, 5000);
    }

    // The spawn callback wraps SpawnProgram and records a pid only when it returns 0. That makes
    // started_ the list of what really started. The first callback counts its calls in noMail_.
    MailProgramService Service() {
        return MailProgramService(MailProgramContext{settings_, state_, list_, *desktop_, [this] { ++noMail_; },
                                                     [] { return false; },
                                                     [this](const std::string& line, long* pid) {
                                                         const int rc = SpawnProgram(line, pid);
                                                         if (rc == 0) started_.push_back(*pid);
                                                         return rc;
                                                     },
                                                     nullptr});
    }

    // Counts top-level windows whose title, read up to 199 characters, starts with the prefix.
    // rfind(..., 0) == 0 is a starts-with test.
    int MatchingWindows() {
        int n = 0;
        for (WindowId w : desktop_->TopLevelWindows())
            if (desktop_->Title(w, 199).rfind("Mutt: Posteingang", 0) == 0) ++n;
        return n;
    }

    std::unique_ptr<DesktopWindows> desktop_;
    Settings settings_;
    AppState state_;
    MailList list_;
    std::vector<long> started_;
    int noMail_ = 0;
};

TEST_F(MailerOnDesktop, StartedOnceFoundByTitleAndRestoredWhenMinimised) {
    MailProgramService mailer = Service();
    EXPECT_FALSE(mailer.FindMailerWindow()) << "not running yet";

    // No window exists yet, so this start spawns the program and stores its window in
    // state_.mailerWindow.
    mailer.ActivateMailer();
    ASSERT_EQ(started_.size(), 1u);
    const WindowId window = state_.mailerWindow;
    ASSERT_NE(window, 0u) << "the new program's window was not found";
    EXPECT_EQ(desktop_->ProcessId(window), started_[0]) << "the window of the started process";
    EXPECT_EQ(desktop_->Title(window, 199), "Mutt: Posteingang (Melder-Test)");
    // Starting the mail program clears the new count and the record's isNew flag. It leaves the
    // countdown at 9 and calls the counting callback once.
    EXPECT_EQ(state_.newCount.load(), 0);
    EXPECT_EQ(list_.head()->isNew, 0);
    EXPECT_EQ(state_.countdown, 9);
    EXPECT_EQ(noMail_, 1);

    // The "mail program active" test that holds timed checks back, also
    // for a window known only by its title.
    state_.mailerWindow = 0;
    // With the stored id cleared, the window is found again by its title alone.
    EXPECT_TRUE(mailer.FindMailerWindow());
    EXPECT_EQ(state_.mailerWindow, window);

    ASSERT_TRUE(test::g_session->XDoTool({"windowminimize", std::to_string(window)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop_->IsIconic(window); }, 5000)) << "xdotool could not minimise";

    // The window is only minimised, so activation must restore it and must not spawn a second
    // copy.
    mailer.ActivateMailer();
    EXPECT_EQ(started_.size(), 1u) << "no second copy";
    EXPECT_EQ(MatchingWindows(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop_->IsIconic(window); }, 5000)) << "restored";
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop_->ActiveWindow() == window; }, 5000)) << "brought to the front";

    // Closing it as its close box would: the program ends.
    EXPECT_TRUE(desktop_->Close(window));
    EXPECT_TRUE(test::WaitFor([&] { return !ProcessAlive(started_[0]); }, 5000));
    EXPECT_FALSE(mailer.FindMailerWindow());
}

// When the spawn fails, SpawnProgram returns non-zero, so started_ stays empty. The presenter gets
// one message with the error code, and the mail stays new.
TEST_F(MailerOnDesktop, AProgramThatCannotStartLeavesTheMailNew) {
    settings_.account.Mail = "/nonexistent/mailer";
    MailProgramService mailer = Service();
    test::ScriptedPresenter presenter;
    // For this scope, messages go to the scripted presenter instead of a real dialog.
    test::ScopedPresenter scope(&presenter);
    mailer.ActivateMailer();
    ASSERT_EQ(presenter.shown.size(), 1u);
    // The message text is printed on failure so the actual wording can be seen.
    EXPECT_NE(presenter.shown[0].text.find("Fehlercode 2:"), std::string::npos) << presenter.shown[0].text;
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(list_.head()->isNew, 1);
    EXPECT_EQ(state_.newCount.load(), 1);
}

}  // namespace
}  // namespace melder
