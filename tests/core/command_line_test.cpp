// The command-line scan and the checks its options make on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/messages/messages.h"
#include "core_fixture.h"
#include "state/ini_file.h"

namespace melder {
namespace {

class ScanTest : public ::testing::Test, protected test::RecordingTest {
protected:
    // Captions are built from the application name, so each test starts from "Melder"; the
    // fatal-error caption checked further down depends on it.
    void SetUp() override { SetApplicationName("Melder"); }

    // {D} in a tail stands for the test's directory.
    std::string Tail(std::string tail) const {
        // Replaces every "{D}" by searching again from the start after each swap; 3 is the length
        // of "{D}".
        for (size_t pos; (pos = tail.find("{D}")) != std::string::npos;) tail.replace(pos, 3, dir.path());
        return tail;
    }
    // Expands the tail, scans it and checks the ScanResult, with kContinue as the default. The
    // tail is added to any failure text, and the CommandLine is returned even on a mismatch so the
    // caller's checks still run.
    CommandLine Scan(const std::string& tail, ScanResult expected = ScanResult::kContinue) {
        CommandLine cl;
        EXPECT_EQ(ScanCommandLine(Tail(tail), cl), expected) << tail;
        return cl;
    }

    // A fresh directory for each test, so log and ini files written by one test never meet
    // another.
    test::TempDir dir;
};

// One row per tail, holding the CommandLine fields the scan is expected to set; the five bools
// stand for -c, -e, -f, -x and -r in that order.
struct ScanCase {
    const char* tail;
    const char* instanceName;
    bool instanceGiven;
    bool check, ignoreMailer, forceActive, exit, reload;
};

TEST_F(ScanTest, OptionsFlagsAndQuoting) {
    // The rows show that '-' and '/' both start an option, letters are matched in either case, and
    // an argument may be glued on or follow blanks or tabs. A quote runs to the next quote of
    // either kind, or to the end when none closes it. A later -p replaces an earlier one.
    const ScanCase cases[] = {
        {"", "", false, false, false, false, false, false},
        {"-c -e -f -x", "", false, true, true, true, true, false},
        {"/C /E /F /X /R", "", false, true, true, true, true, true},
        {"-c-e/f", "", false, true, true, true, false, false},       // no blanks between options
        {"-pBox -c", "Box", true, true, false, false, false, false},  // argument right after the letter
        {"-p  \t Box", "Box", true, false, false, false, false, false},
        {"-p \"My Box\" -c", "My Box", true, true, false, false, false, false},
        {"-p 'My Box\" -c", "My Box", true, true, false, false, false, false},  // either quote closes
        {"-p \"My Box' -c", "My Box", true, true, false, false, false, false},
        {"-p \"My Box -c -x", "My Box -c -x", true, false, false, false, false, false},  // no closing quote
        {"-p \"\" -c", "", true, true, false, false, false, false},
        {"-p", "", true, false, false, false, false, false},
        {"-pBox-x", "Box-x", true, false, false, false, false, false},  // the argument runs to the blank
        {"-q -1 -- --c file -Z", "", false, true, false, false, false, false},  // unknown letters skipped
        {"x-c", "", false, true, false, false, false, false},
        {"-p One -p Two", "Two", true, false, false, false, false, false},
    };
    // The same presenter collects boxes across all rows, so the check after the loop covers every
    // tail.
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.tail);
        CommandLine cl = Scan(c.tail);
        EXPECT_EQ(cl.instanceName, c.instanceName);
        EXPECT_EQ(cl.instanceGiven, c.instanceGiven);
        EXPECT_EQ(cl.checkRequest, c.check);
        EXPECT_EQ(cl.ignoreMailer, c.ignoreMailer);
        EXPECT_EQ(cl.forceActive, c.forceActive);
        EXPECT_EQ(cl.exitRequest, c.exit);
        EXPECT_EQ(cl.reloadRequest, c.reload);
    }
    // None of these options touches a file, so no row may show a box.
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ScanTest, LogPathWithAndWithoutBlankIsTheSame) {
    // Glued, separated by a blank, separated by a tab with upper-case L, and quoted all give the
    // same path.
    for (const char* tail : {"-l{D}/net.log", "-l {D}/net.log", "-L\t{D}/net.log -c", "-l\"{D}/net.log\""}) {
        SCOPED_TRACE(tail);
        CommandLine cl = Scan(tail);
        EXPECT_EQ(cl.logPath, dir.File("net.log"));
        // Logging stays on only because the file in the test directory could be opened.
        EXPECT_TRUE(cl.logEnabled);
    }
}

TEST_F(ScanTest, QuotedPathKeepsItsBlanks) {
    // The closing quote ends the argument, so the blank stays in the path and -x after it is still
    // read as an option.
    CommandLine cl = Scan("-l \"{D}/my net.log\" -x");
    EXPECT_EQ(cl.logPath, dir.File("my net.log"));
    EXPECT_TRUE(cl.exitRequest);
    // The file is not empty, which shows that the scan opened the quoted path and wrote its header
    // there.
    EXPECT_FALSE(test::ReadBytes(dir.File("my net.log")).empty());
}

TEST_F(ScanTest, FieldLimitsCutButTheArgumentIsReadToItsEnd) {
    // What lies beyond the limit is still part of the argument, never an
    // option of its own.
    std::string name(150, 'n');
    // Puts "-x" at offset 120, past the cut, to prove that a cut argument still swallows the rest
    // up to the blank.
    name.replace(120, 2, "-x");
    CommandLine cl = Scan("-p" + name + " -c");
    // The stored name is the first 101 characters, so the "-x" at 120 is neither kept nor read as
    // an option.
    EXPECT_EQ(cl.instanceName, std::string(101, 'n'));
    EXPECT_FALSE(cl.exitRequest);
    EXPECT_TRUE(cl.checkRequest);

    // "/nonexistent/" makes sure the file check fails, so the message shows the cut value; "-f"
    // sits at 300, inside the 400 characters.
    std::string avi = "/nonexistent/" + std::string(400, 'a');
    avi.replace(300, 2, "-f");
    cl = Scan("-a " + avi + " -e");
    EXPECT_FALSE(cl.forceActive);
    EXPECT_TRUE(cl.ignoreMailer);
    ASSERT_EQ(presenter.shown.size(), 1u);
    // The box quotes only the first kPathArgumentMax characters, so the existence check and the
    // message both use the cut path.
    EXPECT_NE(presenter.shown[0].text.find("\"-a " + avi.substr(0, kPathArgumentMax) + "\""), std::string::npos);

    std::string log = dir.path() + "/" + std::string(600, 'l');
    cl = Scan("-l " + log);
    // A 600-character log path is kept as its first kLogPathMax characters.
    EXPECT_EQ(cl.logPath, log.substr(0, kLogPathMax));
}

TEST_F(ScanTest, MissingAviFileShowsMessage80AndFallsBackToTheDefault) {
    // Only the file's existence matters; four bytes are enough.
    test::WriteBytes(dir.File("anim.avi"), "RIFF");
    CommandLine cl = Scan("-a {D}/anim.avi");
    EXPECT_EQ(cl.aviPath, dir.File("anim.avi"));
    EXPECT_TRUE(presenter.shown.empty());

    // An empty quoted argument clears the path without any check or box.
    cl = Scan("-a \"\"");
    EXPECT_EQ(cl.aviPath, "");
    EXPECT_TRUE(presenter.shown.empty());

    // A missing file does not end the scan: the path is reset to empty, an information box with no
    // owner is shown, and -c is still read.
    cl = Scan("-a {D}/missing.avi -c");
    EXPECT_EQ(cl.aviPath, "");
    EXPECT_TRUE(cl.checkRequest);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].flags, unsigned{kMbIconInformation});
    EXPECT_EQ(presenter.shown[0].owner, nullptr);
    EXPECT_EQ(presenter.shown[0].text, "Sie haben Melder mit der Option \"-a " + dir.File("missing.avi") +
                                           "\" aufgerufen.\n\nEs kann aber nicht auf die angegebene AVI-Datei "
                                           "zugegriffen werden. Deshalb wird die Standard-AVI-Datei eingestellt "
                                           "(sofern vorhanden).");
}

TEST_F(ScanTest, LogOptionWritesTheHeaderIntoAnEmptiedFile) {
    test::WriteBytes(dir.File("net.log"), "old contents\n");
    // The file already holds old text before the scan.
    CommandLine cl = Scan("-l {D}/net.log");
    EXPECT_TRUE(cl.logEnabled);
    std::string log = test::ReadBytes(dir.File("net.log"));
    // regex_match must match the whole file, so the old contents must be gone. What is left is the
    // version line, "Started on" with a dd.mm.yyyy date, and a blank line.
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(Network Protocol for Melder V1\.22\nStarted on (\d\d)\.(\d\d)\.(\d{4})\n\n)")))
        << log;
}

TEST_F(ScanTest, UnwritableLogShowsMessage81AndTurnsLoggingOff) {
    // The parent directory does not exist, so the file cannot be opened.
    CommandLine cl = Scan("-l {D}/missing-dir/net.log -c");
    // Logging is turned off but logPath keeps the typed value, and scanning goes on to -c.
    EXPECT_FALSE(cl.logEnabled);
    EXPECT_EQ(cl.logPath, dir.File("missing-dir/net.log"));
    EXPECT_TRUE(cl.checkRequest);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].flags, unsigned{kMbIconInformation});
    EXPECT_EQ(presenter.shown[0].caption, "Melder - Information");
    EXPECT_NE(presenter.shown[0].text.find("Auf die Datei \"" + dir.File("missing-dir/net.log") + "\""),
              std::string::npos);
}

TEST_F(ScanTest, ConfigurationWriteTestLeavesTheFileAsItWas) {
    const std::string ini = dir.File("box.ini");
    // The file holds an [Account] entry and an [Test] section with the key Old.
    test::WriteBytes(ini, "[Account]\r\nHost=pop.example.org\r\n[Test]\r\nOld=1\r\n");
    // With -i the scan tries a write into the file and clears it again afterwards.
    CommandLine cl = Scan("-i {D}/box.ini");
    EXPECT_TRUE(cl.configGiven);
    EXPECT_EQ(cl.configPath, ini);
    IniFile file(ini);
    // The [Account] entry is still there afterwards; neither Test/Test nor Test/Old is left in
    // [Test].
    EXPECT_EQ(file.ReadString("Account", "Host", ""), "pop.example.org");
    EXPECT_FALSE(file.Find("Test", "Test").has_value());
    EXPECT_FALSE(file.Find("Test", "Old").has_value());
    EXPECT_TRUE(presenter.shown.empty());

    // A file that does not exist yet is created by the test.
    cl = Scan("-i {D}/new.ini");
    // A path to a file that is not there yet is accepted, and no Test key is left in the new file.
    EXPECT_EQ(cl.configPath, dir.File("new.ini"));
    EXPECT_FALSE(IniFile(dir.File("new.ini")).Find("Test", "Test").has_value());
}

TEST_F(ScanTest, UnwritableConfigurationShowsMessage54AndEnds) {
    // A configuration that cannot be written ends the scan with kEnd and a stop box.
    CommandLine cl = Scan("-i {D}/missing-dir/box.ini -c", ScanResult::kEnd);
    EXPECT_FALSE(cl.checkRequest);  // nothing after it is read
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].flags, unsigned{kMbIconStop});
    // The literal is split after each hex escape because the letters that follow, b and f, are hex
    // digits and would otherwise be read into the escape.
    EXPECT_EQ(presenter.shown[0].text,
              "Auf die Konfigurationsdatei \"" + dir.File("missing-dir/box.ini") +
                  "\" kann nicht zugegriffen werden. Bitte \xFC" "berpr\xFC" "fen Sie Ihre Angabe und stellen Sie "
                  "sicher das ein Schreibzugriff existiert.\n\nDas System meldete: " +
                  SystemErrorText(ENOENT));
}

TEST_F(ScanTest, ReloadAndConfigurationExcludeEachOtherInEitherOrder) {
    // -r before -i, -i before -r, and the glued upper-case '/' form all end the scan with string
    // 83.
    for (const char* tail : {"-r -i {D}/a.ini", "-i {D}/b.ini -r", "-R/I{D}/c.ini"}) {
        SCOPED_TRACE(tail);
        // The presenter is cleared for each row so that exactly one box can be counted per tail.
        presenter.shown.clear();
        Scan(tail, ScanResult::kEnd);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].flags, unsigned{kMbIconStop});
        EXPECT_EQ(presenter.shown[0].caption, "Melder - Schwerer Fehler");
        EXPECT_EQ(presenter.shown[0].text, StringText(83));
    }
    // With -r first the file is never touched.
    EXPECT_TRUE(test::ReadBytes(dir.File("a.ini")).empty());
}

// JoinArguments leaves out argv[0] and joins the rest with single blanks. An argument holding a
// blank or tab is quoted from after its option letter, and an empty argument becomes "".
TEST(JoinArguments, RebuildsTheTailTheScanExpects) {
    const struct {
        std::vector<const char*> argv;
        const char* tail;
    } cases[] = {
        {{"melder"}, ""},
        {{"melder", "-c", "-x"}, "-c -x"},
        {{"melder", "-l", "/tmp/my log"}, "-l \"/tmp/my log\""},
        {{"melder", "-l/tmp/my log"}, "-l\"/tmp/my log\""},
        {{"melder", "/tmp/a\tb"}, "\"/tmp/a\tb\""},
        {{"melder", "-a", "", "-x"}, "-a \"\" -x"},
    };
    for (const auto& c : cases) {
        // argc is rebuilt from the vector, so the argv array is read without a trailing null.
        EXPECT_EQ(JoinArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.tail);
    }
}

// Joining and then scanning must give back the values as typed, so quoting in JoinArguments and in
// ScanCommandLine have to agree.
TEST_F(ScanTest, JoinedArgumentsScanAsTyped) {
    const struct {
        std::vector<const char*> argv;
        const char* name;
        bool exit;
    } cases[] = {
        {{"melder", "-p", "My Box", "-x"}, "My Box", true},
        {{"melder", "-pMy Box"}, "My Box", false},
        {{"melder", "-p", "", "-x"}, "", true},  // an empty name does not swallow -x
        {{"melder", "-p", "M\xC3\xBCller"}, "M\xFCller", false},  // UTF-8 argument, Windows-1252 name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty argument is joined as "", so -p takes an empty name and the scan still reads
        // the following -x.
        CommandLine cl = Scan(JoinArguments(static_cast<int>(c.argv.size()), c.argv.data()));
        EXPECT_EQ(cl.instanceName, c.name);
        EXPECT_TRUE(cl.instanceGiven);
        EXPECT_EQ(cl.exitRequest, c.exit);
    }
}

}  // namespace
}  // namespace melder
