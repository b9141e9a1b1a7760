#pragma once
// A real Dovecot POP3 server on loopback for the tests: started in a
// temporary directory with its own users and Maildirs, APOP enabled,
// failed logins answered without delay, stopped by PID.
#include <sys/types.h>

#include <string>
#include <vector>

namespace melder::test {

struct DovecotUser {
    std::string name;
    std::string password;
    std::vector<std::string> messages;  // whole messages, CR LF or LF lines
};

class DovecotServer {
public:
    DovecotServer() = default;
    ~DovecotServer() { Stop(); }
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // APOP (on by default) makes the greeting carry a timestamp; without
    // it the greeting has none. Takes effect at the next Start.
    void SetApop(bool on) { apop_ = on; }
    // Dovecot's high-performance mode: login processes serve many
    // connections and one login and one pop3 process are kept ready, so
    // a session does not start with process start-ups. Takes effect at
    // the next Start.
    void SetPrestarted(bool on) { prestarted_ = on; }

    // Starts a fresh server; on failure error (when given) says why.
    bool Start(const std::vector<DovecotUser>& users, std::string* error = nullptr);
    void Stop();

    unsigned short port() const { return port_; }
    const std::string& dir() const { return dir_; }

    // Delivers one more message into the user's Maildir (tmp, then new).
    bool AddMessage(const std::string& user, const std::string& text);
    // Delivers count messages made by make(i) (i from 1), for large boxes.
    template <class Make>
    bool AddMessages(const std::string& user, int count, Make make) {
        for (int i = 1; i <= count; ++i) {
            if (!AddMessage(user, make(i))) return false;
        }
        return true;
    }
    // Number of messages waiting in the user's Maildir (new + cur).
    int MessageCount(const std::string& user) const;

    // Dovecot's own log, for failure messages.
    std::string Log() const;

private:
    std::string MaildirOf(const std::string& user) const;

    std::string dir_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    int sequence_ = 0;
    bool apop_ = true;
    bool prestarted_ = false;
};

// True when the dovecot binary is installed.
bool DovecotAvailable();

}  // namespace melder::test
