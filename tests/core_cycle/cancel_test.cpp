// Cancelling a real status check: the POP3 client waits for the greeting of
// a server that never speaks, and the user cancels from the check menu.
#include <gtest/gtest.h>

#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/pop3_mailbox_checker.h"
#include "hub_fixture.h"
#include "platform/popup_menu.h"
#include "pop3/net.h"
#include "pop3/pop3_context.h"
#include "state/mail_list.h"

namespace melder::test {
namespace {

// A server that never says a word. With a full accept queue it does not
// even take the connection, so the client stays in its connect.
class SilentServer {
public:
    explicit SilentServer(bool acceptQueueFull) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(fd_, 0) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        if (acceptQueueFull) {
            filler_ = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(filler_, reinterpret_cast<sockaddr*>(&addr), len) != 0) port_ = 0;
        }
    }
    ~SilentServer() {
        if (filler_ >= 0) close(filler_);
        if (fd_ >= 0) close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    int filler_ = -1;
    uint16_t port_ = 0;
};

class CancelTest : public HubTest {
protected:
    void SetUp() override { NetStartup(); }
    void TearDown() override { NetShutdown(); }
};

struct CancelStage {
    const char* name;
    bool connecting;       // else connected, waiting for the greeting
    std::string tooltip;   // expected start of the tooltip
};

class CancelDuring : public CancelTest, public ::testing::WithParamInterface<CancelStage> {};

TEST_P(CancelDuring, CheckMenuCancelEndsTheCheckWithTheError) {
    SilentServer server(GetParam().connecting);
    ASSERT_NE(server.port(), 0);
    settings.account.Port = server.port();
    settings.account.User = "anna";
    settings.account.Pass = "geheim";
    settings.account.NetTimeout = 60;

    MailList mail;
    Pop3Context context(settings, state, instance, ini, mail);
    Pop3MailboxChecker pop3(context);

    MainWindowParts parts;
    parts.tray = &tray;
    parts.desktop = &desktop;
    parts.checker = &pop3;
    parts.quit = [] {};
    window = std::make_unique<MainWindow>(state, settings, instance, ini, parts);

    // Once the client waits at the stage under test, the user opens the
    // menu and picks cancel.
    QTimer user;
    bool cancelled = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const bool waiting = GetParam().connecting ? NetSessions() != nullptr
                                                   : context.connection != nullptr;
        if (!waiting || cancelled) return;
        cancelled = true;
        tray.Press(TrayMouse::RightDown);
        ASSERT_FALSE(tray.shownMenus.empty());
        tray.shownMenus.back()->Choose(CMD_CANCEL_CHECK);
    });
    user.start(10);

    window->Command(CMD_CHECK, kOriginMenu);
    user.stop();

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(state.newCount, -1);
    EXPECT_EQ(tray.icon, kIconError);
    EXPECT_EQ(tray.tooltip.rfind(GetParam().tooltip, 0), 0u) << tray.tooltip;
    EXPECT_EQ(state.checking, 0);
    EXPECT_EQ(state.countdown, settings.account.Poll);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, CancelDuring,
    ::testing::Values(
        CancelStage{"Connecting", true, "Post: Post\xFC" "berpr\xFC" "fung wurde abgebrochen"},
        CancelStage{"Greeting", false, "Post: Fehler beim Anmelden an den MailServer ("}),
    [](const ::testing::TestParamInfo<CancelStage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace melder::test
