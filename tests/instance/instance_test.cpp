// One running copy per instance key, and the four requests a second start
// hands over, with real processes of the program.
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "melder_process.h"

namespace melder {
namespace {

using test::Exists;
using test::ReadBytes;
using test::WaitUntil;

// Someone accepts connections on the socket (an empty connection is
// dropped by the program without effect).
bool Listening(const std::string& path) {
    // The socket fd is not checked; a failed socket() makes connect fail, so the answer is false.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy leaves the last byte of sun_path untouched, and addr{} has zeroed it, so the path
    // stays terminated. Longer paths are cut off.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    // A socket file left behind with no listener makes connect fail, so this tells a live copy
    // from a crashed one.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// -1 is the value Wait returns on timeout, so it is never taken as an exit status.
bool ExitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

class InstanceTest : public ::testing::Test {
protected:
    // The default name "MELDER_" is the socket of a start without -p.
    std::string Socket(const std::string& name = "MELDER_") const { return env.ChannelDir() + "/" + name + ".sock"; }
    std::string Log() const { return env.File("net.log"); }

    // Starts the first copy with a network log and waits until it listens.
    pid_t StartFirst(std::vector<std::string> args = {}, const std::string& socketName = "MELDER_") {
        // The copy counts as ready only once its socket accepts connections; before that, a second
        // start could not hand anything over.
        pid_t pid = env.Start(args);
        EXPECT_GT(pid, 0);
        // If it fails, the copy's captured output is printed.
        EXPECT_TRUE(WaitUntil([&] { return Listening(Socket(socketName)); })) << env.Output(pid);
        return pid;
    }
    // Polls the log, because the running copy writes it some time after the second start has
    // exited.
    bool LogHas(const std::string& text) const {
        return WaitUntil([&] { return ReadBytes(Log()).find(text) != std::string::npos; });
    }

    test::MelderEnvironment env;
};

// Keeps one copy running with a log. Each case starts a second copy that must exit with 0, hand
// over its request, and leave the first one running. Then -x ends the first copy and removes its
// socket.
TEST_F(InstanceTest, SecondStartsHandTheirRequestToTheRunningCopy) {
    pid_t first = StartFirst({"-l", Log()});
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"-c"}, "Intern: Request of a second start: command 103 (origin 2)\n"},
        {{}, "Intern: Request of a second start: command 101 (origin 0)\n"},
        {{"-r"}, "Intern: Request of a second start: reload (check 0)\n"},
        {{"-c", "-r"}, "Intern: Request of a second start: reload (check 1)\n"},
        {{"/C"}, "Intern: Request of a second start: command 103 (origin 2)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each request is its own line, so the log starts afresh per case.
        const size_t before = ReadBytes(Log()).size();
        std::string output;
        EXPECT_TRUE(ExitedWith(env.Run(c.args, &output), 0)) << output;
        EXPECT_TRUE(WaitUntil([&] { return ReadBytes(Log()).find(c.line, before) != std::string::npos; }))
            << ReadBytes(Log());
        EXPECT_TRUE(env.Running(first));
    }

    std::string output;
    EXPECT_TRUE(ExitedWith(env.Run({"-x"}, &output), 0)) << output;
    EXPECT_TRUE(ExitedWith(env.Wait(first), 0)) << env.Output(first);
    EXPECT_NE(ReadBytes(Log()).find("Intern: Request of a second start: end session\n"), std::string::npos);
    EXPECT_FALSE(Exists(Socket()));
}

TEST_F(InstanceTest, ReloadLoadsTheConfigurationAgain) {
    // A host is set, so no first-start properties dialog refuses the reload.
    const char* unversioned = "[Account]\r\nHost=127.0.0.1\r\n[Action]\r\nCheckOnStartup=0\r\n";
    // The program's configuration directory does not exist yet in the fresh environment.
    std::filesystem::create_directories(std::filesystem::path(env.ConfigPath()).parent_path());
    test::WriteBytes(env.ConfigPath(), unversioned);
    // CheckOnStartup=0 keeps the first copy from checking mail while the reload is tested.
    pid_t first = StartFirst();
    // A file without a version is brought to the current version by the load.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(env.ConfigPath()).find("Version=122") != std::string::npos; }));
    // The version is removed again, so only the reload can bring Version=122 back.
    test::WriteBytes(env.ConfigPath(), unversioned);
    EXPECT_TRUE(ExitedWith(env.Run({"-r"}), 0));
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(env.ConfigPath()).find("Version=122") != std::string::npos; }))
        << ReadBytes(env.ConfigPath()) << env.Output(first);
    EXPECT_TRUE(env.Running(first));
}

// -f with -i must write Active=1 into the given file, add no [Test] section to it, and never
// create the default configuration.
TEST_F(InstanceTest, ForceActiveSwitchesOnInTheConfigurationGiven) {
    const std::string config = env.File("My Box.INI");  // used as typed
    test::WriteBytes(config, "[Account]\r\nVersion=122\r\nActive=0\r\n");
    pid_t first = StartFirst({"-f", "-i", config});
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(config).find("Active=1") != std::string::npos; }))
        << ReadBytes(config);
    EXPECT_EQ(ReadBytes(config).find("[Test]"), std::string::npos);
    EXPECT_FALSE(Exists(env.ConfigPath()));
    EXPECT_TRUE(ExitedWith(env.Run({"-x"}), 0));
    EXPECT_TRUE(ExitedWith(env.Wait(first), 0));
}

// With nothing running, -x must exit 0 with no output, and must create neither a configuration nor
// a socket.
TEST_F(InstanceTest, ExitWithNothingRunningEndsSilently) {
    std::string output;
    EXPECT_TRUE(ExitedWith(env.Run({"-x"}, &output), 0));
    EXPECT_EQ(output, "");
    EXPECT_FALSE(Exists(env.ConfigPath()));
    EXPECT_FALSE(Exists(Socket()));
}

// With no copy to hand them to, -r and -c make the start become the running copy, which -x then
// ends.
TEST_F(InstanceTest, ReloadOrCheckWithNothingRunningStartNormally) {
    for (const char* option : {"-r", "-c"}) {
        SCOPED_TRACE(option);
        pid_t pid = StartFirst({option});
        EXPECT_TRUE(env.Running(pid));
        EXPECT_TRUE(ExitedWith(env.Run({"-x"}), 0));
        EXPECT_TRUE(ExitedWith(env.Wait(pid), 0)) << env.Output(pid);
    }
}

// Holds the instance lock without listening on the socket. A start with -c must then print the
// fatal message, still exiting with 0.
TEST_F(InstanceTest, HeldLockWithoutAListeningCopyShowsMessage30) {
    // mkdir with 0700 expects the channel directory not to exist yet.
    ASSERT_EQ(::mkdir(env.ChannelDir().c_str(), 0700), 0);
    int fd = ::open((env.ChannelDir() + "/MELDER_.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::string output;
    EXPECT_TRUE(ExitedWith(env.Run({"-c"}, &output), 0));
    EXPECT_NE(output.find("Melder - Schwerer Fehler: Die Registrierung von Melder schlug fehl. Das Programm kann "
                          "nicht gestartet werden."),
              std::string::npos)
        << output;
    ::close(fd);
}

TEST_F(InstanceTest, InstancesAreKeyedByTheirUpperCasedName) {
    // "Müller" and "MÜLLER" are one instance; "Zwei" is another.
    pid_t mueller = StartFirst({"-p", "M\xC3\xBCller"}, "MELDER_M%DCLLER");
    pid_t zwei = StartFirst({"-p", "Zwei"}, "MELDER_ZWEI");
    EXPECT_TRUE(ExitedWith(env.Run({"-p", "M\xC3\x9CLLER", "-x"}), 0));
    EXPECT_TRUE(ExitedWith(env.Wait(mueller), 0));
    EXPECT_TRUE(env.Running(zwei));
    // -pZwei, with the name attached to the option, must select the same instance as -p Zwei.
    EXPECT_TRUE(ExitedWith(env.Run({"-pZwei", "-x"}), 0));
    EXPECT_TRUE(ExitedWith(env.Wait(zwei), 0));
}

// SIGTERM must end the copy with exit code 0 and remove its socket, so a new first copy can start
// right away.
TEST_F(InstanceTest, TerminationSignalEndsCleanlyAndFreesTheInstance) {
    pid_t first = StartFirst();
    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_TRUE(ExitedWith(env.Wait(first), 0)) << env.Output(first);
    EXPECT_FALSE(Exists(Socket()));
    pid_t next = StartFirst();
    EXPECT_TRUE(env.Running(next));
}

// SIGKILL leaves the socket file behind. The next start must take over that path and receive
// second starts on it.
TEST_F(InstanceTest, ACrashedCopyLeavesNothingThatBlocksTheNextStart) {
    pid_t first = StartFirst();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    env.Wait(first);
    ASSERT_TRUE(Exists(Socket()));  // left behind
    ASSERT_FALSE(Listening(Socket()));
    pid_t next = env.Start({"-l", Log()});
    ASSERT_TRUE(WaitUntil([&] { return Listening(Socket()); })) << env.Output(next);
    std::string output;
    EXPECT_TRUE(ExitedWith(env.Run({"-c"}, &output), 0)) << output;
    EXPECT_TRUE(LogHas("Request of a second start: command 103 (origin 2)")) << env.Output(next);
    EXPECT_TRUE(env.Running(next));
}

// Connects to the socket as uid/gid 65534 and sends an end request.
// Exit code: 0 refused (closed or reset without answer), 1 answered,
// 2 no connection, 4 no reaction at all.
int ConnectAsOtherUser(const std::string& socketPath) {
    // The child switches its group before its user. After setuid away from root, it could no
    // longer change its group.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Exit code 3 means the switch of user or group failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(2);
        // sizeof - 1 sends the text without its terminating NUL. MSG_NOSIGNAL keeps a closed peer
        // from ending the child with SIGPIPE.
        const char request[] = "17 0 0\n";
        ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        // The 10 s receive timeout turns "no reaction" into a recv failure instead of waiting
        // forever. Its errno then leads to exit code 4.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char answer[8];
        ssize_t n = ::recv(fd, answer, sizeof answer, 0);
        if (n > 0) ::_exit(1);
        ::_exit(n == 0 || errno == ECONNRESET ? 0 : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches none of the documented codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Needs root to act as another user. The program must close the stranger's connection without
// answering, log the refusal and keep running, while -x from the same user still works.
TEST_F(InstanceTest, RequestOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    pid_t first = StartFirst({"-l", Log()});
    // The private directory alone keeps others out; open it up so that the
    // peer check behind it is what gets tested.
    ASSERT_EQ(::chmod(env.root().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(env.RuntimeDir().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(env.ChannelDir().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(Socket().c_str(), 0666), 0);
    EXPECT_EQ(ConnectAsOtherUser(Socket()), 0);
    EXPECT_TRUE(LogHas("Intern: Request of another user refused\n")) << ReadBytes(Log());
    EXPECT_TRUE(env.Running(first));
    // The refused request must not have been carried out.
    EXPECT_EQ(ReadBytes(Log()).find("end session"), std::string::npos);

    // The same request from the same user still arrives.
    EXPECT_TRUE(ExitedWith(env.Run({"-x"}), 0));
    EXPECT_TRUE(ExitedWith(env.Wait(first), 0));
}

}  // namespace
}  // namespace melder
