/*
 * Loads the program settings from the ini file, brings files of older versions up to the current
 * one, clamps values into range and writes back the keys each dialog changes. LoadConfiguration
 * keeps a fixed order: read every section, default the dial-up user, migrate, unscramble and cut
 * the passwords, guess the mail window title, validate, then turn dial-up off when there are no
 * entries. Passwords are scrambled with direction 1 before writing and unscrambled with 0 after
 * reading; in memory they stay plain. Each Save function gathers its keys into one IniEdits and
 * returns the result of a single ini.Write.
 */
#include "state/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "state/scramble.h"
#include "state/text_utils.h"

namespace melder {

namespace {

// Text limits in characters, without the terminator.
constexpr size_t kHostMax = 259;
constexpr size_t kUserMax = 99;
constexpr size_t kPassMax = 99;
constexpr size_t kMailMax = 259;
constexpr size_t kMailTitleMax = 99;
constexpr size_t kSoundMax = 259;
constexpr size_t kEntryMax = 255;
constexpr size_t kDialUserMax = 255;
constexpr size_t kDialPassMax = 255;
constexpr size_t kDomainMax = 14;

// The version written by the last migration step and set in memory once every step has run.
constexpr int kVersionCurrent = 122;
// Poll is in minutes (1440 = 24 * 60); kHangupDelayNoPoll is the hang-up limit in seconds (24 *
// 3600) used when no timed check runs.
constexpr uint16_t kPollMax = 1440;
constexpr uint16_t kMinutesOrSecondsMax = 90;
constexpr int32_t kHangupDelayNoPoll = 86400;

// Message ids passed to hooks.showInfoMessage during migration.
constexpr int kMsgHistoryDeleted = 74;
constexpr int kMsgPasswordsCleared = 79;

// The stored form of a password is base64 and so longer than the clear
// text: reading it with the clear text's limit would cut long passwords.
constexpr size_t StoredFormMax(size_t clearMax) { return (clearMax + 2) / 3 * 4; }

struct MailProgram {
    const char* pathPattern;
    const char* titlePattern;
};
// The path patterns are lower-case because they are matched against the lower-cased mail program
// path; the first match supplies its title pattern, whose case is kept.
constexpr MailProgram kMailPrograms[] = {
    {"*outlook.exe*", "*Posteingang*Outlook*"},
    {"*msimn.exe*", "Posteingang*Outlook Express*"},
    {"*explorer.exe*", "*internet*mail*"},
    {"*eudora.exe*", "*Eudora*"},
    {"*winpm*.exe", "*Pegasus*"},
};

int ReadInt(const IniFile& ini, const char* section, const char* key, int def) {
    return static_cast<int>(ini.ReadInt(section, key, def));
}

// Unsigned 16-bit keys take the number modulo 65536, so -1 reads as 65535
// and is then clamped like any other large value.
uint16_t ReadU16(const IniFile& ini, const char* section, const char* key, uint16_t def) {
    // For example 70000 reads as 70000 & 0xFFFF = 4464.
    return static_cast<uint16_t>(static_cast<uint32_t>(ini.ReadInt(section, key, def)) & 0xFFFFu);
}

// The default is always empty; maxLen is passed on so ReadString limits the text.
std::string ReadText(const IniFile& ini, const char* section, const char* key, size_t maxLen) {
    return ini.ReadString(section, key, "", maxLen);
}

void Cut(std::string& text, size_t maxLen) {
    if (text.size() > maxLen) text.resize(maxLen);
}

// The oldest stored form: each character raised by its position + 2.
std::string FromLegacyForm(std::string_view stored) {
    std::string clear;
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(stored[i]) - (i + 2));
        if (c == 0) break;  // a C text ends here
        clear.push_back(static_cast<char>(c));
    }
    return clear;
}

// "cfg" and "cfg/" both give "cfg/x"; an empty dir gives the name alone.
std::string JoinPath(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Moves an old filter file to its new name, but never over a filter file
// that is already there.
void MoveOldFilterFile(const std::string& from, const std::string& to) {
    if (to.empty()) return;
    // RENAME_NOREPLACE fails when the target exists; only EINVAL or ENOSYS, the flag not
    // supported, lead to the fallback, and any other error (a missing source, an existing target)
    // ends the move here.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) return;
    // File systems without the no-replace flag.
    if (::access(to.c_str(), F_OK) == 0) return;
    // A failed rename is ignored; nothing is reported.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // A missing old file is the normal case.
    }
}

// The hook is optional; without it migration runs silently.
void Notify(const ConfigHooks& hooks, int id) {
    if (hooks.showInfoMessage) hooks.showInfoMessage(id);
}

void ReadAccount(const IniFile& ini, AccountSettings& a) {
    // A default-constructed struct supplies the default of every numeric key.
    const AccountSettings d;
    const char* s = kSectionAccount;
    a.Version = ReadInt(ini, s, "Version", d.Version);
    a.Host = ReadText(ini, s, "Host", kHostMax);
    a.Port = ReadU16(ini, s, "Port", d.Port);
    a.User = ReadText(ini, s, "User", kUserMax);
    // Read with the stored-form limit; the clear limit is applied after unscrambling in
    // LoadConfiguration.
    a.Pass = ReadText(ini, s, "Pass", StoredFormMax(kPassMax));
    a.PassSecurity = ReadU16(ini, s, "PassSecurity", d.PassSecurity);
    a.PassRemember = ReadInt(ini, s, "PassRemember", d.PassRemember);
    a.Mail = ReadText(ini, s, "Mail", kMailMax);
    a.MailTitle = ReadText(ini, s, "MailTitle", kMailTitleMax);
    a.Poll = ReadU16(ini, s, "Poll", d.Poll);
    a.MailMute = ReadInt(ini, s, "MailMute", d.MailMute);
    a.Active = ReadInt(ini, s, "Active", d.Active);
    a.UIDLSupport = ReadU16(ini, s, "UIDLSupport", d.UIDLSupport);
    a.NetTimeout = ReadInt(ini, s, "NetTimeout", d.NetTimeout);
    a.MaxBufferSize = ReadInt(ini, s, "MaxBufferSize", d.MaxBufferSize);
    a.ScrambleKey = ReadInt(ini, s, "ScrambleKey", d.ScrambleKey);
}

void ReadAction(const IniFile& ini, ActionSettings& a) {
    const ActionSettings d;
    const char* s = kSectionAction;
    a.ShowDialog = ReadInt(ini, s, "ShowDialog", d.ShowDialog);
    a.DialogTimeout = ReadU16(ini, s, "DialogTimeout", d.DialogTimeout);
    a.DialogSavePosition = ReadInt(ini, s, "DialogSavePosition", d.DialogSavePosition);
    a.DialogReadHeader = ReadInt(ini, s, "DialogReadHeader", d.DialogReadHeader);
    a.HeaderSort = ReadU16(ini, s, "HeaderSort", d.HeaderSort);
    a.MailPreview = ReadU16(ini, s, "MailPreview", d.MailPreview);
    a.MaxPreview = ReadU16(ini, s, "MaxPreview", d.MaxPreview);
    a.AllowDelete = ReadInt(ini, s, "AllowDelete", d.AllowDelete);
    a.Filtering = ReadInt(ini, s, "Filtering", d.Filtering);
    a.FilterCaseSensitive = ReadInt(ini, s, "FilterCaseSensitive", d.FilterCaseSensitive);
    a.PlaySound = ReadInt(ini, s, "PlaySound", d.PlaySound);
    a.Sound = ReadText(ini, s, "Sound", kSoundMax);
    a.StartMail = ReadInt(ini, s, "StartMail", d.StartMail);
    a.ShowIcon = ReadInt(ini, s, "ShowIcon", d.ShowIcon);
    a.ShowHeader = ReadInt(ini, s, "ShowHeader", d.ShowHeader);
    a.CheckOnStartup = ReadInt(ini, s, "CheckOnStartup", d.CheckOnStartup);
    a.UseScrollLock = ReadInt(ini, s, "UseScrollLock", d.UseScrollLock);
}

void ReadDialup(const IniFile& ini, DialupSettings& a) {
    const DialupSettings d;
    const char* s = kSectionDialup;
    a.NoSelfConnect = ReadInt(ini, s, "NoSelfConnect", d.NoSelfConnect);
    a.CheckOnConnect = ReadInt(ini, s, "CheckOnConnect", d.CheckOnConnect);
    a.CheckDelay = ReadU16(ini, s, "CheckDelay", d.CheckDelay);
    a.SingleCheck = ReadInt(ini, s, "SingleCheck", d.SingleCheck);
    a.Use = ReadU16(ini, s, "Use", d.Use);
    a.Entry = ReadText(ini, s, "Entry", kEntryMax);
    a.User = ReadText(ini, s, "User", kDialUserMax);
    a.Pass = ReadText(ini, s, "Pass", StoredFormMax(kDialPassMax));
    a.Domain = ReadText(ini, s, "Domain", kDomainMax);
    a.Retries = ReadU16(ini, s, "Retries", d.Retries);
    a.RetryDelay = ReadU16(ini, s, "RetryDelay", d.RetryDelay);
    a.Hangup = ReadInt(ini, s, "Hangup", d.Hangup);
    a.HangupDelay = ReadInt(ini, s, "HangupDelay", d.HangupDelay);
    a.HangupDialog = ReadInt(ini, s, "HangupDialog", d.HangupDialog);
    a.HangupNoPostNoDelay = ReadInt(ini, s, "HangupNoPostNoDelay", d.HangupNoPostNoDelay);
    a.CloseMailer = ReadInt(ini, s, "CloseMailer", d.CloseMailer);
    a.ScrambleKey = ReadInt(ini, s, "ScrambleKey", d.ScrambleKey);
}

void ReadShortcuts(const IniFile& ini, ShortcutSettings& a) {
    const ShortcutSettings d;
    const char* s = kSectionShortcuts;
    a.CheckMail = ReadU16(ini, s, "CheckMail", d.CheckMail);
    a.StartMailer = ReadU16(ini, s, "StartMailer", d.StartMailer);
    a.MailHeader = ReadU16(ini, s, "MailHeader", d.MailHeader);
}

// Steps run cumulatively from the version read once at the start: a file at 116 goes through all
// four. Each step writes its own version to the file, so a run that stops part way restarts at the
// next step. It runs on the stored password forms, before they are unscrambled.
void Migrate(IniFile& ini, const InstanceInfo& instance, Settings& settings, const ConfigHooks& hooks) {
    AccountSettings& account = settings.account;
    DialupSettings& dialup = settings.dialup;
    // Each step asks for the version the file had; a new file (0) passes
    // all of them without a word.
    const int fileVersion = account.Version;

    if (fileVersion < 117) {
        // The legacy form is decoded from at most the clear-text limit and scrambled again into
        // the current stored form, which LoadConfiguration later unscrambles like any other.
        account.Pass = FromLegacyForm(account.Pass.substr(0, kPassMax));
        dialup.Pass = FromLegacyForm(dialup.Pass.substr(0, kDialPassMax));
        ScramblePassword(account.Pass, account.ScrambleKey, 1);
        ScramblePassword(dialup.Pass, dialup.ScrambleKey, 1);
        ini.WriteString(kSectionAccount, "Pass", account.Pass);
        ini.WriteString(kSectionDialup, "Pass", dialup.Pass);
        ini.WriteString(kSectionAccount, "Version", "117");
    }
    if (fileVersion < 119) {
        MoveOldFilterFile(JoinPath(instance.configDir, "absender.flt"), instance.senderFilterPath);
        MoveOldFilterFile(JoinPath(instance.configDir, "thema.flt"), instance.subjectFilterPath);
        ini.WriteString(kSectionAccount, "Version", "119");
    }
    if (fileVersion < 121) {
        // Only an existing file (version other than 0) loses its history, and the message appears
        // only when unlink succeeded.
        if (fileVersion != 0 && !instance.historyPath.empty() && ::unlink(instance.historyPath.c_str()) == 0) {
            Notify(hooks, kMsgHistoryDeleted);
        }
        ini.WriteString(kSectionAccount, "Version", "121");
    }
    if (fileVersion < 122) {
        // Files older than 122 lose both passwords with message 79; a new file keeps its (empty)
        // passwords. account.Version changes only in this step, so a file already at 122 or above
        // keeps its own number.
        if (fileVersion != 0) {
            Notify(hooks, kMsgPasswordsCleared);
            account.Pass.clear();
            dialup.Pass.clear();
            ini.WriteString(kSectionAccount, "Pass", "");
            ini.WriteString(kSectionDialup, "Pass", "");
        }
        ini.WriteString(kSectionAccount, "Version", "122");
        account.Version = kVersionCurrent;
    }
}

// Clamps each value into range in place; it runs after migration and password handling.
void Validate(Settings& settings) {
    AccountSettings& account = settings.account;
    ActionSettings& action = settings.action;
    DialupSettings& dialup = settings.dialup;

    if (account.Poll > kPollMax) account.Poll = kPollMax;
    if (action.DialogTimeout > kMinutesOrSecondsMax) action.DialogTimeout = kMinutesOrSecondsMax;
    // MaxPreview comes from the file too, so the preview cap is whatever the file allows.
    if (action.MailPreview > action.MaxPreview) action.MailPreview = action.MaxPreview;
    if (dialup.CheckDelay > kMinutesOrSecondsMax) dialup.CheckDelay = kMinutesOrSecondsMax;
    if (dialup.Retries > kMinutesOrSecondsMax) dialup.Retries = kMinutesOrSecondsMax;
    if (dialup.RetryDelay > kMinutesOrSecondsMax) dialup.RetryDelay = kMinutesOrSecondsMax;
    if (dialup.HangupDelay < 0) dialup.HangupDelay = 0;
    if (action.AllowDelete != 0 && action.AllowDelete != 1) action.AllowDelete = 0;
    // Hang up at the latest half a minute before the next timed check.
    const int32_t hangupLimit = account.Poll > 0 ? account.Poll * 60 - 30 : kHangupDelayNoPoll;
    if (dialup.HangupDelay > hangupLimit) dialup.HangupDelay = hangupLimit;
    if (account.UIDLSupport > 2) account.UIDLSupport = 0;
    // A stored Use of 2 becomes Use 0 with NoSelfConnect set.
    if (dialup.Use == 2) {
        dialup.NoSelfConnect = 1;
        dialup.Use = 0;
    }
}

}  // namespace

void LoadConfiguration(IniFile& ini, const InstanceInfo& instance, Settings& settings,
                       AppState& state, const ConfigHooks& hooks) {
    AccountSettings& account = settings.account;
    DialupSettings& dialup = settings.dialup;

    ReadAccount(ini, account);
    ReadAction(ini, settings.action);
    // The overview's size, place and column widths are restored from the
    // last run.
    LoadHeaderSettings(ini, settings.header);
    ReadDialup(ini, dialup);
    ReadShortcuts(ini, settings.shortcuts);

    // Done before migration, so an empty dial-up user takes the account user as read from the
    // file.
    if (dialup.User.empty()) dialup.User = account.User;

    Migrate(ini, instance, settings, hooks);

    // Unscrambled first and cut to the clear-text limits afterwards, so the cut applies to the
    // plain text.
    ScramblePassword(account.Pass, account.ScrambleKey, 0);
    ScramblePassword(dialup.Pass, dialup.ScrambleKey, 0);
    Cut(account.Pass, kPassMax);
    Cut(dialup.Pass, kDialPassMax);
    // Comes after the cut, so the copied account password is already within limits.
    if (dialup.Pass.empty()) dialup.Pass = account.Pass;

    // The title is guessed only when none is stored and a mail program path is set; a path that
    // matches no pattern leaves the title empty.
    if (account.MailTitle.empty() && !account.Mail.empty()) {
        std::string lowered = account.Mail;
        ToLowerGerman(lowered, 2);
        for (const MailProgram& program : kMailPrograms) {
            if (MatchWildcard(program.pathPattern, lowered)) {
                account.MailTitle = program.titlePattern;
                break;
            }
        }
        // Only a title from the table is looked up now; one from the file
        // is looked up when the window is needed.
        if (!account.MailTitle.empty() && hooks.findWindowByTitle) {
            // mailerWindow is set only here and only for a title taken from the table.
            state.mailerWindow = hooks.findWindowByTitle(account.MailTitle);
        }
    }

    Validate(settings);

    // Runs after Validate, so dial-up stays off whenever the hook is missing or reports no
    // entries, whatever the file holds.
    const int entries = hooks.countDialEntries ? hooks.countDialEntries() : 0;
    if (entries <= 0) {
        dialup.Use = 0;
        dialup.CheckOnConnect = 0;
    }
}

// Trims Host and Mail in the settings object itself, so memory matches what is written. Only the
// listed keys are part of the edit; Version, ScrambleKey and MailTitle are not touched.
bool SavePropertiesSettings(IniFile& ini, Settings& settings) {
    AccountSettings& a = settings.account;
    ActionSettings& c = settings.action;
    TrimRight(a.Host);
    TrimRight(a.Mail);
    // The password is stored scrambled and stays plain in memory.
    std::string stored = a.Pass;
    ScramblePassword(stored, a.ScrambleKey, 1);

    const char* s = kSectionAccount;
    IniEdits e;
    e.Set(s, "Host", a.Host);
    e.Set(s, "Port", a.Port);
    e.Set(s, "User", a.User);
    e.Set(s, "Pass", stored);
    e.Set(s, "PassSecurity", a.PassSecurity);
    e.Set(s, "Mail", a.Mail);
    e.Set(s, "MailMute", a.MailMute);
    e.Set(s, "Poll", a.Poll);
    s = kSectionAction;
    e.Set(s, "ShowDialog", c.ShowDialog);
    e.Set(s, "DialogTimeout", c.DialogTimeout);
    e.Set(s, "DialogSavePosition", c.DialogSavePosition);
    e.Set(s, "DialogReadHeader", c.DialogReadHeader);
    e.Set(s, "MailPreview", c.MailPreview);
    e.Set(s, "Filtering", c.Filtering);
    e.Set(s, "PlaySound", c.PlaySound);
    e.Set(s, "Sound", c.Sound);
    e.Set(s, "StartMail", c.StartMail);
    e.Set(s, "UseScrollLock", c.UseScrollLock);
    e.Set(s, "ShowIcon", c.ShowIcon);
    e.Set(s, "ShowHeader", c.ShowHeader);
    e.Set(s, "CheckOnStartup", c.CheckOnStartup);
    return ini.Write(e);
}

// Writes only the three shortcut codes as one edit; registering them is left to the caller.
bool SaveShortcutSettings(IniFile& ini, const ShortcutSettings& keys) {
    const char* s = kSectionShortcuts;
    return ini.Write(IniEdits()
                         .Set(s, "CheckMail", keys.CheckMail)
                         .Set(s, "MailHeader", keys.MailHeader)
                         .Set(s, "StartMailer", keys.StartMailer));
}

bool SaveDialupSettings(IniFile& ini, Settings& settings) {
    DialupSettings& d = settings.dialup;
    // As with the account, only the copy is scrambled; d.Pass stays plain.
    std::string stored = d.Pass;
    ScramblePassword(stored, d.ScrambleKey, 1);

    const char* s = kSectionDialup;
    IniEdits e;
    e.Set(s, "CheckOnConnect", d.CheckOnConnect);
    e.Set(s, "CheckDelay", d.CheckDelay);
    e.Set(s, "SingleCheck", d.SingleCheck);
    e.Set(s, "NoSelfConnect", d.NoSelfConnect);
    e.Set(s, "Use", d.Use);
    e.Set(s, "Entry", d.Entry);
    e.Set(s, "User", d.User);
    e.Set(s, "Pass", stored);
    e.Set(s, "Domain", d.Domain);
    e.Set(s, "Retries", d.Retries);
    e.Set(s, "RetryDelay", d.RetryDelay);
    e.Set(s, "Hangup", d.Hangup);
    e.Set(s, "HangupDelay", d.HangupDelay);
    e.Set(s, "HangupDialog", d.HangupDialog);
    e.Set(s, "HangupNoPostNoDelay", d.HangupNoPostNoDelay);
    e.Set(s, "CloseMailer", d.CloseMailer);
    return ini.Write(e);
}

// Each key falls back to the default of a default-constructed HeaderSettings; no range checks are
// done here.
void LoadHeaderSettings(const IniFile& ini, HeaderSettings& header) {
    const HeaderSettings d;
    const char* s = kSectionHeader;
    header.AutoSize = ReadInt(ini, s, "AutoSize", d.AutoSize);
    header.Col1Width = ReadInt(ini, s, "Col1Width", d.Col1Width);
    header.Col2Width = ReadInt(ini, s, "Col2Width", d.Col2Width);
    header.Col3Width = ReadInt(ini, s, "Col3Width", d.Col3Width);
    header.Col4Width = ReadInt(ini, s, "Col4Width", d.Col4Width);
    header.DlgLeft = ReadInt(ini, s, "DlgLeft", d.DlgLeft);
    header.DlgTop = ReadInt(ini, s, "DlgTop", d.DlgTop);
    header.DlgWidth = ReadInt(ini, s, "DlgWidth", d.DlgWidth);
    header.DlgHeight = ReadInt(ini, s, "DlgHeight", d.DlgHeight);
}

// Writes all nine header keys in one edit, returning the write result.
bool SaveHeaderSettings(IniFile& ini, const HeaderSettings& header) {
    const char* s = kSectionHeader;
    IniEdits e;
    e.Set(s, "AutoSize", header.AutoSize);
    e.Set(s, "Col1Width", header.Col1Width);
    e.Set(s, "Col2Width", header.Col2Width);
    e.Set(s, "Col3Width", header.Col3Width);
    e.Set(s, "Col4Width", header.Col4Width);
    e.Set(s, "DlgLeft", header.DlgLeft);
    e.Set(s, "DlgTop", header.DlgTop);
    e.Set(s, "DlgWidth", header.DlgWidth);
    e.Set(s, "DlgHeight", header.DlgHeight);
    return ini.Write(e);
}

// Like the header, the preview keys use defaults from a default-constructed struct and are not
// clamped.
void LoadPreviewSettings(const IniFile& ini, PreviewSettings& preview) {
    const PreviewSettings d;
    const char* s = kSectionPreview;
    preview.ShowHeader = ReadInt(ini, s, "ShowHeader", d.ShowHeader);
    preview.FixedFont = ReadInt(ini, s, "FixedFont", d.FixedFont);
    preview.Width = ReadInt(ini, s, "Width", d.Width);
    preview.Height = ReadInt(ini, s, "Height", d.Height);
}

// Writes the four preview keys in one edit and returns the result of ini.Write.
bool SavePreviewSettings(IniFile& ini, const PreviewSettings& preview) {
    const char* s = kSectionPreview;
    IniEdits e;
    e.Set(s, "ShowHeader", preview.ShowHeader);
    e.Set(s, "FixedFont", preview.FixedFont);
    e.Set(s, "Width", preview.Width);
    e.Set(s, "Height", preview.Height);
    return ini.Write(e);
}

}  // namespace melder
