/*
 * Tests IniFile, a reader and writer for sectioned key=value files that follows the lookup,
 * number-parsing and default rules of the Windows profile functions. The fixture gives each test a
 * file in a temporary directory, helpers to create it with given bytes, read its permission bits
 * and count files left next to it. Reads go back to the file on each call, so another writer's
 * changes are seen. Writes change only the affected lines, keep the file's line-end style and
 * mode, and reject bad names, oversized files or unwritable targets. In those cases the file stays
 * as it was and no extra file is left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "state/ini_file.h"
#include "support/temp_dir.h"

namespace melder {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Every test gets a fresh directory, so StrayFiles counts only what the code under test left
// behind.
class IniFileTest : public ::testing::Test {
protected:
    // Writes the raw bytes before constructing, so the IniFile sees exactly this content.
    IniFile Make(const std::string& content) {
        WriteBytes(path_, content);
        return IniFile(path_);
    }
    mode_t Mode() const {
        struct stat st {};
        ::stat(path_.c_str(), &st);
        // Keeps only the permission, setuid, setgid and sticky bits, dropping the file-type bits
        // so the result compares directly with octal modes.
        return st.st_mode & 07777;
    }
    // Files in the directory besides the configuration (left-over temporaries).
    int StrayFiles() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
            if (e.path().filename() != "melder.ini") ++n;
        }
        return n;
    }

    TempDir dir_;
    // dir_ is declared first and so constructed first, which the initialiser here needs.
    std::string path_ = dir_.File("melder.ini");
};

// A file as a person or an old program may have left it.
const std::string kMessy =
    "; Melder settings\r\n"
    "stray=before any section\r\n"
    "[Account]\r\n"
    "Host = pop.example.org  \r\n"
    "\tPort=995\r\n"
    "not a key line\r\n"
    ";Poll=99\r\n"
    "Poll=15\r\n"
    "poll=30\r\n"
    "Empty=\r\n"
    "\r\n"
    "[ Action ]\r\n"
    "ShowDialog=1\r\n"
    "[DF\xDC]\r\n"
    "Entry=Provider \xC4rger\r\n"
    "[account]\r\n"
    "Host=second.example.org\r\n"
    "User=hidden\r\n";

// Sections and keys match case-insensitively for ASCII letters. The first section of a name and
// the first occurrence of a key win, and values are trimmed on both sides. Comment lines, lines
// without '=', and lines before any section are ignored.
TEST_F(IniFileTest, LooksUpLikeTheProfileFunctions) {
    IniFile ini = Make(kMessy);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: not found
    } cases[] = {
        {"Account", "Host", "pop.example.org"},   // trimmed both sides
        {"ACCOUNT", "host", "pop.example.org"},   // names ignore ASCII case
        {"Account", "Port", "995"},               // leading tab
        {"Account", "Poll", "15"},                // first duplicate key wins
        {"Account", "Empty", ""},
        {"Account", "User", nullptr},             // only in the later duplicate section
        {"Account", "not a key line", nullptr},
        {"Account", ";Poll", nullptr},            // comment
        {"Account", "stray", nullptr},            // before any section
        {"Action", "ShowDialog", "1"},            // blanks inside the brackets
        {"DF\xDC", "Entry", "Provider \xC4rger"}, // bytes kept as they are
        {"df\xDC", "entry", "Provider \xC4rger"},
        {"DF\xFC", "Entry", nullptr},             // only ASCII letters fold
        {"Missing", "Host", nullptr},
    };
    for (const Case& c : cases) {
        const auto value = ini.Find(c.section, c.key);
        if (c.expected == nullptr) {
            EXPECT_FALSE(value.has_value()) << c.section << "/" << c.key;
        } else {
            ASSERT_TRUE(value.has_value()) << c.section << "/" << c.key;
            EXPECT_EQ(*value, c.expected) << c.section << "/" << c.key;
        }
    }
    // The limit cuts a found value and a default alike: 3 gives "pop", and 7 cuts "default text"
    // to "default".
    EXPECT_EQ(ini.ReadString("Account", "User", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Account", "Host", "", 3), "pop");
    EXPECT_EQ(ini.ReadString("Missing", "Host", "default text", 7), "default");
}

TEST_F(IniFileTest, ReadsLfOnlyFiles) {
    IniFile ini = Make("[Account]\nHost=a.example\nPort=111\n");
    EXPECT_EQ(ini.ReadString("Account", "Host", ""), "a.example");
    EXPECT_EQ(ini.ReadInt("Account", "Port", 0), 111);
}

// ReadInt takes optional blanks, an optional sign and then decimal digits, and stops at the first
// other character. The result wraps at 32 bits, so 4294967295 gives -1 and 4294967296 gives 0.
// "0x1F" reads only the 0. Without any digit, as with "- 5", the default is returned.
TEST_F(IniFileTest, ParsesNumbersLikeGetPrivateProfileInt) {
    struct Case {
        const char* value;
        long expected;
    } cases[] = {
        {"15", 15}, {"+7", 7}, {"-3", -3}, {"  42  ", 42}, {"12abc", 12}, {"0x1F", 0},
        {"abc", -99}, {"", -99}, {"-", -99}, {"+", -99}, {"- 5", -99},
        {"2147483647", 2147483647}, {"4294967295", -1}, {"4294967296", 0},
        {"99999999999999999999", 1661992959},  // (10^20 - 1) mod 2^32
    };
    for (const Case& c : cases) {
        IniFile ini = Make(std::string("[S]\r\nN=") + c.value + "\r\n");
        EXPECT_EQ(ini.ReadInt("S", "N", -99), c.expected) << "'" << c.value << "'";
    }
    // A key that is absent also gives the default.
    IniFile ini = Make("[S]\r\n");
    EXPECT_EQ(ini.ReadInt("S", "N", 60), 60);
}

// Reads from a file that does not exist give defaults. Deletes report success without creating the
// file.
TEST_F(IniFileTest, MissingFileGivesDefaults) {
    IniFile ini(dir_.File("nope.ini"));
    EXPECT_EQ(ini.ReadString("Account", "Host", "d"), "d");
    EXPECT_EQ(ini.ReadInt("Account", "Port", 110), 110);
    EXPECT_TRUE(ini.DeleteSection("Account"));
    EXPECT_TRUE(ini.DeleteKey("Account", "Host"));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("nope.ini")));
}

TEST_F(IniFileTest, WritingAKeyChangesOnlyItsLine) {
    IniFile ini = Make(kMessy);
    ASSERT_TRUE(ini.WriteString("account", "POLL", "20"));
    std::string expected = kMessy;
    // Only the first Poll line changes; the lower-case duplicate and the commented one stay as
    // they were.
    expected.replace(expected.find("Poll=15"), 7, "Poll=20");
    EXPECT_EQ(ReadBytes(path_), expected);

    // A spaced-out line is rewritten in the plain form, the rest stays.
    ASSERT_TRUE(ini.WriteString("Account", "Host", "mail.example.net"));
    // The 24 characters cover the key, the spaced equals sign and the trailing blanks, so the
    // whole old line is replaced.
    expected.replace(expected.find("Host = pop.example.org  "), 24, "Host=mail.example.net");
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_EQ(StrayFiles(), 0);
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSection) {
    IniFile ini = Make(kMessy);
    ASSERT_TRUE(ini.WriteString("Account", "Mail", "/usr/bin/mutt"));
    ASSERT_TRUE(ini.WriteInt("DF\xDC", "Retries", 5));
    std::string expected = kMessy;
    // Behind the last non-blank line, before the blank line.
    expected.insert(expected.find("\r\n[ Action ]") , "Mail=/usr/bin/mutt\r\n");
    // The dial-up section ends where the duplicate [account] begins, so Retries is inserted just
    // before it.
    expected.insert(expected.find("[account]"), "Retries=5\r\n");
    EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(IniFileTest, NewSectionsAreAppended) {
    // A last line without a line end gets one before the new section is appended. A later key for
    // Account then goes in before [Test].
    IniFile ini = Make("[Account]\r\nHost=h");  // no line end at the end
    ASSERT_TRUE(ini.WriteString("Test", "Test", "1"));
    EXPECT_EQ(ReadBytes(path_), "[Account]\r\nHost=h\r\n[Test]\r\nTest=1\r\n");
    ASSERT_TRUE(ini.WriteString("Account", "Port", "110"));
    EXPECT_EQ(ReadBytes(path_), "[Account]\r\nHost=h\r\nPort=110\r\n[Test]\r\nTest=1\r\n");
}

TEST_F(IniFileTest, NewKeyBehindALastLineWithoutLineEnd) {
    IniFile ini = Make("[Account]\r\nHost=h");
    ASSERT_TRUE(ini.WriteString("Account", "Port", "1"));
    EXPECT_EQ(ReadBytes(path_), "[Account]\r\nHost=h\r\nPort=1\r\n");
}

// A new file gets CRLF line ends and mode 0600. An empty value is still written and found as an
// empty string.
TEST_F(IniFileTest, CreatesAMissingFileWithCrLfAndPrivateMode) {
    IniFile ini(path_);
    ASSERT_TRUE(ini.WriteString("Account", "Version", "122"));
    ASSERT_TRUE(ini.WriteString("Account", "Pass", ""));
    EXPECT_EQ(ReadBytes(path_), "[Account]\r\nVersion=122\r\nPass=\r\n");
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(ini.Find("Account", "Pass"), std::optional<std::string>(""));
}

// Line ends follow the existing file, so new lines in an LF-only file end in LF.
TEST_F(IniFileTest, LfOnlyFileGetsLfLines) {
    IniFile ini = Make("[Account]\nHost=h\n");
    ASSERT_TRUE(ini.WriteString("Account", "Port", "1"));
    ASSERT_TRUE(ini.WriteString("Action", "Sound", "a.wav"));
    EXPECT_EQ(ReadBytes(path_), "[Account]\nHost=h\nPort=1\n[Action]\nSound=a.wav\n");
}

TEST_F(IniFileTest, KeepsTheModeOfAnExistingFile) {
    IniFile ini = Make("[A]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    ASSERT_TRUE(ini.WriteString("A", "k", "2"));
    EXPECT_EQ(Mode(), 0640u);
}

// A file without write permission fails with EACCES. The content stays and no temporary file
// remains.
TEST_F(IniFileTest, RefusesToWriteAReadOnlyFile) {
    IniFile ini = Make("[A]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    errno = 0;
    EXPECT_FALSE(ini.WriteString("A", "k", "2"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nk=1\r\n");
    EXPECT_EQ(StrayFiles(), 0);
}

// A batch of edits must give exactly the bytes of the same writes made one at a time. This is
// checked from the messy file and from an empty one, including the case-insensitive section, the
// repeated key and the value with a line break.
TEST_F(IniFileTest, SeveralKeysInOneWriteLeaveWhatWritesOneByOneWould) {
    IniEdits edits;
    edits.Set("Account", "Poll", 20)
        .Set("account", "User", "neu")  // the first section of the name
        .Set("Action", "Sound", "ding.wav")
        .Set("Neu", "Key", "1")
        .Set("Neu", "Key", "2")  // later writes win
        .Set("Account", "Host", "line\r\nbreak");
    const std::vector<std::array<std::string, 3>> oneByOne = {
        {"Account", "Poll", "20"}, {"account", "User", "neu"}, {"Action", "Sound", "ding.wav"},
        {"Neu", "Key", "1"},       {"Neu", "Key", "2"},         {"Account", "Host", "line\r\nbreak"}};
    for (const std::string& start : {kMessy, std::string()}) {
        const std::string single = dir_.File("single.ini");
        WriteBytes(single, start);
        IniFile reference(single);
        for (const auto& [section, key, value] : oneByOne) ASSERT_TRUE(reference.WriteString(section, key, value));
        IniFile ini = Make(start);
        ASSERT_TRUE(ini.Write(edits));
        EXPECT_EQ(ReadBytes(path_), ReadBytes(single));
    }

    // One invalid name and nothing is written.
    IniFile ini = Make(kMessy);
    IniEdits bad;
    // The second edit has an empty key. The whole batch fails with EINVAL, and the valid first
    // edit is not applied either.
    bad.Set("Account", "Poll", 1).Set("Account", "", 2);
    errno = 0;
    EXPECT_FALSE(ini.Write(bad));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ReadBytes(path_), kMessy);
}

// The link stays a link, and the new content lands in the file it points to.
TEST_F(IniFileTest, WritesThroughASymbolicLink) {
    const std::string real = dir_.File("real.ini");
    WriteBytes(real, "[A]\r\nk=1\r\n");
    ASSERT_EQ(::symlink(real.c_str(), path_.c_str()), 0);
    IniFile ini(path_);
    ASSERT_TRUE(ini.WriteString("A", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(ReadBytes(real), "[A]\r\nk=2\r\n");
}

// A directory at the path reads as defaults, and the write fails without removing it.
TEST_F(IniFileTest, ADirectoryInPlaceOfTheFile) {
    std::filesystem::create_directory(path_);
    IniFile ini(path_);
    EXPECT_EQ(ini.ReadInt("A", "k", 7), 7);
    EXPECT_FALSE(ini.WriteString("A", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(IniFileTest, ValuesCannotSmuggleInLines) {
    IniFile ini = Make("[Account]\r\nUser=a\r\n");
    // The value is cut at its first line break, so nothing after it becomes a line of its own.
    ASSERT_TRUE(ini.WriteString("Account", "User", "evil\r\n[Account]\r\nHost=attacker"));
    EXPECT_EQ(ReadBytes(path_), "[Account]\r\nUser=evil\r\n");
    // The value is cut at the NUL byte as well, so only "x" reads back.
    ASSERT_TRUE(ini.WriteString("Account", "User", std::string("x\0y", 3)));
    EXPECT_EQ(ini.ReadString("Account", "User", ""), "x");
}

// Rejected with EINVAL: a key containing '=', empty names, ']' or a line break in a section name,
// and a key that starts with ';' or a blank. The file is left untouched.
TEST_F(IniFileTest, RejectsNamesThatWouldBreakTheFormat) {
    IniFile ini = Make("[A]\r\nk=1\r\n");
    for (auto [section, key] : {std::pair{"A", "k=v"}, {"A", ""}, {"", "k"}, {"A]", "k"},
                                {"A\nB", "k"}, {"A", ";k"}, {"A", " k"}}) {
        errno = 0;
        EXPECT_FALSE(ini.WriteString(section, key, "1")) << section << "/" << key;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, DeletesSectionsAndKeys) {
    IniFile ini = Make(kMessy);
    // The section name matches case-insensitively, and every section of that name is removed along
    // with its keys.
    ASSERT_TRUE(ini.DeleteSection("ACCOUNT"));
    // Both [Account] sections are gone, everything else is intact.
    EXPECT_EQ(ReadBytes(path_),
              "; Melder settings\r\nstray=before any section\r\n"
              "[ Action ]\r\nShowDialog=1\r\n[DF\xDC]\r\nEntry=Provider \xC4rger\r\n");
    EXPECT_FALSE(ini.Find("Account", "User").has_value());

    ini = Make("[A]\r\nk=1\r\nj=2\r\nK=3\r\n[B]\r\nk=4\r\n");
    // All keys that match regardless of case are removed, k and K alike, but only within [A]; the
    // k in [B] stays.
    ASSERT_TRUE(ini.DeleteKey("A", "k"));
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nj=2\r\n[B]\r\nk=4\r\n");
    EXPECT_FALSE(ini.Find("A", "k").has_value());
}

TEST_F(IniFileTest, SurvivesBinaryGarbage) {
    // A fixed seed keeps the garbage the same on every run.
    std::mt19937 rng(1234);
    std::string garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(rng() & 0xFF);
    // Sprinkle in odd structure: brackets, equals signs, long lines.
    garbage += "\n[\n]\n[=]\n=\n[Account\n" + std::string(100000, 'x') + "=y\n";
    IniFile ini = Make(garbage);
    EXPECT_EQ(ini.ReadString("Account", "Host", "d"), "d");
    ASSERT_TRUE(ini.WriteString("Account", "Host", "h"));
    EXPECT_EQ(ini.ReadString("Account", "Host", "d"), "h");
    const std::string after = ReadBytes(path_);
    // The new key is appended behind the garbage, which is kept byte for byte.
    EXPECT_EQ(after.substr(0, garbage.size()), garbage);
}

// The file is filled to at least 5 MiB. Reads see its head but not the tail section, and writes
// and deletes fail with EFBIG, leaving no trace.
TEST_F(IniFileTest, HugeFileIsReadAtItsHeadAndNeverRewritten) {
    std::string huge = "[Account]\r\nHost=h\r\n[Filler]\r\n";
    const std::string line = "Key=" + std::string(1000, 'v') + "\r\n";
    while (huge.size() < (size_t{5} << 20)) huge += line;
    huge += "[Tail]\r\nKey=t\r\n";
    IniFile ini = Make(huge);
    EXPECT_EQ(ini.ReadString("Account", "Host", ""), "h");
    EXPECT_EQ(ini.ReadString("Tail", "Key", "unseen"), "unseen");
    errno = 0;
    EXPECT_FALSE(ini.WriteString("Account", "Host", "x"));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_FALSE(ini.DeleteSection("Filler"));
    EXPECT_TRUE(ReadBytes(path_) == huge);
    EXPECT_EQ(StrayFiles(), 0);
}

// The second IniFile's write is seen by the first without reopening, because each read consults
// the file again.
TEST_F(IniFileTest, SeesChangesMadeByAnotherWriter) {
    IniFile ini = Make("[A]\r\nk=1\r\n");
    EXPECT_EQ(ini.ReadInt("A", "k", 0), 1);
    IniFile other(path_);
    ASSERT_TRUE(other.WriteInt("A", "k", 2));
    EXPECT_EQ(ini.ReadInt("A", "k", 0), 2);
}

// Writing a value the file already holds must not replace the file, which the unchanged inode
// shows.
TEST_F(IniFileTest, UnchangedWriteLeavesTheFileAlone) {
    IniFile ini = Make("[A]\r\nk=1\r\n");
    struct stat before {};
    ::stat(path_.c_str(), &before);
    ASSERT_TRUE(ini.WriteString("A", "k", "1"));
    struct stat after {};
    ::stat(path_.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

}  // namespace
}  // namespace melder
