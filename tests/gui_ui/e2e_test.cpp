// The whole program in this process on the test desktop, with this
// layer's services, against a real Dovecot: new mail opens the overview
// with one row per new message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "core/startup.h"
#include "gui_ui/x_desktop.h"
#include "pop3/pop3_headers.h"
#include "state/scramble.h"
#include "support/child_process.h"
#include "support/dovecot_server.h"
#include "support/temp_dir.h"
#include "ui/ui_services.h"

namespace melder {
namespace {

// Builds one complete message with CRLF line ends. The from and subject values go into the header
// unchanged, so callers can pass RFC 2047 encoded-words. The Date is fixed, and id makes each
// Message-ID unique.
std::string Message(const std::string& from, const std::string& subject, const std::string& id) {
    return "From: " + from + "\r\nTo: post@example.org\r\nSubject: " + subject +
           "\r\nDate: Tue, 12 Mar 2024 09:15:00 +0100\r\nMessage-ID: <" + id +
           "@example.org>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n\r\nHallo.\r\n";
}

// Puts two messages into post's mailbox on a real Dovecot, writes a configuration that points at
// it, and runs MelderMain in this process. A 100 ms timer waits for the overview, records its rows
// and title, takes a screenshot and ends the event loop. Exit code 0 means it was seen; 1 means 30
// s passed.
TEST(ProgramOnDesktop, NewMailOpensTheOverviewWithItsRows) {
    REQUIRE_X_DESKTOP();
    test::DovecotServer dovecot;
    std::string error;
    const std::vector<test::DovecotUser> users{
        {"post", "geheim",
         {Message("=?ISO-8859-1?Q?J=FCrgen_M=FCller?= <jm@example.de>", "=?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?=", "a1"),
          Message("amt@example.de", "Baustelle", "a2")}}};
    // A missing or failing Dovecot skips the test instead of failing it.
    if (!dovecot.Start(users, &error)) GTEST_SKIP() << "no Dovecot: " << error;

    const test::TempDir dir;
    std::string pass = "geheim";
    // The Pass entry gets the scrambled form, not the plain password given to the Dovecot user.
    ScramblePassword(pass, 4826159, 1);
    // The port comes from the running server, so the program polls this test's Dovecot and no
    // fixed port.
    ASSERT_TRUE(test::WriteBytes(
        dir.File("melder.ini"),
        "[Account]\r\nVersion=122\r\nHost=127.0.0.1\r\nPort=" + std::to_string(dovecot.port()) +
            "\r\nUser=post\r\nPass=" + pass +
            "\r\nPoll=10\r\n[Action]\r\nShowDialog=1\r\nDialogReadHeader=1\r\nDialogTimeout=0\r\n"
            "CheckOnStartup=1\r\nPlaySound=0\r\nUseScrollLock=0\r\nHeaderSort=1\r\n"));

    StartupServices services;
    services.makeWindows = [](const ProgramObjects& objects) {
        TrayServices t = MakeUiTrayServices(objects);
        auto headers = std::make_shared<MailHeaderPass>();
        t.headerPass = headers.get();
        // The returned owner now holds both the old owner and the header pass, so the raw pointer
        // in t.headerPass stays valid as long as t.owner lives.
        t.owner = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<MailHeaderPass>>>(t.owner, headers);
        return t;
    };

    std::vector<std::string> subjects;
    QString title;
    std::string shot;
    int waited = 0;
    QTimer watch;
    // Each tick adds 100 ms to waited, so the 30000 limit is reached after 300 ticks without a
    // matching window.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        waited += 100;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<NotificationWindow*>(w);
            // The window must be shown and hold both rows; the first tick may see it with fewer
            // rows while the headers still arrive.
            if (!window || !window->isVisible() || window->RowRecords().size() < 2) continue;
            // value_or keeps a record without a subject from throwing; it shows up as an empty
            // string instead.
            for (MailHeaderRecord* r : window->RowRecords()) subjects.push_back(r->subject.value_or(""));
            title = window->windowTitle();
            // The watch stops before anything else, so a later tick cannot collect the rows a
            // second time.
            watch.stop();
            // The window pointer is captured by value because the loop variable is gone when this
            // runs 500 ms later. The delay lets it paint before the screenshot, and the exit comes
            // 200 ms after cancel.
            QTimer::singleShot(500, [&, window] {
                shot = test::g_session->Screenshot("overview_after_check");
                window->cancel();
                QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
            });
            return;
        }
        // On timeout MelderMain returns with subjects still empty, so the first assertion below
        // fails with its message.
        if (waited > 30000) QCoreApplication::exit(1);
    });
    watch.start(100);

    // The strings in args must outlive the call, because argv holds pointers into them. The
    // closing nullptr follows the C convention for argv.
    std::vector<std::string> args{"melder", "-i", dir.File("melder.ini"), "-p", "E2E"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Blocks in the program's event loop until one of the timer's QCoreApplication::exit calls.
    MelderMain(static_cast<int>(args.size()), argv.data(), services);

    ASSERT_EQ(subjects.size(), 2u) << "the overview did not show the new mail";
    // HeaderSort 1: subjects ascending.
    EXPECT_EQ(subjects, (std::vector<std::string>{"Baustelle", "Gr\xFC\xDF" "e aus K\xF6ln"}));
    // The instance name given with -p appears in brackets in the title.
    EXPECT_EQ(title, "Die Post ist da ... [E2E]");
    EXPECT_FALSE(shot.empty());
    dovecot.Stop();
}

}  // namespace
}  // namespace melder
