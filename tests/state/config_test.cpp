/*
 * Drives LoadConfiguration and the save functions against a real file in a temporary directory. It
 * checks defaults, the clamping of values read, password scrambling, the version-driven migration
 * steps and the title lookup for the mail program's window. The ConfigTest fixture points every
 * path of an InstanceInfo into that directory. It replaces the hooks with lambdas that record
 * shown message ids and looked-up titles and report a settable count of dial-up entries. Each Load
 * builds a fresh IniFile and Settings, so one load reaches the next only through the file and
 * through state_. Two tables list the numeric and text keys with section, default, sample or
 * length limit and a getter, so one loop checks them all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "state/config.h"
#include "state/scramble.h"
#include "support/temp_dir.h"

namespace melder {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Built-in scrambling keys. The defaults test requires an unset ScrambleKey to load as exactly
// these values, and stored passwords in the hand-written files are produced with them.
constexpr int32_t kAccountKey = 4826159;
constexpr int32_t kDialupKey = 13572468;

// Gives the form in which the load expects a password under the given key. The third argument is
// the same fixed value in every test here.
std::string Scrambled(std::string clear, int32_t key) { return ScramblePassword(clear, key, 1); }

// The oldest stored form: each character raised by its position + 2.
std::string LegacyForm(const std::string& clear) {
    // Example: "Go" becomes 'G' 71+0+2 = 73 'I' and 'o' 111+1+2 = 114 'r', so "Ir" is stored.
    std::string stored;
    for (size_t i = 0; i < clear.size(); ++i) {
        // The sum is formed in size_t after widening the byte, and the cast back to char keeps
        // only its low eight bits, which gives the wrap-around the legacy test depends on.
        stored.push_back(static_cast<char>(static_cast<unsigned char>(clear[i]) + (i % 256) + 2));
    }
    return stored;
}

// Owns the temporary directory and everything LoadConfiguration touches. Since tests reuse the
// same paths, a later Load in one test sees every file an earlier step left behind.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() {
        instance_.configPath = dir_.File("melder.ini");
        instance_.configDir = dir_.path();
        instance_.historyPath = dir_.File("melder.his");
        instance_.senderFilterPath = dir_.File("melder.abs");
        instance_.subjectFilterPath = dir_.File("melder.thm");
        // Only the message id is recorded, so tests compare the exact sequence of messages, order
        // included.
        hooks_.showInfoMessage = [this](int id) { messages_.push_back(id); };
        hooks_.countDialEntries = [this] { return dialEntries_; };
        // The lookup records each title it is asked for. The title tests use this to tell a title
        // taken from the table from one read out of the file.
        hooks_.findWindowByTitle = [this](const std::string& title) {
            lookups_.push_back(title);
            // A fixed nonzero handle, so a test can tell from state_.mailerWindow whether the
            // lookup ran.
            return 0x4711ul;
        };
    }

    void WriteIni(const std::string& content) { WriteBytes(instance_.configPath, content); }

    // A new IniFile per call means each load reads the file as it is now on disk, including
    // anything the previous load migrated or wrote.
    Settings Load() {
        Settings settings;
        IniFile ini(instance_.configPath);
        LoadConfiguration(ini, instance_, settings, state_, hooks_);
        return settings;
    }

    std::string Ini() const { return ReadBytes(instance_.configPath); }
    // Reads straight from disk through a separate IniFile. It reports a key that is absent as
    // nullopt, as opposed to one present with an empty value.
    std::optional<std::string> Key(const char* section, const char* key) const {
        return IniFile(instance_.configPath).Find(section, key);
    }

    TempDir dir_;
    InstanceInfo instance_;
    AppState state_;
    ConfigHooks hooks_;
    std::vector<int> messages_;
    std::vector<std::string> lookups_;
    // With one entry, dial-up Use survives loading. The clamp cases set zero or a negative count
    // to show that Use and CheckOnConnect are then forced off.
    int dialEntries_ = 1;
};

// Every numeric key with its default and a value that no clamp touches.
struct NumericKey {
    const char* section;
    const char* key;
    long def;
    long sample;
    long (*get)(const Settings&);
};

// Expands to a captureless lambda, which converts to the plain function pointer that the get
// member needs.
#define FIELD(expr) [](const Settings& s) -> long { return s.expr; }
// Both ScrambleKey rows are included: they are read like any other number, though the defaults
// test shows a load never writes them.
const NumericKey kNumericKeys[] = {
    {kSectionAccount, "Port", 110, 995, FIELD(account.Port)},
    {kSectionAccount, "PassSecurity", 0, 1, FIELD(account.PassSecurity)},
    {kSectionAccount, "PassRemember", 0, 1, FIELD(account.PassRemember)},
    {kSectionAccount, "Poll", 10, 20, FIELD(account.Poll)},
    {kSectionAccount, "MailMute", 1, 0, FIELD(account.MailMute)},
    {kSectionAccount, "Active", 1, 0, FIELD(account.Active)},
    {kSectionAccount, "UIDLSupport", 0, 2, FIELD(account.UIDLSupport)},
    {kSectionAccount, "NetTimeout", 60, 30, FIELD(account.NetTimeout)},
    {kSectionAccount, "MaxBufferSize", 32767, 65536, FIELD(account.MaxBufferSize)},
    {kSectionAccount, "ScrambleKey", kAccountKey, 777, FIELD(account.ScrambleKey)},
    {kSectionAction, "ShowDialog", 0, 1, FIELD(action.ShowDialog)},
    {kSectionAction, "DialogTimeout", 2, 5, FIELD(action.DialogTimeout)},
    {kSectionAction, "DialogSavePosition", 0, 1, FIELD(action.DialogSavePosition)},
    {kSectionAction, "DialogReadHeader", 0, 1, FIELD(action.DialogReadHeader)},
    {kSectionAction, "HeaderSort", 0, 3, FIELD(action.HeaderSort)},
    {kSectionAction, "MailPreview", 0, 20, FIELD(action.MailPreview)},
    {kSectionAction, "MaxPreview", 999, 500, FIELD(action.MaxPreview)},
    {kSectionAction, "AllowDelete", 1, 0, FIELD(action.AllowDelete)},
    {kSectionAction, "Filtering", 0, 1, FIELD(action.Filtering)},
    {kSectionAction, "FilterCaseSensitive", 1, 0, FIELD(action.FilterCaseSensitive)},
    {kSectionAction, "PlaySound", 1, 0, FIELD(action.PlaySound)},
    {kSectionAction, "StartMail", 0, 1, FIELD(action.StartMail)},
    {kSectionAction, "ShowIcon", 1, 0, FIELD(action.ShowIcon)},
    {kSectionAction, "ShowHeader", 1, 0, FIELD(action.ShowHeader)},
    {kSectionAction, "CheckOnStartup", 1, 0, FIELD(action.CheckOnStartup)},
    {kSectionAction, "UseScrollLock", 1, 0, FIELD(action.UseScrollLock)},
    {kSectionHeader, "AutoSize", 1, 0, FIELD(header.AutoSize)},
    {kSectionHeader, "Col1Width", 120, 140, FIELD(header.Col1Width)},
    {kSectionHeader, "Col4Width", 42, 60, FIELD(header.Col4Width)},
    {kSectionHeader, "DlgLeft", 0, 300, FIELD(header.DlgLeft)},
    {kSectionHeader, "DlgHeight", 0, 250, FIELD(header.DlgHeight)},
    {kSectionDialup, "NoSelfConnect", 0, 1, FIELD(dialup.NoSelfConnect)},
    {kSectionDialup, "CheckOnConnect", 0, 1, FIELD(dialup.CheckOnConnect)},
    {kSectionDialup, "CheckDelay", 0, 15, FIELD(dialup.CheckDelay)},
    {kSectionDialup, "SingleCheck", 0, 1, FIELD(dialup.SingleCheck)},
    {kSectionDialup, "Use", 0, 1, FIELD(dialup.Use)},
    {kSectionDialup, "Retries", 5, 3, FIELD(dialup.Retries)},
    {kSectionDialup, "RetryDelay", 30, 10, FIELD(dialup.RetryDelay)},
    {kSectionDialup, "Hangup", 1, 0, FIELD(dialup.Hangup)},
    {kSectionDialup, "HangupDelay", 60, 120, FIELD(dialup.HangupDelay)},
    {kSectionDialup, "HangupDialog", 1, 0, FIELD(dialup.HangupDialog)},
    {kSectionDialup, "HangupNoPostNoDelay", 1, 0, FIELD(dialup.HangupNoPostNoDelay)},
    {kSectionDialup, "CloseMailer", 0, 1, FIELD(dialup.CloseMailer)},
    {kSectionDialup, "ScrambleKey", kDialupKey, 888, FIELD(dialup.ScrambleKey)},
    {kSectionShortcuts, "CheckMail", 0, 65, FIELD(shortcuts.CheckMail)},
    {kSectionShortcuts, "StartMailer", 0, 66, FIELD(shortcuts.StartMailer)},
    {kSectionShortcuts, "MailHeader", 0, 67, FIELD(shortcuts.MailHeader)},
};
#undef FIELD

// limit is the length to which a load cuts the value. TextsAreCutToTheirLimits writes limit + 10
// characters and expects exactly limit back.
struct TextKey {
    const char* section;
    const char* key;
    size_t limit;
    const std::string& (*get)(const Settings&);
};

// Returns a reference into the Settings, which stays valid because the loops hold s for as long as
// they compare.
#define TEXT(expr) [](const Settings& s) -> const std::string& { return s.expr; }
const TextKey kTextKeys[] = {
    {kSectionAccount, "Host", 259, TEXT(account.Host)},
    {kSectionAccount, "User", 99, TEXT(account.User)},
    {kSectionAccount, "Mail", 259, TEXT(account.Mail)},
    {kSectionAccount, "MailTitle", 99, TEXT(account.MailTitle)},
    {kSectionAction, "Sound", 259, TEXT(action.Sound)},
    {kSectionDialup, "Entry", 255, TEXT(dialup.Entry)},
    {kSectionDialup, "User", 255, TEXT(dialup.User)},
    {kSectionDialup, "Domain", 14, TEXT(dialup.Domain)},
};
#undef TEXT

// A file that does not exist counts as a new installation. It gets defaults, the current version
// and empty password keys written, with no message and no window lookup.
TEST_F(ConfigTest, NewFileGivesDefaultsAndIsMigratedSilently) {
    const Settings s = Load();
    for (const NumericKey& k : kNumericKeys) EXPECT_EQ(k.get(s), k.def) << k.key;
    for (const TextKey& k : kTextKeys) EXPECT_EQ(k.get(s), "") << k.key;
    EXPECT_EQ(s.account.Pass, "");
    EXPECT_EQ(s.dialup.Pass, "");
    // 122 is the version every migration path in these tests ends at, and it is also the value the
    // hand-written files use to skip migration.
    EXPECT_EQ(s.account.Version, 122);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(lookups_.empty());

    // Checks on disk as well as in memory. The first load must have created the file and written
    // these three keys.
    EXPECT_EQ(Key(kSectionAccount, "Version"), std::optional<std::string>("122"));
    EXPECT_EQ(Key(kSectionAccount, "Pass"), std::optional<std::string>(""));
    EXPECT_EQ(Key(kSectionDialup, "Pass"), std::optional<std::string>(""));
    // The scrambling keys are settings of their own but never written.
    EXPECT_FALSE(Key(kSectionAccount, "ScrambleKey").has_value());
    EXPECT_FALSE(Key(kSectionDialup, "ScrambleKey").has_value());

    // No step runs again: the file is not even rewritten.
    struct stat before {};
    ::stat(instance_.configPath.c_str(), &before);
    const std::string content = Ini();
    Load();
    struct stat after {};
    ::stat(instance_.configPath.c_str(), &after);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Ini(), content);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// Every key is written with a value no clamp alters, then each must come back into its field,
// numbers and texts alike.
TEST_F(ConfigTest, EveryKeyIsReadIntoItsSetting) {
    // Two entries, so the sample Use=1 is kept rather than forced to zero.
    dialEntries_ = 2;
    IniFile ini(instance_.configPath);
    // Writing the current version first keeps migration from clearing passwords or rewriting
    // anything.
    ini.WriteInt(kSectionAccount, "Version", 122);
    for (const NumericKey& k : kNumericKeys) ini.WriteInt(k.section, k.key, k.sample);
    // The text carries bytes above 0x7F to show they pass through the load unchanged.
    for (const TextKey& k : kTextKeys) ini.WriteString(k.section, k.key, std::string(k.key) + " \xE4\xF6\xFC");
    const Settings s = Load();
    for (const NumericKey& k : kNumericKeys) EXPECT_EQ(k.get(s), k.sample) << k.section << "/" << k.key;
    for (const TextKey& k : kTextKeys) {
        EXPECT_EQ(k.get(s), std::string(k.key) + " \xE4\xF6\xFC") << k.section << "/" << k.key;
    }
    EXPECT_TRUE(lookups_.empty());  // MailTitle came from the file
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ConfigTest, TextsAreCutToTheirLimits) {
    IniFile ini(instance_.configPath);
    ini.WriteInt(kSectionAccount, "Version", 122);
    // Ten characters over each limit, so truncation, and not a shorter value, is what yields
    // exactly limit characters.
    for (const TextKey& k : kTextKeys) ini.WriteString(k.section, k.key, std::string(k.limit + 10, 'x'));
    const Settings s = Load();
    for (const TextKey& k : kTextKeys) EXPECT_EQ(k.get(s).size(), k.limit) << k.section << "/" << k.key;
}

TEST_F(ConfigTest, StoredPasswordsAreUnscrambledWithTheirKeys) {
    // The raw section name here is the same section that kSectionDialup names elsewhere in these
    // tests.
    WriteIni("[Account]\r\nVersion=122\r\nUser=anna\r\nPass=" + Scrambled("K\xE4se!", kAccountKey) +
             "\r\n[DF\xDC]\r\nUser=dial\r\nPass=" + Scrambled("modem", kDialupKey) + "\r\n");
    Settings s = Load();
    EXPECT_EQ(s.account.Pass, "K\xE4se!");
    EXPECT_EQ(s.dialup.Pass, "modem");
    EXPECT_EQ(s.dialup.User, "dial");

    // A key of one's own in the file is used instead of the built-in one.
    WriteIni("[Account]\r\nVersion=122\r\nScrambleKey=777\r\nPass=" + Scrambled("own", 777) +
             "\r\n[DF\xDC]\r\nScrambleKey=-5\r\nPass=" + Scrambled("dial", -5) + "\r\n");
    s = Load();
    EXPECT_EQ(s.account.Pass, "own");
    EXPECT_EQ(s.dialup.Pass, "dial");
}

// The dial-up section has neither User nor Pass, so both are taken from the account. The password
// is unscrambled with the account key first, so the dial-up side holds the plain text.
TEST_F(ConfigTest, EmptyDialupCredentialsTakeTheAccountsInPlainForm) {
    WriteIni("[Account]\r\nVersion=122\r\nUser=anna\r\nPass=" + Scrambled("geheim", kAccountKey) + "\r\n");
    const Settings s = Load();
    EXPECT_EQ(s.dialup.User, "anna");
    EXPECT_EQ(s.dialup.Pass, "geheim");
    EXPECT_EQ(s.account.Pass, "geheim");
}

TEST_F(ConfigTest, LongPasswordsSurviveSaveAndLoad) {
    Settings s;
    s.account.Pass = std::string(99, '\xA7');
    s.dialup.Pass = std::string(255, 'p');
    IniFile ini(instance_.configPath);
    // The version key is set so that migration does not clear the passwords just saved.
    ini.WriteInt(kSectionAccount, "Version", 122);
    // Save functions scramble the passwords only in what they write; the check below shows the
    // Settings passed in keep the plain text.
    SavePropertiesSettings(ini, s);
    SaveDialupSettings(ini, s);
    EXPECT_EQ(s.account.Pass, std::string(99, '\xA7'));  // still plain in memory
    const Settings loaded = Load();
    EXPECT_EQ(loaded.account.Pass, std::string(99, '\xA7'));
    EXPECT_EQ(loaded.dialup.Pass, std::string(255, 'p'));
}

// Version 121 gets one message, empty password keys in memory and in the file, and the version
// raised to 122. The history file stays.
TEST_F(ConfigTest, Version121ClearsThePasswords) {
    WriteBytes(instance_.historyPath, "history");
    WriteIni("[Account]\r\nVersion=121\r\nPass=" + Scrambled("alt", kAccountKey) + "\r\n[DF\xDC]\r\nPass=" +
             Scrambled("auch alt", kDialupKey) + "\r\n");
    const Settings s = Load();
    // Only the password message is shown, with no history message in front of it.
    EXPECT_EQ(messages_, std::vector<int>{79});
    EXPECT_EQ(s.account.Pass, "");
    EXPECT_EQ(s.dialup.Pass, "");
    EXPECT_EQ(Key(kSectionAccount, "Pass"), std::optional<std::string>(""));
    EXPECT_EQ(Key(kSectionDialup, "Pass"), std::optional<std::string>(""));
    EXPECT_EQ(Key(kSectionAccount, "Version"), std::optional<std::string>("122"));
    EXPECT_TRUE(std::filesystem::exists(instance_.historyPath));  // only below 121
}

// Below 121 the history file is deleted as well. Its message comes before the password message, as
// the second half shows when the file is absent.
TEST_F(ConfigTest, Version119DeletesTheHistoryThenClearsPasswords) {
    WriteBytes(instance_.historyPath, "history");
    WriteIni("[Account]\r\nVersion=119\r\n");
    Load();
    EXPECT_EQ(messages_, (std::vector<int>{74, 79}));
    EXPECT_FALSE(std::filesystem::exists(instance_.historyPath));
    EXPECT_EQ(Key(kSectionAccount, "Version"), std::optional<std::string>("122"));

    // Without a history file there is nothing to report but the passwords.
    messages_.clear();
    WriteIni("[Account]\r\nVersion=119\r\n");
    Load();
    EXPECT_EQ(messages_, std::vector<int>{79});
}

// Below 119 the filter files under their old names are moved to the current sender and subject
// filter paths, and the old names vanish.
TEST_F(ConfigTest, BelowVersion119TheOldFilterFilesMove) {
    WriteBytes(dir_.File("absender.flt"), "*spam*\n");
    WriteBytes(dir_.File("thema.flt"), "*offer*\n");
    WriteIni("[Account]\r\nVersion=117\r\n");
    Load();
    EXPECT_EQ(ReadBytes(instance_.senderFilterPath), "*spam*\n");
    EXPECT_EQ(ReadBytes(instance_.subjectFilterPath), "*offer*\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("absender.flt")));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("thema.flt")));
}

// The move is skipped when the current file already exists, so neither file changes.
TEST_F(ConfigTest, AnOldFilterFileNeverReplacesACurrentOne) {
    WriteBytes(dir_.File("absender.flt"), "old\n");
    WriteBytes(instance_.senderFilterPath, "current\n");
    Load();  // a new file passes the step too
    EXPECT_EQ(ReadBytes(instance_.senderFilterPath), "current\n");
    EXPECT_EQ(ReadBytes(dir_.File("absender.flt")), "old\n");
}

// Passwords without any Version key are taken to be in the legacy form. They are converted, kept
// in memory and written back scrambled under the built-in keys, with no message shown.
TEST_F(ConfigTest, LegacyPasswordsAreConvertedAndStoredScrambled) {
    // High bytes wrap around: 0xFF at position 0 was stored as 0x01.
    const std::string account = "\xFFGeheim\xE4";
    const std::string dialup = "Modem-Kennwort";
    WriteIni("[Account]\r\nPass=" + LegacyForm(account) + "\r\n[DF\xDC]\r\nPass=" + LegacyForm(dialup) + "\r\n");
    const Settings s = Load();
    EXPECT_TRUE(messages_.empty());  // no Version key: nothing is cleared
    EXPECT_EQ(s.account.Pass, account);
    EXPECT_EQ(s.dialup.Pass, dialup);
    // After conversion the file holds the scrambled form under the built-in account key.
    EXPECT_EQ(Key(kSectionAccount, "Pass"), std::optional<std::string>(Scrambled(account, kAccountKey)));
    EXPECT_EQ(Key(kSectionDialup, "Pass"), std::optional<std::string>(Scrambled(dialup, kDialupKey)));
    // The conversion also stamps the current version, so the next load does not convert again.
    EXPECT_EQ(Key(kSectionAccount, "Version"), std::optional<std::string>("122"));
    // The next start reads the scrambled form as it is.
    const Settings again = Load();
    EXPECT_EQ(again.account.Pass, account);
    EXPECT_EQ(again.dialup.Pass, dialup);
}

// When a Version key is present, clearing wins over conversion. The legacy password is dropped and
// both messages appear, because the version is also below 121.
TEST_F(ConfigTest, LegacyFileWithAVersionLosesItsPasswordsWithBothMessages) {
    WriteBytes(instance_.historyPath, "history");
    WriteIni("[Account]\r\nVersion=100\r\nPass=" + LegacyForm("alt") + "\r\n");
    const Settings s = Load();
    EXPECT_EQ(messages_, (std::vector<int>{74, 79}));
    EXPECT_EQ(s.account.Pass, "");
    EXPECT_EQ(Key(kSectionAccount, "Pass"), std::optional<std::string>(""));
}

// One expected field value. what is the field's source text, printed when the comparison fails.
struct Expect {
    long (*get)(const Settings&);
    const char* what;
    long value;
};

// The three strings are pasted as the bodies of the Account, Action and dial-up sections, and
// dialEntries sets what the hook reports.
struct ClampCase {
    const char* account;
    const char* action;
    const char* dialup;
    int dialEntries;
    std::vector<Expect> expects;
};

// Expands to two initialisers at once, the getter and its stringified expression, which fill get
// and what of an Expect.
#define F(expr) [](const Settings& s) -> long { return s.expr; }, #expr
TEST_F(ConfigTest, ClampsInMemoryOnly) {
    // Poll is taken modulo 65536 and capped at 1440, so 65546 gives 10 and 5000 gives 1440.
    // HangupDelay is capped at Poll*60-30, so Poll 1440 gives 86370 and Poll 1 gives 30. With Poll
    // 0 the cap is 86400, and negatives become 0. MailPreview is capped by MaxPreview; timeouts,
    // CheckDelay, Retries and RetryDelay by 90. Flags outside their range become 0, and text
    // without digits keeps the default.
    const ClampCase cases[] = {
        {"Poll=5000", "", "HangupDelay=100000", 1, {{F(account.Poll), 1440}, {F(dialup.HangupDelay), 86370}}},
        {"Poll=70000", "", "", 1, {{F(account.Poll), 1440}}},  // 70000 mod 65536 = 4464
        {"Poll=65546", "", "", 1, {{F(account.Poll), 10}}},    // wraps to 10
        {"Poll=-1", "", "", 1, {{F(account.Poll), 1440}}},
        {"Poll=0", "", "HangupDelay=100000", 1, {{F(dialup.HangupDelay), 86400}}},
        {"Poll=0", "", "HangupDelay=86400", 1, {{F(dialup.HangupDelay), 86400}}},
        {"Poll=1", "", "HangupDelay=60", 1, {{F(dialup.HangupDelay), 30}}},
        {"Poll=1", "", "HangupDelay=30", 1, {{F(dialup.HangupDelay), 30}}},
        {"Poll=2", "", "HangupDelay=-5", 1, {{F(dialup.HangupDelay), 0}}},
        {"", "MailPreview=1200", "", 1, {{F(action.MailPreview), 999}}},
        {"", "MailPreview=60\r\nMaxPreview=50", "", 1, {{F(action.MailPreview), 50}}},
        {"", "DialogTimeout=91", "CheckDelay=200\r\nRetries=100\r\nRetryDelay=91", 1,
         {{F(action.DialogTimeout), 90}, {F(dialup.CheckDelay), 90}, {F(dialup.Retries), 90},
          {F(dialup.RetryDelay), 90}}},
        {"", "DialogTimeout=90", "CheckDelay=90", 1, {{F(action.DialogTimeout), 90}, {F(dialup.CheckDelay), 90}}},
        {"", "AllowDelete=2", "", 1, {{F(action.AllowDelete), 0}}},
        {"", "AllowDelete=-1", "", 1, {{F(action.AllowDelete), 0}}},
        {"", "AllowDelete=abc", "", 1, {{F(action.AllowDelete), 1}}},  // no digits: default
        {"UIDLSupport=3", "", "", 1, {{F(account.UIDLSupport), 0}}},
        {"UIDLSupport=2", "", "", 1, {{F(account.UIDLSupport), 2}}},
        {"", "", "Use=2", 1, {{F(dialup.Use), 0}, {F(dialup.NoSelfConnect), 1}}},
        {"", "", "Use=65538", 1, {{F(dialup.Use), 0}, {F(dialup.NoSelfConnect), 1}}},
        {"", "", "Use=1\r\nCheckOnConnect=1", 1, {{F(dialup.Use), 1}, {F(dialup.CheckOnConnect), 1}}},
        {"", "", "Use=1\r\nCheckOnConnect=1", 0, {{F(dialup.Use), 0}, {F(dialup.CheckOnConnect), 0}}},
        {"", "", "Use=1\r\nCheckOnConnect=1", -1, {{F(dialup.Use), 0}, {F(dialup.CheckOnConnect), 0}}},
        {"Port=notanumber", "", "", 1, {{F(account.Port), 110}}},
        {"Port=65535", "", "", 1, {{F(account.Port), 65535}}},
    };
    for (const ClampCase& c : cases) {
        // Every case carries Version=122, so no migration step runs. An empty body just leaves an
        // empty line in its section.
        const std::string content = std::string("[Account]\r\nVersion=122\r\n") + c.account + "\r\n[Action]\r\n" +
                                    c.action + "\r\n[DF\xDC]\r\n" + c.dialup + "\r\n";
        WriteIni(content);
        // Set before Load, because the hook is read during loading.
        dialEntries_ = c.dialEntries;
        const Settings s = Load();
        for (const Expect& e : c.expects) {
            EXPECT_EQ(e.get(s), e.value) << e.what << " from " << c.account << " " << c.action << " " << c.dialup;
        }
        // Clamping changes only the Settings; the file must still hold the out-of-range values
        // exactly as written.
        EXPECT_EQ(Ini(), content);  // the file keeps what it holds
    }
}
#undef F

// Poll is clamped before the HangupDelay cap is computed: 1440*60-30 = 86370. With the raw 2000
// the cap would be 119970, and 90000 would pass unchanged.
TEST_F(ConfigTest, HangupDelayLimitUsesTheClampedPoll) {
    WriteIni("[Account]\r\nVersion=122\r\nPoll=2000\r\n[DF\xDC]\r\nHangupDelay=90000\r\n");
    const Settings s = Load();
    EXPECT_EQ(s.dialup.HangupDelay, 1440 * 60 - 30);
}

// With MailTitle empty in the file, a lower-cased copy of Mail is matched against a table of
// patterns. The first match becomes the title and is passed to findWindowByTitle, and the handle
// that comes back goes into state_.mailerWindow.
TEST_F(ConfigTest, MailTitleComesFromTheMailProgramTable) {
    struct Case {
        const char* mail;
        const char* mailTitle;  // in the file
        const char* expected;
        bool lookedUp;
    } cases[] = {
        {"C:\\PROGRAMME\\OUTLOOK EXPRESS\\MSIMN.EXE", "", "Posteingang*Outlook Express*", true},
        {"C:\\PR\xDC" "FEN\\MSIMN.EXE", "", "Posteingang*Outlook Express*", true},
        {"c:\\office\\Outlook.exe", "", "*Posteingang*Outlook*", true},
        {"c:\\outlook.exe\\msimn.exe", "", "*Posteingang*Outlook*", true},  // first pattern wins
        {"C:\\WINDOWS\\EXPLORER.EXE", "", "*internet*mail*", true},
        {"c:\\eudora\\eudora.exe /m", "", "*Eudora*", true},
        {"C:\\PMAIL\\WINPM-32.EXE", "", "*Pegasus*", true},
        {"C:\\PMAIL\\WINPM-32.EXE -x", "", "", false},  // that pattern must end the path
        {"/usr/bin/thunderbird", "", "", false},
        {"C:\\PROGRAMME\\MSIMN.EXE", "*Mutt*", "*Mutt*", false},  // from the file: no lookup now
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        WriteIni(std::string("[Account]\r\nVersion=122\r\nMail=") + c.mail + "\r\nMailTitle=" + c.mailTitle + "\r\n");
        // Both are reset on each pass, since the fixture's recorder and state_ outlive the loop.
        lookups_.clear();
        state_.mailerWindow = 0;
        const Settings s = Load();
        EXPECT_EQ(s.account.MailTitle, c.expected) << c.mail;
        if (c.lookedUp) {
            EXPECT_EQ(lookups_, std::vector<std::string>{c.expected}) << c.mail;
            EXPECT_EQ(state_.mailerWindow, 0x4711ul);
        } else {
            EXPECT_TRUE(lookups_.empty()) << c.mail;
            EXPECT_EQ(state_.mailerWindow, 0ul);
        }
        // The pattern match works on a lower-cased copy, so Mail keeps its original case.
        EXPECT_EQ(s.account.Mail, c.mail);  // only a copy is lower-cased
        // A title from the table is never written.
        EXPECT_EQ(Key(kSectionAccount, "MailTitle"), std::optional<std::string>(c.mailTitle)) << c.mail;
    }
}

// An empty ConfigHooks must not stop loading. Migration from 119 still runs, and the table still
// supplies a title.
TEST_F(ConfigTest, LoadWorksWithoutHooks) {
    WriteBytes(instance_.historyPath, "h");
    WriteIni("[Account]\r\nVersion=119\r\nMail=msimn.exe\r\n[DF\xDC]\r\nUse=1\r\n");
    Settings s;
    IniFile ini(instance_.configPath);
    LoadConfiguration(ini, instance_, s, state_, ConfigHooks{});
    // With no hook, the entry count is taken as zero, so Use is forced off.
    EXPECT_EQ(s.dialup.Use, 0);  // no dial-up entries without the dial-up layer
    EXPECT_EQ(s.account.MailTitle, "Posteingang*Outlook Express*");
    EXPECT_EQ(Key(kSectionAccount, "Version"), std::optional<std::string>("122"));
}

// The expected text fixes both the key order and which keys the properties save writes; fields
// left unset go out with their defaults.
TEST_F(ConfigTest, PropertiesSaveWritesItsKeysInOrder) {
    Settings s;
    // Trailing blanks and tabs are cut from Host and Mail, both in the file and in s itself.
    s.account.Host = "pop.example.org \t ";
    s.account.Port = 995;
    s.account.User = "anna";
    s.account.Pass = "geheim";
    s.account.PassSecurity = 1;
    s.account.Mail = "/usr/bin/mutt\t";
    s.account.MailMute = 0;
    s.account.Poll = 15;
    s.action.ShowDialog = 1;
    s.action.DialogTimeout = 3;
    s.action.MailPreview = 7;
    s.action.Sound = "/usr/share/sounds/ding.wav";
    s.action.UseScrollLock = 0;
    IniFile ini(instance_.configPath);
    // The file does not exist yet, so the save creates it. The password is scrambled with the
    // default built-in account key.
    ASSERT_TRUE(SavePropertiesSettings(ini, s));
    EXPECT_EQ(Ini(),
              "[Account]\r\nHost=pop.example.org\r\nPort=995\r\nUser=anna\r\nPass=" + Scrambled("geheim", kAccountKey) +
                  "\r\nPassSecurity=1\r\nMail=/usr/bin/mutt\r\nMailMute=0\r\nPoll=15\r\n"
                  "[Action]\r\nShowDialog=1\r\nDialogTimeout=3\r\nDialogSavePosition=0\r\nDialogReadHeader=0\r\n"
                  "MailPreview=7\r\nFiltering=0\r\nPlaySound=1\r\nSound=/usr/share/sounds/ding.wav\r\nStartMail=0\r\n"
                  "UseScrollLock=0\r\nShowIcon=1\r\nShowHeader=1\r\nCheckOnStartup=1\r\n");
    EXPECT_EQ(s.account.Pass, "geheim");
    EXPECT_EQ(s.account.Host, "pop.example.org");
}

TEST_F(ConfigTest, DialupSaveWritesItsSectionInOrder) {
    Settings s;
    s.dialup.CheckOnConnect = 1;
    s.dialup.CheckDelay = 10;
    s.dialup.Use = 1;
    s.dialup.Entry = "T-Online";
    s.dialup.User = "nutzer";
    s.dialup.Pass = "w\xE4hlen";
    s.dialup.Domain = "WORKGROUP";
    s.dialup.HangupDelay = -1;  // not validated by the save
    IniFile ini(instance_.configPath);
    ASSERT_TRUE(SaveDialupSettings(ini, s));
    // Dial-up keys are written in this fixed order, with Pass scrambled under the built-in dial-up
    // key.
    EXPECT_EQ(Ini(), "[DF\xDC]\r\nCheckOnConnect=1\r\nCheckDelay=10\r\nSingleCheck=0\r\nNoSelfConnect=0\r\nUse=1\r\n"
                     "Entry=T-Online\r\nUser=nutzer\r\nPass=" + Scrambled("w\xE4hlen", kDialupKey) +
                     "\r\nDomain=WORKGROUP\r\nRetries=5\r\nRetryDelay=30\r\nHangup=1\r\nHangupDelay=-1\r\n"
                     "HangupDialog=1\r\nHangupNoPostNoDelay=1\r\nCloseMailer=0\r\n");
    EXPECT_EQ(s.dialup.Pass, "w\xE4hlen");
}

// Saved settings must load back. A key of one's own written to the file first is used both when
// saving and when loading.
TEST_F(ConfigTest, SavedSettingsLoadBack) {
    Settings s;
    s.account.Host = "h";
    s.account.Pass = "p1";
    s.account.ScrambleKey = 31337;  // a key of one's own, set in the file by hand
    s.dialup.Pass = "p2";
    s.dialup.Use = 1;
    IniFile ini(instance_.configPath);
    ini.WriteInt(kSectionAccount, "Version", 122);
    ini.WriteInt(kSectionAccount, "ScrambleKey", 31337);
    SavePropertiesSettings(ini, s);
    SaveDialupSettings(ini, s);
    const Settings loaded = Load();
    EXPECT_EQ(loaded.account.Host, "h");
    EXPECT_EQ(loaded.account.Pass, "p1");
    EXPECT_EQ(loaded.dialup.Pass, "p2");
    EXPECT_EQ(loaded.dialup.Use, 1);
    // The stored password differs from the built-in key's form, which shows it was scrambled with
    // 31337.
    EXPECT_NE(Key(kSectionAccount, "Pass"), std::optional<std::string>(Scrambled("p1", kAccountKey)));
}

// Header and preview sections first yield defaults from an empty file, then survive a save and
// reload with every value changed.
TEST_F(ConfigTest, WindowSectionsRoundTrip) {
    IniFile ini(instance_.configPath);
    HeaderSettings header;
    PreviewSettings preview;
    LoadHeaderSettings(ini, header);
    LoadPreviewSettings(ini, preview);
    EXPECT_EQ(header.AutoSize, 1);
    EXPECT_EQ(header.Col1Width, 120);
    EXPECT_EQ(header.Col2Width, 102);
    EXPECT_EQ(header.Col3Width, 213);
    EXPECT_EQ(header.Col4Width, 42);
    // The sum is zero when all four keep their zero default.
    EXPECT_EQ(header.DlgLeft + header.DlgTop + header.DlgWidth + header.DlgHeight, 0);
    EXPECT_EQ(preview.ShowHeader + preview.FixedFont + preview.Width + preview.Height, 0);

    // Aggregate order: AutoSize, Col1 to Col4 width, then DlgLeft, DlgTop, DlgWidth and DlgHeight,
    // as the checks below on h2 confirm.
    header = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    preview = {1, 1, 640, 480};
    ASSERT_TRUE(SaveHeaderSettings(ini, header));
    ASSERT_TRUE(SavePreviewSettings(ini, preview));
    HeaderSettings h2;
    PreviewSettings p2;
    LoadHeaderSettings(ini, h2);
    LoadPreviewSettings(ini, p2);
    EXPECT_EQ(h2.AutoSize, 0);
    EXPECT_EQ(h2.Col1Width, 1);
    EXPECT_EQ(h2.Col4Width, 4);
    EXPECT_EQ(h2.DlgLeft, 5);
    EXPECT_EQ(h2.DlgHeight, 8);
    EXPECT_EQ(p2.ShowHeader, 1);
    EXPECT_EQ(p2.Width, 640);
    EXPECT_EQ(p2.Height, 480);
    // Action's ShowHeader is another key of the same name.
    EXPECT_FALSE(ini.Find(kSectionAction, "ShowHeader").has_value());
}

}  // namespace
}  // namespace melder
