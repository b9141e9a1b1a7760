#pragma once
// In-memory settings, one field per configuration key. Field names are the
// INI keys; the nesting follows the sections because `User`, `Pass` and
// `ShowHeader` exist in two sections each. Texts are Windows-1252 bytes,
// already cut to the key's limit by the loader.
#include <cstdint>
#include <string>

namespace melder {

struct AccountSettings {
    int Version = 0;
    std::string Host;          // 259
    uint16_t Port = 110;
    std::string User;          // 99
    std::string Pass;          // 99, plain in memory
    uint16_t PassSecurity = 0; // 0 USER/PASS, 1 APOP
    int PassRemember = 0;
    std::string Mail;          // 259
    std::string MailTitle;     // 99
    uint16_t Poll = 10;
    int MailMute = 1;
    int Active = 1;
    uint16_t UIDLSupport = 0;  // 0 unknown, 1 yes, 2 no
    int NetTimeout = 60;
    int MaxBufferSize = 32767;
    // Key for the account password; never written by the program.
    int32_t ScrambleKey = 4826159;
};

struct ActionSettings {
    int ShowDialog = 0;
    uint16_t DialogTimeout = 2;
    int DialogSavePosition = 0;
    int DialogReadHeader = 0;
    uint16_t HeaderSort = 0;
    uint16_t MailPreview = 0;
    uint16_t MaxPreview = 999;
    int AllowDelete = 1;
    int Filtering = 0;
    int FilterCaseSensitive = 1;
    int PlaySound = 1;
    std::string Sound;         // 259
    int StartMail = 0;
    int ShowIcon = 1;
    int ShowHeader = 1;
    int CheckOnStartup = 1;
    int UseScrollLock = 1;
};

struct HeaderSettings {
    int AutoSize = 1;
    int Col1Width = 120;
    int Col2Width = 102;
    int Col3Width = 213;
    int Col4Width = 42;
    int DlgLeft = 0;
    int DlgTop = 0;
    int DlgWidth = 0;
    int DlgHeight = 0;
};

struct PreviewSettings {
    int ShowHeader = 0;
    int FixedFont = 0;
    int Width = 0;
    int Height = 0;
};

struct DialupSettings {
    int NoSelfConnect = 0;
    int CheckOnConnect = 0;
    uint16_t CheckDelay = 0;
    int SingleCheck = 0;
    uint16_t Use = 0;
    std::string Entry;         // 255
    std::string User;          // 255
    std::string Pass;          // 255, plain in memory
    std::string Domain;        // 14
    uint16_t Retries = 5;
    uint16_t RetryDelay = 30;
    int Hangup = 1;
    int32_t HangupDelay = 60;
    int HangupDialog = 1;
    int HangupNoPostNoDelay = 1;
    int CloseMailer = 0;
    // Key for the dial-up password; never written by the program.
    int32_t ScrambleKey = 13572468;
};

struct ShortcutSettings {
    uint16_t CheckMail = 0;
    uint16_t StartMailer = 0;
    uint16_t MailHeader = 0;
};

struct Settings {
    AccountSettings account;
    ActionSettings action;
    HeaderSettings header;
    PreviewSettings preview;
    DialupSettings dialup;
    ShortcutSettings shortcuts;
};

// Section names as they stand in the file ("DF\xDC" is DFÜ in Windows-1252).
inline constexpr const char* kSectionAccount = "Account";
inline constexpr const char* kSectionAction = "Action";
inline constexpr const char* kSectionHeader = "Header";
inline constexpr const char* kSectionPreview = "Preview";
inline constexpr const char* kSectionDialup = "DF\xDC";
inline constexpr const char* kSectionShortcuts = "Shortcuts";

}  // namespace melder
