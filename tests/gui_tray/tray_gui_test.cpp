// The program in a real tray: docking, the right-click menu, a check of a
// Dovecot mailbox from the menu, the requests of a second start, the end,
// and the demo mailbox. What the tray shows is read from the program's tray
// trace (MELDER_TRAY_TRACE) and from the icon's pixels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "state/scramble.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/dovecot_server.h"
#include "support/x_session.h"

namespace melder::test {
namespace {

// Every wait in this file gives up after 20 s.
constexpr int kWaitMs = 20000;

// A minimal message with CRLF line ends; n makes the sender, the Message-ID and the body unique.
std::string Message(int n, const std::string& subject) {
    return "From: Absender " + std::to_string(n) + " <absender" + std::to_string(n) +
           "@example.org>\r\nTo: anna@localhost\r\nSubject: " + subject +
           "\r\nDate: Mon, 10 Jan 2000 12:00:00 +0100\r\nMessage-ID: <m" + std::to_string(n) +
           "@example.org>\r\n\r\nText " + std::to_string(n) + "\r\n";
}

// What the icon looks like, told by the colours our pictures use.
enum class Look { Idle, NewMail, Checking, Other };

// Reads each pixel as red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Over 3 yellow and
// over 3 red pixels means new mail; otherwise over 3 blue means checking; no pixel of any of the
// three colours means idle. Two red pixels and nothing else gives Other.
Look LookOf(const std::vector<uint32_t>& pixels) {
    int yellow = 0, red = 0, blue = 0;
    for (uint32_t p : pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 235 && g > 215 && b > 120 && b < 200) ++yellow;
        if (r > 170 && g < 90 && b < 90) ++red;
        if (b > 170 && r < 90 && g < 150) ++blue;
    }
    if (yellow > 3 && red > 3) return Look::NewMail;
    if (blue > 3) return Look::Checking;
    if (yellow == 0 && red == 0 && blue == 0) return Look::Idle;
    return Look::Other;
}

class TrayGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XSessionAvailable()) GTEST_SKIP() << "Xvfb, openbox, trayer, xdotool or import missing";
        if (!DovecotAvailable()) GTEST_SKIP() << "dovecot missing";
        std::string error;
        // Two mailboxes: anna holds three messages and bert one, and WriteConfig switches between
        // them.
        ASSERT_TRUE(dovecot.Start({{"anna", "rosen", {Message(1, "Eins"), Message(2, "Zwei"), Message(3, "Drei")}},
                                   {"bert", "tulpen", {Message(4, "Vier")}}},
                                  &error))
            << error;
        // WithTray decides whether the session gets a tray; NoTrayGui turns it off.
        ASSERT_TRUE(x.Start(&error, WithTray())) << error;
        dir = x.dir();
        trace = dir + "/tray.trace";
        // Set before any Start, so every spawned program inherits the trace path.
        setenv("MELDER_TRAY_TRACE", trace.c_str(), 1);
    }

    void TearDown() override {
        // Each spawned process is stopped, with 5 s of grace, before the X session and Dovecot go.
        for (pid_t pid : started) StopProcess(pid, 5000);
        unsetenv("MELDER_TRAY_TRACE");
        x.Stop();
        dovecot.Stop();
    }

    virtual bool WithTray() const { return true; }

    // The INI uses CRLF lines and the port Dovecot actually listens on. The password is stored in
    // its scrambled form, and checking on start-up, the sound and scroll lock are all off.
    void WriteConfig(const std::string& user, const std::string& password) {
        std::string stored = password;
        ScramblePassword(stored, 4826159, 1);
        WriteBytes(dir + "/melder.ini",
                  "[Account]\r\nVersion=122\r\nHost=127.0.0.1\r\nPort=" + std::to_string(dovecot.port()) +
                      "\r\nUser=" + user + "\r\nPass=" + stored +
                      "\r\nPoll=10\r\n[Action]\r\nCheckOnStartup=0\r\nPlaySound=0\r\nUseScrollLock=0\r\n");
    }

    pid_t Start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {MELDER_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        // Output goes to melder.log. Only a positive pid is recorded for TearDown to stop.
        pid_t pid = SpawnProcess(argv, dir + "/melder.log");
        if (pid > 0) started.push_back(pid);
        return pid;
    }

    // A second start: runs to its end.
    int SecondStart(const std::vector<std::string>& args) {
        // If the process has not ended within kWaitMs, the status comes back as -1.
        pid_t pid = Start(args);
        int status = -1;
        WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kWaitMs);
        return status;
    }

    bool Ended(pid_t pid) {
        // waitpid with WNOHANG reaps the child once it has ended.
        return WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, kWaitMs);
    }

    std::vector<std::string> Trace() const {
        std::vector<std::string> lines;
        // The whole trace file is read again on each call, so waits see lines written meanwhile.
        std::istringstream in(ReadBytes(trace));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    size_t CountTrace(const std::string& part) const {
        size_t n = 0;
        // A line counts once, however often it holds the part.
        for (const std::string& line : Trace()) n += line.find(part) != std::string::npos;
        return n;
    }
    bool WaitTrace(const std::string& part, size_t count = 1) const {
        // With count 2, this waits for the second occurrence, as the second right-click menu
        // needs.
        return WaitFor([&] { return CountTrace(part) >= count; }, kWaitMs);
    }

    unsigned long DockedIcon() const {
        unsigned long icon = 0;
        WaitFor(
            [&] {
                // Polls windows titled Melder until one sits in the tray and has a geometry; the
                // last match wins. It returns 0 on timeout.
                for (unsigned long w : x.FindWindows("Melder")) {
                    XSession::Rect r;
                    if (x.IsInTray(w) && x.Geometry(w, r)) icon = w;
                }
                return icon != 0;
            },
            kWaitMs);
        return icon;
    }

    bool WaitLook(unsigned long icon, Look wanted) const {
        return WaitFor(
            [&] {
                std::vector<uint32_t> pixels;
                int w = 0, h = 0;
                // The icon is captured anew on each poll, since it repaints as the state changes.
                return x.Capture(icon, pixels, w, h) && LookOf(pixels) == wanted;
            },
            kWaitMs);
    }

    // A viewable top-level window of the program besides the icon: the menu.
    bool MenuShown() const {
        for (unsigned long w : x.FindWindows("Melder")) {
            XSession::Rect r;
            // Only windows outside the tray that are larger than 60 by 40 pixels count.
            if (!x.IsInTray(w) && x.Geometry(w, r) && r.width > 60 && r.height > 40) return true;
        }
        return false;
    }
    // Shown and taking the keys.
    bool MenuOpen() const { return MenuShown() && x.KeyboardGrabbed(); }

    bool RightClick(unsigned long icon) const {
        XSession::Rect r;
        // The pointer goes to 10,10 first, so it enters the icon anew before button 3 is clicked.
        return x.Geometry(icon, r) && x.XDoTool({"mousemove", "10", "10"}) &&
               x.XDoTool({"mousemove", std::to_string(r.centerX()), std::to_string(r.centerY())}) &&
               x.XDoTool({"click", "3"});
    }

    XSession x;
    DovecotServer dovecot;
    std::string dir;
    std::string trace;
    std::vector<pid_t> started;
};

// Dots, pipes, brackets, parentheses and the question mark are escaped to match literally. The
// time accepts any two digits with a first digit of 0 to 2 for the hour, and 00 to 59 for the
// minutes.
const char* const kMenuPattern =
    "menu &Eigenschaften\\.\\.\\. \\| &Mailprogramm starten \\[grey\\] \\[default\\] \\| "
    "&\xC3\x9C" "bersicht anzeigen\\.\\.\\. \\[grey\\] \\| "
    "&Ist Post da\\?         \\([0-2][0-9]:[0-5][0-9]\\) \\| - \\| &Hilfe\\.\\.\\. \\| &Info\\.\\.\\. \\| "
    "&Deaktivieren \\| &Beenden";

TEST_F(TrayGui, DocksShowsTheMenuChecksFromItAndEnds) {
    WriteConfig("anna", "rosen");
    // -i names the INI and -p the instance; the tooltips start with that name.
    const pid_t melder = Start({"-i", dir + "/melder.ini", "-p", "Test"});
    ASSERT_GT(melder, 0);

    const unsigned long icon = DockedIcon();
    ASSERT_NE(icon, 0u) << "the icon never docked\n" << ReadBytes(dir + "/melder.log");
    ASSERT_TRUE(WaitTrace("tip=Test: Noch keine Post\xC3\xBC" "berpr\xC3\xBC" "fung durchgef\xC3\xBC" "hrt"))
        << ReadBytes(trace);
    EXPECT_TRUE(WaitLook(icon, Look::Idle));

    ASSERT_TRUE(RightClick(icon));
    ASSERT_TRUE(WaitTrace("menu ")) << ReadBytes(trace);
    std::string menuLine;
    // rfind at position 0 is a prefix test, and the last menu line seen is kept.
    for (const std::string& line : Trace())
        if (line.rfind("menu ", 0) == 0) menuLine = line;
    EXPECT_TRUE(std::regex_match(menuLine, std::regex(kMenuPattern))) << menuLine;
    // MenuOpen also needs the keyboard grab, so the keys below go to the menu.
    ASSERT_TRUE(WaitFor([&] { return MenuOpen(); }, kWaitMs));
    EXPECT_NE(x.Screenshot("tray_menu"), "");

    // "&Ist Post da?": its mnemonic also fits "&Info...", so it is only
    // highlighted, then chosen.
    ASSERT_TRUE(x.XDoTool({"key", "i"}));
    ASSERT_TRUE(x.XDoTool({"key", "Return"}));
    // The tooltip first shows the check in progress, then the three messages anna holds.
    EXPECT_TRUE(WaitTrace("modify icon=107 tip=Test: Pr\xC3\xBC" "fung auf Posteingang")) << ReadBytes(trace);
    ASSERT_TRUE(WaitTrace("modify icon=106 tip=Test: 3 Nachrichten sind da")) << ReadBytes(trace);
    EXPECT_TRUE(WaitLook(icon, Look::NewMail));
    EXPECT_NE(x.Screenshot("tray_new_mail"), "");

    ASSERT_TRUE(WaitFor([&] { return !MenuShown(); }, kWaitMs));
    // The pointer has rested on the icon since the first menu, and the check
    // changed the icon's tooltip under it: a click then can go to the
    // tooltip instead of the icon. Leave the icon first, as a user's hand does.
    ASSERT_TRUE(x.XDoTool({"mousemove", "10", "10"}));
    ASSERT_TRUE(x.XDoTool({"sleep", "1.5"}));
    ASSERT_TRUE(RightClick(icon));
    ASSERT_TRUE(WaitTrace("menu ", 2)) << ReadBytes(trace);
    ASSERT_TRUE(WaitFor([&] { return MenuOpen(); }, kWaitMs));
    ASSERT_TRUE(x.XDoTool({"key", "b"}));
    // "b" picks "&Beenden" at once, and the program must exit within the wait.
    ASSERT_TRUE(Ended(melder)) << "\"&Beenden\" did not end the program";
    const std::vector<std::string> lines = Trace();
    ASSERT_GE(lines.size(), 2u);
    // The last two trace lines are the closing tooltip and the icon's removal.
    EXPECT_EQ(lines[lines.size() - 2], "modify icon=134 tip=Melder wird beendet ...");
    EXPECT_EQ(lines.back(), "delete");
    EXPECT_EQ(dovecot.MessageCount("anna"), 3) << "a check never deletes";
}

TEST_F(TrayGui, SecondStartChecksReloadsAndEnds) {
    WriteConfig("anna", "rosen");
    const pid_t melder = Start({"-i", dir + "/melder.ini", "-p", "Test"});
    ASSERT_NE(DockedIcon(), 0u);
    ASSERT_TRUE(WaitTrace("tip=Test: Noch keine"));

    // -c asks the running copy to check, and the second start must exit with status 0.
    const int checkStatus = SecondStart({"-p", "Test", "-c"});
    EXPECT_TRUE(WIFEXITED(checkStatus) && WEXITSTATUS(checkStatus) == 0);
    EXPECT_TRUE(WaitTrace("tip=Test: 3 Nachrichten sind da")) << ReadBytes(trace);

    // Another mailbox in the file: -r reads it again, with -c it checks.
    WriteConfig("bert", "tulpen");
    // -r rereads the file, now pointing at bert, before -c checks.
    SecondStart({"-p", "Test", "-r", "-c"});
    EXPECT_TRUE(WaitTrace("tip=Test: 1 Nachricht ist da")) << ReadBytes(trace);

    // -x ends the running copy, which then removes its icon.
    SecondStart({"-p", "Test", "-x"});
    EXPECT_TRUE(Ended(melder)) << "-x did not end the running copy";
    EXPECT_EQ(Trace().back(), "delete");
}

TEST_F(TrayGui, DemoMailboxShowsNewMail) {
    // Set only around the spawn: the demo script inherits it, and later starts do not.
    setenv("MELDER_BIN", MELDER_BINARY, 1);
    const pid_t demo = SpawnProcess({"/bin/bash", std::string(MELDER_SOURCE_DIR) + "/scripts/demo.sh"},
                                    dir + "/demo.log");
    unsetenv("MELDER_BIN");
    ASSERT_GT(demo, 0);
    started.push_back(demo);
    const unsigned long icon = DockedIcon();
    ASSERT_NE(icon, 0u) << ReadBytes(dir + "/demo.log");
    EXPECT_TRUE(WaitTrace("tip=Demo: 4 Nachrichten sind da")) << ReadBytes(trace) << ReadBytes(dir + "/demo.log");
    EXPECT_TRUE(WaitLook(icon, Look::NewMail));

    std::smatch port;
    const std::string log = ReadBytes(dir + "/demo.log");
    ASSERT_TRUE(std::regex_search(log, port, std::regex("127\\.0\\.0\\.1:([0-9]+)")));
    SecondStart({"-p", "Demo", "-x"});
    EXPECT_TRUE(Ended(demo)) << "the demo did not end with the program";
    // No answer within 200 ms is taken to mean nothing listens on that port any more.
    EXPECT_FALSE(WaitForPort(static_cast<unsigned short>(std::stoi(port[1])), 200))
        << "the demo server outlived the program";
}

class NoTrayGui : public TrayGui {
protected:
    // The X session is started without a tray.
    bool WithTray() const override { return false; }
};

TEST_F(NoTrayGui, RunsAndChecksWithoutATray) {
    WriteConfig("anna", "rosen");
    const pid_t melder = Start({"-i", dir + "/melder.ini", "-p", "Test"});
    ASSERT_TRUE(WaitTrace("tip=Test: Noch keine")) << ReadBytes(dir + "/melder.log");
    SecondStart({"-p", "Test", "-c"});
    EXPECT_TRUE(WaitTrace("tip=Test: 3 Nachrichten sind da")) << ReadBytes(trace);
    // waitpid returning 0 means the program is still running.
    EXPECT_EQ(waitpid(melder, nullptr, WNOHANG), 0) << "the program ended without a tray";
    SecondStart({"-p", "Test", "-x"});
    EXPECT_TRUE(Ended(melder));
}

}  // namespace
}  // namespace melder::test
