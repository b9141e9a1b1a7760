#pragma once
// What every POP3 integration test needs: a Qt event loop for the socket
// layer's waits, and a complete set of program objects around one
// Pop3Context with a real INI file and network log in a temp directory.
#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages/messages.h"
#include "pop3/net.h"
#include "pop3/pop3_context.h"
#include "state/app_state.h"
#include "state/ini_file.h"
#include "state/mail_list.h"
#include "state/settings.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace melder::test {

// Pieces of a scripted server's script: S sends one line (CR LF added, in
// pieces of split bytes when split is set), R reads one line.
inline std::string S(const std::string& line, int split = 0) {
    return (split ? "sendsplit " + std::to_string(split) + " " : std::string("send ")) + line + "\\r\\n\n";
}
inline const std::string R = "recv\n";

// Runs fn from the event loop after ms milliseconds (during a wait).
inline void Later(int ms, std::function<void()> fn) { QTimer::singleShot(ms, std::move(fn)); }

struct Pop3Env {
    TempDir tempDir;  // first: removed after everything that uses it
    std::string dir = tempDir.path();
    Settings settings;
    AppState state;
    InstanceInfo instance;
    IniFile ini{dir + "/melder.ini"};
    MailList mail;
    Pop3Context ctx{settings, state, instance, ini, mail};
    std::string logPath = dir + "/net.log";

    explicit Pop3Env(unsigned short port = 110) {
        settings.account.Host = "127.0.0.1";
        settings.account.Port = port;
        settings.account.User = "hans";
        settings.account.Pass = "geheim";
        instance.configDir = dir;
        instance.configPath = dir + "/melder.ini";
        ini.WriteString(kSectionAccount, "NetTimeout", "10");
        mail.SetPreviewDirectory(dir);
        ConfigureNetLog(logPath, true);
    }
    ~Pop3Env() {
        if (ctx.connection) NetAbort(ctx.connection);
        ConfigureNetLog("", false);
    }

    // Network log lines without their time stamp ("Write : stat").
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadBytes(logPath));
        for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 9 ? line.substr(9) : line);
        return lines;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : Log()) {
            if (l == line) return true;
        }
        return false;
    }
};

}  // namespace melder::test
