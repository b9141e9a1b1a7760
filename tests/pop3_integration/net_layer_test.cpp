// The socket layer against real loopback peers: the scripted server for
// replies, splits, silence and closes; plain sockets where a peer must
// misbehave at the TCP level.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/command_ids.h"
#include "pop3/net.h"
#include "pop3/net_errors.h"
#include "pop3/net_lookup.h"
#include "pop3_fixture.h"
#include "support/script_server.h"

namespace melder {
namespace {

using test::Later;
using test::ScriptServer;

// Connects to loopback with a time limit in seconds; 0 means no limit. A null window gives a
// blocking connection, as the window-less test shows.
NetSession* Connect(unsigned short port, uint32_t timeout = 10, QObject* window = NetDefaultWindow()) {
    return NetConnect("127.0.0.1", port, window, WM_NETSOCKET, timeout);
}

class NetLayer : public ::testing::Test {
protected:
    // Also resets the resolver, so the slow resolver of one test does not stay in place for the
    // next.
    void TearDown() override {
        // A test that failed half-way must not leave connections behind.
        while (NetSessions()) NetAbort(NetSessions());
        SetHostResolver(nullptr);
    }
    ScriptServer server;
};

// "sendsplit 1" sends each wire text one byte at a time. NetReceive returns the byte count
// including the terminator, while the buffer holds the text without it; "+OK ready" gives 9 + 2 =
// 11. Dot-stuffed lines and a lone CR or LF stay in the text unchanged.
TEST_F(NetLayer, RepliesSplitAtEveryByteArriveWhole) {
    struct Case {
        const char* wire;        // as the server sends it
        const char* terminator;
        std::string text;        // what the buffer holds afterwards
    };
    const std::vector<Case> cases = {
        {"+OK ready\\r\\n", "\r\n", "+OK ready"},
        {"+OK\\r\\nline 1\\r\\n..dotted\\r\\n\\r\\nend\\r\\n.\\r\\n", "\r\n.\r\n",
         "+OK\r\nline 1\r\n..dotted\r\n\r\nend"},
        // The terminator's bytes arrive one by one, the CR first.
        {"-ERR a\\rb\\nc\\r\\n", "\r\n", "-ERR a\rb\nc"},
    };
    std::string script;
    // Each case gets its own connection, in the same order as the loop below.
    for (const Case& c : cases) script += std::string("conn\nsendsplit 1 ") + c.wire + "\n";
    ASSERT_TRUE(server.Start(script));
    for (const Case& c : cases) {
        NetSession* s = Connect(server.port());
        ASSERT_NE(s, nullptr) << NetErrorText();
        char buffer[256];
        // The buffer is filled with 'x' so the string compare also proves a terminating NUL was
        // written.
        std::memset(buffer, 'x', sizeof buffer);
        int r = NetReceive(s, buffer, sizeof buffer, c.terminator);
        ASSERT_EQ(r, static_cast<int>(c.text.size() + std::strlen(c.terminator))) << c.wire;
        EXPECT_EQ(std::string(buffer), c.text);
        NetClose(s);
    }
    EXPECT_EQ(NetSessions(), nullptr);
}

// An 8-byte buffer takes the first 8 bytes with no NUL and returns -2 with kWsaEmsgsize. The
// session stays alive, and the next call gets the rest: "89ABCDEF" plus CR LF is 10.
TEST_F(NetLayer, ReplyLongerThanTheBufferLeavesTheConnectionUsable) {
    ASSERT_TRUE(server.Start("conn\nsend 0123456789ABCDEF\\r\\n\nrecv\nsend +OK next\\r\\n\n"));
    NetSession* s = Connect(server.port());
    ASSERT_NE(s, nullptr);
    char small[8];
    ASSERT_EQ(NetReceive(s, small, sizeof small, "\r\n"), -2);
    EXPECT_EQ(std::string(small, sizeof small), "01234567");
    EXPECT_EQ(NetLastError(), kWsaEmsgsize);
    ASSERT_TRUE(NetIsSession(s));
    char rest[64];
    ASSERT_EQ(NetReceive(s, rest, sizeof rest, "\r\n"), 10);
    EXPECT_STREQ(rest, "89ABCDEF");
    ASSERT_EQ(NetSend(s, "noop\r\n", 6), 1);
    ASSERT_EQ(NetReceive(s, rest, sizeof rest, "\r\n"), 10);
    EXPECT_STREQ(rest, "+OK next");
    NetClose(s);
    // The server's "recv" read only the "noop" line, so nothing else was sent on this connection.
    EXPECT_EQ(server.LinesOf(1), std::vector<std::string>{"noop"});
}

// A close before any byte, and a close after an unterminated "+OK half", both end with -1 and
// connection refused. In both cases the session is freed.
TEST_F(NetLayer, PeerThatClosesGivesConnectionRefused) {
    ASSERT_TRUE(server.Start("conn\nclose\nconn\nsend +OK half\nclose\n"));
    for (int i = 0; i < 2; ++i) {
        NetSession* s = Connect(server.port());
        ASSERT_NE(s, nullptr);
        char buffer[64];
        EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), -1);
        EXPECT_EQ(NetLastError(), kWsaEconnrefused);
        EXPECT_STREQ(NetErrorText(), "Connection refused [WSAECONNREFUSED]");
        EXPECT_FALSE(NetIsSession(s));
    }
}

// A one-second limit with no terminator ever sent gives -1 and timed out, and the session is
// removed.
TEST_F(NetLayer, SilentServerTimesOut) {
    ASSERT_TRUE(server.Start("conn\nsend +OK no end"));
    NetSession* s = Connect(server.port(), 1);
    ASSERT_NE(s, nullptr);
    char buffer[64];
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), -1);
    EXPECT_EQ(NetLastError(), kWsaEtimedout);
    EXPECT_EQ(NetSessions(), nullptr);
}

// With a limit of 0, only the cancel at 1500 ms ends the wait. The 50 ms ticker shows that events
// were handled meanwhile.
TEST_F(NetLayer, WithoutTimeLimitOnlyACancelEndsTheWait) {
    ASSERT_TRUE(server.Start("conn\nhold\n"));
    NetSession* s = Connect(server.port(), 0);
    ASSERT_NE(s, nullptr);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    // Longer than a one-second limit would allow.
    Later(1500, [s] { NetCancel(s); });
    char buffer[64];
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), -1);
    EXPECT_EQ(NetLastError(), kWsaEconnaborted);
    EXPECT_STREQ(NetErrorText(), "Software caused connection abort [WSAECONNABORTED]");
    // The program's other events kept running during the wait.
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(NetSessions(), nullptr);
}

// The sleep lets "+OK part" arrive before the cancel. The receive that follows must still report
// the cancel instead of waiting for the rest.
TEST_F(NetLayer, CancelThatComesBetweenTwoWaitsIsNotLost) {
    // The reply comes in two pieces; the cancel is handled while the first
    // piece is being taken, when no wait runs.
    ASSERT_TRUE(server.Start("conn\nsend +OK part\nhold\n"));
    NetSession* s = Connect(server.port(), 0);
    ASSERT_NE(s, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    NetCancel(s);
    char buffer[64];
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), -1);
    EXPECT_EQ(NetLastError(), kWsaEconnaborted);
}

// 200000 replies of "+OK\r\n" are already buffered, and each receive returns 5. The loop runs
// until the cancel at 50 ms shows up as -1, before all replies are read.
TEST_F(NetLayer, CancelEndsAConversationWhoseRepliesNeverMakeItWait) {
    // Every reply is sent before it is asked for, so no receive ever has
    // to wait; the cancel must still end the conversation.
    constexpr int kReplies = 200000;
    std::string replies;
    for (int i = 0; i < kReplies; ++i) replies += "+OK\\r\\n";
    ASSERT_TRUE(server.Start("conn\nsend " + replies + "\nhold\n"));
    NetSession* s = Connect(server.port(), 0);
    ASSERT_NE(s, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Later(50, [s] { NetCancel(s); });
    char buffer[5];
    int received = 0;
    int r = 0;
    while ((r = NetReceive(s, buffer, sizeof buffer, "\r\n")) == 5) ++received;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(NetLastError(), kWsaEconnaborted);
    EXPECT_LT(received, kReplies);
    EXPECT_EQ(NetSessions(), nullptr);
}

// Sleeps 1.5 s, longer than the one-second limit and the 200 ms cancel below. "nowhere.invalid"
// gives kWsaHostNotFound and an all-ones address; any other name gives loopback in network byte
// order.
uint32_t SlowResolver(const std::string& host, int& code) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (host == "nowhere.invalid") {
        code = kWsaHostNotFound;
        return 0xFFFFFFFFu;
    }
    code = 0;
    return htonl(INADDR_LOOPBACK);
}

// Of the four connects, only the first reaches the server, as Connections() == 1 at the end
// confirms. The failing lookup, the cancel and the time limit all end before any TCP connect.
TEST_F(NetLayer, NameLookupRunsBesideTheEventLoopAndCanBeCancelled) {
    ASSERT_TRUE(server.Start("conn\nsend +OK found\\r\\n\n"));
    SetHostResolver(&SlowResolver);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);

    NetSession* s = NetConnect("mail.example", server.port(), NetDefaultWindow(), WM_NETSOCKET, 10);
    ASSERT_NE(s, nullptr) << NetErrorText();
    // During the 1.5 s lookup, the 50 ms ticker must fire more than five times.
    EXPECT_GT(ticks, 5);  // the lookup did not freeze the loop
    char buffer[64];
    EXPECT_GT(NetReceive(s, buffer, sizeof buffer, "\r\n"), 0);
    EXPECT_STREQ(buffer, "+OK found");
    NetClose(s);

    EXPECT_EQ(NetConnect("nowhere.invalid", server.port(), NetDefaultWindow(), WM_NETSOCKET, 10), nullptr);
    EXPECT_STREQ(NetErrorText(), "Hostname not found in any table [WSAHOST_NOT_FOUND]");

    // Cancelled without naming a connection: the pending lookup ends.
    Later(200, [] { NetCancel(nullptr); });
    EXPECT_EQ(NetConnect("mail.example", server.port(), NetDefaultWindow(), WM_NETSOCKET, 10), nullptr);
    EXPECT_EQ(NetLastError(), kWsaEconnaborted);

    // The time limit covers the lookup.
    EXPECT_EQ(NetConnect("mail.example", server.port(), NetDefaultWindow(), WM_NETSOCKET, 1), nullptr);
    EXPECT_EQ(NetLastError(), kWsaEtimedout);
    EXPECT_EQ(NetSessions(), nullptr);
    EXPECT_EQ(server.Connections(), 1);
}

// A listener whose backlog is full: a further connect stays in progress.
class FullListener {
public:
    // Binding port 0 picks a free port, which getsockname then reads back. With a backlog of 0,
    // the one filler connection occupies the queue, so a later connect stays pending.
    FullListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 0);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        filler_ = socket(AF_INET, SOCK_STREAM, 0);
        connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~FullListener() {
        close(filler_);
        close(fd_);
    }
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    int filler_ = -1;
    unsigned short port_ = 0;
};

// The first connect has no limit and ends by the cancel at 300 ms; the second ends by its
// one-second limit.
TEST_F(NetLayer, ConnectThatHangsEndsByCancelOrTimeLimit) {
    FullListener listener;
    // NetCancel without a connection reaches connections still connecting.
    Later(300, [] { NetCancel(nullptr); });
    EXPECT_EQ(Connect(listener.port(), 0), nullptr);
    EXPECT_EQ(NetLastError(), kWsaEconnaborted);

    EXPECT_EQ(Connect(listener.port(), 1), nullptr);
    EXPECT_EQ(NetLastError(), kWsaEtimedout);
    EXPECT_EQ(NetSessions(), nullptr);
}

TEST_F(NetLayer, ConnectFailures) {
    EXPECT_EQ(Connect(test::FreeLoopbackPort()), nullptr);
    EXPECT_EQ(NetLastError(), kWsaEconnrefused);

    // Clears the last error, so the check below can only see this connect's code.
    NetSetLastError(0);
    EXPECT_EQ(NetConnect("255.255.255.255", 110, NetDefaultWindow(), WM_NETSOCKET, 5), nullptr);
    EXPECT_EQ(NetLastError(), kWsaEaddrnotavail);
    EXPECT_EQ(NetSessions(), nullptr);

    NetShutdown();
    EXPECT_EQ(Connect(test::FreeLoopbackPort()), nullptr);
    EXPECT_EQ(NetLastError(), kWsaNotInitialised);
    NetStartup();
}

// The sleep lets the peer's reset arrive. Then 64 KiB blocks are sent up to 100 times until
// NetSend returns 0, which gives kWsaEshutdown and frees the session.
TEST_F(NetLayer, SendToAVanishedPeerFailsWithShutdown) {
    ASSERT_TRUE(server.Start("conn\nreset\n"));
    NetSession* s = Connect(server.port());
    ASSERT_NE(s, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string block(65536, 'x');
    int result = 1;
    for (int i = 0; i < 100 && result == 1; ++i) result = NetSend(s, block.data(), block.size());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(NetLastError(), kWsaEshutdown);
    EXPECT_FALSE(NetIsSession(s));
}

// NetSend returns 1 only once all 3000002 bytes have gone out. The 5 that follows is "+OK" plus
// its terminator.
TEST_F(NetLayer, LargeSendWaitsForTheReaderAndCompletes) {
    // The peer reads slowly at first, so the send must wait for room.
    ASSERT_TRUE(server.Start("conn\nsleep 0.5\nrecv\nsend +OK\\r\\n\n"));
    NetSession* s = Connect(server.port());
    ASSERT_NE(s, nullptr);
    std::string big(3000000, 'a');
    big += "\r\n";
    ASSERT_EQ(NetSend(s, big.data(), big.size()), 1) << NetErrorText();
    char buffer[16];
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), 5);
    NetClose(s);
}

// While the test waits on a, b's "hello" arrives. Its read event is stored in b->pendingEvents
// instead of being dropped.
TEST_F(NetLayer, EventForAnotherConnectionIsRemembered) {
    ASSERT_TRUE(server.Start("conn\nhold\nconn\nsleep 0.3\nsend hello\\r\\n\n"));
    NetSession* a = Connect(server.port());
    NetSession* b = Connect(server.port());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Later(1000, [a] { NetCancel(a); });
    char buffer[64];
    EXPECT_EQ(NetReceive(a, buffer, sizeof buffer, "\r\n"), -1);
    EXPECT_EQ(b->pendingEvents, kNetEventRead);
    // The remembered event ends the next wait for it at once.
    EXPECT_EQ(NetWait(b, WM_NETSOCKET, kNetEventRead), 1);
    EXPECT_EQ(b->pendingEvents, 0);
    EXPECT_EQ(NetReceive(b, buffer, sizeof buffer, "\r\n"), 7);
    EXPECT_STREQ(buffer, "hello");
    NetClose(b);
    // With no session, NetWait returns -1 at once.
    EXPECT_EQ(NetWait(nullptr, WM_NETSOCKET, kNetEventRead), -1);
}

// A null window gives blocking == 1. The second connection's one-second limit still holds in
// blocking mode.
TEST_F(NetLayer, ConnectionWithoutWindowBlocks) {
    ASSERT_TRUE(server.Start("conn\nsleep 0.2\nsend +OK blocking\\r\\n\nconn\nhold\n"));
    NetSession* s = Connect(server.port(), 5, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->blocking, 1);
    char buffer[64];
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), 14);
    EXPECT_STREQ(buffer, "+OK blocking");
    NetClose(s);

    s = Connect(server.port(), 1, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), -1);
    EXPECT_EQ(NetLastError(), kWsaEtimedout);
}

// Every call accepts a null session: send gives 0, receive gives -1, and cancel, close and abort
// do nothing. The null cancel does not abort the next connection.
TEST_F(NetLayer, CallsWithoutConnection) {
    ASSERT_TRUE(server.Start("conn\nsend +OK\\r\\n\n"));
    char buffer[8];
    EXPECT_EQ(NetSend(nullptr, "x", 1), 0);
    EXPECT_EQ(NetReceive(nullptr, buffer, sizeof buffer, "\r\n"), -1);
    NetCancel(nullptr);  // nothing to cancel: no effect
    NetClose(nullptr);
    NetAbort(nullptr);
    // The cancel without a connection is not kept for the next one.
    NetSession* s = Connect(server.port());
    ASSERT_NE(s, nullptr) << NetErrorText();
    EXPECT_EQ(NetReceive(s, buffer, sizeof buffer, "\r\n"), 5);
    NetClose(s);
}

}  // namespace
}  // namespace melder
