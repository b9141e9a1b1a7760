#pragma once
// The message facility: message boxes and strings by string-table id, the
// network log, the version text. Texts are Windows-1252 throughout; the
// presenter converts at the Qt boundary.
#include <cstdarg>
#include <string>
#include <string_view>

class QWidget;

namespace melder {

// Message-box flags and results keep the Windows numbers: callers and the
// tables of ids speak in them.
enum MessageFlags : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100,
};
enum MessageResult : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };
inline constexpr unsigned kMbTypeMask = 0x0F;
inline constexpr unsigned kMbIconMask = 0xF0;
inline constexpr unsigned kMbDefMask = 0xF00;

// The button a box with these flags answers when nobody can press one
// (no display): its default button.
int DefaultButton(unsigned flags);

// Shows one finished message box and returns the button pressed. The
// program uses a QMessageBox; tests install one that answers from a script.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // text and caption are Windows-1252.
    virtual int Present(QWidget* owner, unsigned flags, const std::string& text,
                        const std::string& caption) = 0;
    // The sound that belongs to the icon bits of flags (0 = default sound).
    virtual void Beep(unsigned iconFlags) = 0;
};

// Installs the presenter used by ShowMessage; returns the previous one.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);

// The application name for captions ("Melder"); empty gives "Quellwerk".
void SetApplicationName(std::string name);

// Caption for the icon bits of flags: name + " - Fehler" etc.
std::string MessageCaption(unsigned flags);

// Formats string id with printf arguments, shows it, returns the button.
int ShowMessage(QWidget* owner, unsigned flags, int id, ...);

// Raw text of id (fallback text when missing), unformatted, at most 1023.
std::string StringText(int id);

// Formats string id, cut to size - 1 characters.
std::string LoadString(size_t size, int id, ...);
std::string LoadStringV(size_t size, int id, va_list args);

// Network log (-l). Configure once at start-up; WriteLogLine appends one
// line "hh:mm:ss Tag   : text" and closes the file again. tag is one of
// 'W', 'R', 'I', 'D'. Does nothing while logging is off.
void ConfigureNetLog(std::string path, bool enabled);
bool NetLogEnabled();
void WriteLogLine(char tag, std::string_view text);

// The line as the network log may show it: the password of a POP3 "pass"
// command and of the dial-up line ("Password <...>") becomes "********".
// WriteLogLine applies it to every "Write" and dial-up line, so no caller
// can put a password into the log by mistake.
std::string MaskSecret(std::string_view line);

// Text from the system (file names, arguments, error texts; UTF-8 on
// Linux) as program text: converted when it is valid UTF-8, else taken
// byte for byte, since it then is 8-bit text already.
std::string SystemToCp1252(std::string_view text);

// The system's text for an errno value, as program text.
std::string SystemErrorText(int errnum);

// "Melder V" + the program's version.
std::string VersionText();

}  // namespace melder
