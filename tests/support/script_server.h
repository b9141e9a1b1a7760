#pragma once
// The scripted POP3 peer (script_pop3_server.py) as a test fixture: start
// it with a script or as the demo mailbox, read what the client said.
#include <sys/types.h>

#include <string>
#include <vector>

namespace melder::test {

class ScriptServer {
public:
    ScriptServer() = default;
    ~ScriptServer() { Stop(); }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    // script: commands in the server's script format.
    bool Start(const std::string& script);
    bool StartDemo(const std::string& user, const std::string& password);
    void Stop();

    unsigned short port() const { return port_; }
    // Lines the client sent on connection conn (1-based), in order,
    // without the "accepted"/"closed"/"gone" markers.
    std::vector<std::string> LinesOf(int conn) const;
    // Number of connections the server accepted.
    int Connections() const;
    // Every transcript line ("<conn> <text>").
    std::vector<std::string> Transcript() const;

private:
    bool Launch(const std::vector<std::string>& extra);

    std::string dir_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

}  // namespace melder::test
