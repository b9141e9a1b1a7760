/*
 * Runs a private Dovecot POP3 server for tests. Start tears down any earlier server, builds a temp
 * tree with a passwd file and per-user Maildirs, delivers the initial messages, and writes a
 * config that binds only to a free loopback port. It then launches dovecot in the foreground and
 * waits until the port accepts connections. Stop kills the process, removes the tree, and resets
 * pid_, port_ and dir_. The server writes its logs under dir_, so Log must be read before Stop.
 */
#include "support/dovecot_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace melder::test {

namespace {

constexpr const char* kDovecot = "/usr/sbin/dovecot";
constexpr uid_t kMailUid = 65534;  // mail must not belong to root
constexpr gid_t kMailGid = 65534;

void ChownTree(const std::string& path) {
    namespace fs = std::filesystem;
    // chown fails without privileges; the walk then stops quietly and ownership stays as it was.
    if (chown(path.c_str(), kMailUid, kMailGid) != 0) return;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path, ec)) {
        if (chown(e.path().c_str(), kMailUid, kMailGid) != 0) return;
    }
}

// Maildir files hold LF line ends; the server adds the CR on the wire.
std::string WithLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb" and a lone CR is
        // kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

bool DovecotAvailable() { return access(kDovecot, X_OK) == 0; }

std::string DovecotServer::MaildirOf(const std::string& user) const {
    return dir_ + "/mail/" + user + "/Maildir";
}

bool DovecotServer::Start(const std::vector<DovecotUser>& users, std::string* error) {
    // Stopping first means a second Start discards the previous server and its directory.
    Stop();
    auto fail = [&](const std::string& why) {
        // Log is read before Stop, because Stop removes the directory holding the logs.
        if (error) *error = why + "\n" + Log();
        Stop();
        return false;
    };
    if (!DovecotAvailable()) return fail("dovecot is not installed");
    dir_ = MakeTempDir("melder-dovecot-");
    if (dir_.empty()) return fail("no temporary directory");
    // The mail processes run as the mail user and must reach the Maildirs.
    chmod(dir_.c_str(), 0755);
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir_ + "/state", ec);
    fs::create_directories(dir_ + "/mail", ec);

    std::string passwd;
    for (const DovecotUser& u : users) {
        // One passwd-file line per user: name, the {PLAIN} password, empty fields, then the extra
        // field nodelay=yes.
        passwd += u.name + ":{PLAIN}" + u.password + "::::::nodelay=yes\n";
        for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(MaildirOf(u.name) + "/" + sub, ec);
    }
    if (!WriteBytes(dir_ + "/passwd", passwd)) return fail("cannot write passwd");
    // Ownership is set before delivery; AddMessage sets the owner of each message file itself.
    ChownTree(dir_ + "/mail");
    for (const DovecotUser& u : users) {
        for (const std::string& m : u.messages) {
            if (!AddMessage(u.name, m)) return fail("cannot deliver a message");
        }
    }

    // The port is chosen here and bound later by dovecot, so it can already be taken by then.
    port_ = FreeLoopbackPort();
    // The config allows plain logins without TLS, gives each user a Maildir under mail/%u, and
    // disables the pop3s listener with port 0. APOP is added only when apop_ is set, and process
    // prestarting only when prestarted_ is set.
    const std::string conf =
        "base_dir = " + dir_ + "/run\n"
        "state_dir = " + dir_ + "/state\n"
        "log_path = " + dir_ + "/dovecot.log\n"
        "protocols = pop3\n"
        "listen = 127.0.0.1\n"
        "ssl = no\n"
        "disable_plaintext_auth = no\n"
        "auth_mechanisms = " + std::string(apop_ ? "plain apop" : "plain") + "\n"
        "auth_failure_delay = 0\n"
        "mail_location = maildir:" + dir_ + "/mail/%u/Maildir\n"
        "pop3_uidl_format = %f\n"
        "first_valid_uid = 1\n"
        "passdb {\n  driver = passwd-file\n  args = " + dir_ + "/passwd\n}\n"
        "userdb {\n  driver = static\n  args = uid=65534 gid=65534 home=" + dir_ + "/mail/%u\n}\n"
        "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " +
        std::to_string(port_) + "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n" +
        (prestarted_ ? "  service_count = 0\n  process_min_avail = 1\n" : "") + "}\n" +
        (prestarted_ ? "service pop3 {\n  process_min_avail = 1\n}\n" : "") +
        "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
    if (!WriteBytes(dir_ + "/dovecot.conf", conf)) return fail("cannot write dovecot.conf");
    // A base_dir left from an earlier run makes the start wait 5 seconds.
    fs::remove_all(dir_ + "/run", ec);

    // -F keeps dovecot in the foreground, so pid_ is the master process that StopProcess signals.
    pid_ = SpawnProcess({kDovecot, "-F", "-c", dir_ + "/dovecot.conf"}, dir_ + "/stdout.log");
    if (pid_ < 0) return fail("cannot start dovecot");
    // Waiting up to 15 seconds for the port covers the start-up of the dovecot process.
    if (!WaitForPort(port_, 15000)) return fail("dovecot does not listen on " + std::to_string(port_));
    return true;
}

void DovecotServer::Stop() {
    // pid_ is -1 when nothing runs, and StopProcess returns at once for such PIDs anyway.
    if (pid_ > 0) StopProcess(pid_);
    pid_ = -1;
    port_ = 0;
    RemoveTree(dir_);
    dir_.clear();
}

bool DovecotServer::AddMessage(const std::string& user, const std::string& text) {
    // The name combines time, an increasing sequence number and the PID; Stop does not reset
    // sequence_, so names stay unique across restarts.
    const std::string name = std::to_string(time(nullptr)) + ".M" + std::to_string(++sequence_) + "P" +
                             std::to_string(getpid()) + ".melder-test";
    const std::string tmp = MaildirOf(user) + "/tmp/" + name;
    if (!WriteBytes(tmp, WithLf(text))) return false;
    if (chown(tmp.c_str(), kMailUid, kMailGid) != 0) return false;
    // Writing in tmp and renaming into new makes each message appear whole at once.
    return rename(tmp.c_str(), (MaildirOf(user) + "/new/" + name).c_str()) == 0;
}

int DovecotServer::MessageCount(const std::string& user) const {
    namespace fs = std::filesystem;
    int count = 0;
    std::error_code ec;
    for (const char* sub : {"/new", "/cur"}) {
        // A missing Maildir sets ec, ends the loop, and counts as zero.
        for (const auto& e : fs::directory_iterator(MaildirOf(user) + sub, ec)) {
            (void)e;
            ++count;
        }
    }
    return count;
}

std::string DovecotServer::Log() const {
    if (dir_.empty()) return {};
    // Dovecot's own log comes first, followed by the captured stdout and stderr of the process.
    return ReadBytes(dir_ + "/dovecot.log") + ReadBytes(dir_ + "/stdout.log");
}

}  // namespace melder::test
