// The pieces of the single-instance channel that need no second process:
// the private directory, names, the lock, the request format.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/command_ids.h"
#include "core/instance_channel.h"
#include "core_fixture.h"

namespace melder {
namespace {

// lstat does not follow a symbolic link; 0 is returned for a path that is missing, and the lock
// test uses that to prove a file was never created.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(InstanceDirectory, CreatesAPrivateDirectory) {
    test::TempDir dir;
    // The runtime directory is usable, so the result is runtime/melder with mode 0700; the
    // fallback is not used.
    auto found = InstanceDirectory(dir.path(), dir.File("fallback"), ::geteuid());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, dir.File("melder"));
    EXPECT_TRUE(S_ISDIR(ModeOf(*found)));
    EXPECT_EQ(ModeOf(*found) & 0777, 0700u);
}

TEST(InstanceDirectory, NarrowsAnOpenDirectoryOfOurs) {
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("melder").c_str(), 0700), 0);
    // chmod is needed because the mode given to mkdir is reduced by the umask; only chmod reliably
    // yields 0777.
    ASSERT_EQ(::chmod(dir.File("melder").c_str(), 0777), 0);
    // The fallback is empty, so success has to come from narrowing the existing directory to 0700.
    auto found = InstanceDirectory(dir.path(), "", ::geteuid());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(ModeOf(*found) & 0777, 0700u);
}

TEST(InstanceDirectory, FallsBackWhenTheRuntimeDirectoryIsUnusable) {
    test::TempDir dir;
    const uid_t uid = ::geteuid();
    const std::string fallback = dir.File("tmp");
    ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
    // The fallback directory is fallback/melder-<uid>; for uid 1000 that is ".../tmp/melder-1000".
    const std::string expected = fallback + "/melder-" + std::to_string(uid);

    // Unset, relative, or "melder" is a symbolic link (to a directory of ours).
    ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("linked").c_str(), 0700), 0);
    // "melder" is a link to a directory owned by us, and it is still refused in favour of the
    // fallback.
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("linked/melder").c_str()), 0);
    for (const std::string& runtime : {std::string(), std::string("relative/run"), dir.File("linked")}) {
        SCOPED_TRACE(runtime);
        auto found = InstanceDirectory(runtime, fallback, uid);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, expected);
    }
    // A plain file in the way is no directory either.
    ASSERT_EQ(::mkdir(dir.File("file").c_str(), 0700), 0);
    test::WriteBytes(dir.File("file/melder"), "x");
    EXPECT_EQ(InstanceDirectory(dir.File("file"), fallback, uid), expected);
    // Nothing usable at all.
    EXPECT_FALSE(InstanceDirectory(dir.File("file"), "", uid).has_value());
}

TEST(InstanceDirectory, RefusesADirectoryOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("melder").c_str(), 0700), 0);
    // The directory is handed to uid 65534, which needs root.
    ASSERT_EQ(::chown(dir.File("melder").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(InstanceDirectory(dir.path(), "", 0).has_value());
    // The other user's own look finds it fine.
    EXPECT_TRUE(InstanceDirectory(dir.path(), "", 65534).has_value());
}

TEST(ChannelBasePath, EscapesTheKeyForAFileName) {
    const struct {
        const char* key;
        const char* name;
    } cases[] = {
        {"MELDER_", "MELDER_"},
        {"MELDER_WORK-2", "MELDER_WORK-2"},
        {"MELDER_M\xDCLLER", "MELDER_M%DCLLER"},
        {"MELDER_../../ETC", "MELDER_%2E%2E%2F%2E%2E%2FETC"},
        {"MELDER_A B%", "MELDER_A%20B%25"},
    };
    // Letters, digits, '_' and '-' stay as they are. Every other byte, '.', '/', the blank and '%'
    // included, becomes '%' plus two upper-case hex digits, so a key can never reach outside the
    // directory.
    for (const auto& c : cases) EXPECT_EQ(ChannelBasePath("/run/u/melder", c.key), std::string("/run/u/melder/") + c.name);
}

TEST(ChannelBasePath, LongKeysStillFitASocketAddress) {
    const std::string dir = "/run/user/1000/melder";
    const std::string a = "MELDER_" + std::string(120, 'A');
    const std::string b = "MELDER_" + std::string(119, 'A') + "B";
    // The keys differ only in their last character, so a plain cut to fit the socket address would
    // make them collide.
    const std::string pa = ChannelBasePath(dir, a);
    const std::string pb = ChannelBasePath(dir, b);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(pa, ChannelBasePath(dir, a));
    // rfind(..., 0) == 0 is a prefix test; long keys get a name starting "MELDER-" rather than the
    // escaped key.
    EXPECT_EQ(pa.rfind(dir + "/MELDER-", 0), 0u);
    // The path plus kSocketSuffix must stay shorter than sun_path, leaving room for the
    // terminating zero.
    EXPECT_LT((pa + kSocketSuffix).size(), sizeof(sockaddr_un{}.sun_path));
}

TEST(InstanceLock, OnlyOneHolderAtATime) {
    test::TempDir dir;
    const std::string path = dir.File("MELDER_.lock");
    InstanceLock first;
    ASSERT_EQ(first.Acquire(path), InstanceLock::Result::kAcquired);
    // The lock file is created readable and writable by its owner only.
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
    {
        InstanceLock second;
        // A second lock in the same process is refused with kHeld while the first one holds it.
        EXPECT_EQ(second.Acquire(path), InstanceLock::Result::kHeld);
    }
    // After Release, a new holder gets the lock again.
    first.Release();
    InstanceLock third;
    EXPECT_EQ(third.Acquire(path), InstanceLock::Result::kAcquired);
    // A lock in a missing directory gives kError rather than kHeld.
    EXPECT_EQ(InstanceLock().Acquire(dir.File("missing/x.lock")), InstanceLock::Result::kError);
}

TEST(InstanceLock, DoesNotFollowASymbolicLink) {
    test::TempDir dir;
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("MELDER_.lock").c_str()), 0);
    InstanceLock lock;
    // A symbolic link at the lock path is not followed and gives kError; ModeOf then shows the
    // link's target was never created.
    EXPECT_EQ(lock.Acquire(dir.File("MELDER_.lock")), InstanceLock::Result::kError);
    EXPECT_EQ(ModeOf(dir.File("target")), 0u);
}

TEST(InstanceRequest, SecondStartChoosesTheFirstRowThatApplies) {
    const struct {
        bool x, r, c;
        InstanceRequest request;
    } cases[] = {
        {true, true, true, {WM_QUERYENDSESSION, 0, 0}},
        {false, true, false, {WM_APP_RELOAD, 0, 0}},
        {false, true, true, {WM_APP_RELOAD, 1, 0}},
        {false, false, true, {WM_COMMAND, CMD_CHECK, kOriginAutomatic}},
        {false, false, false, {WM_COMMAND, CMD_PROPERTIES, 0}},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        cl.exitRequest = c.x;
        cl.reloadRequest = c.r;
        cl.checkRequest = c.c;
        InstanceRequest chosen = ChooseRequest(cl);
        EXPECT_EQ(chosen, c.request) << c.x << c.r << c.c;
        // Each chosen request must come back unchanged after EncodeRequest and ParseRequest.
        EXPECT_EQ(ParseRequest(EncodeRequest(chosen)), chosen);
    }
    // The wire form is three decimal numbers, each followed by one blank except the last, which
    // ends the line with "\n".
    EXPECT_EQ(EncodeRequest({WM_APP_RELOAD, 1, 0}), "32874 1 0\n");
}

TEST(InstanceRequest, AnythingElseIsRefused) {
    // Refused forms include a missing or CRLF line end, extra or leading blanks, a plus sign, a
    // number too large, an unknown message, and extra numbers outside the values each message
    // allows.
    for (const char* line : {"", "\n", "17 0 0", "17 0 0 \n", "17 0 1\n", "32874 2 0\n", "273 999 0\n",
                             "273 103 7\n", "273 103 -1\n", "1 0 0\n", " 17 0 0\n", "17  0 0\n", "17 0 0\r\n",
                             "+17 0 0\n", "99999999999999999999 0 0\n"}) {
        EXPECT_FALSE(ParseRequest(line).has_value()) << line;
    }
}

TEST(SendInstanceRequest, NobodyListeningMeansNoAnswer) {
    test::TempDir dir;
    // With no socket file at all, the send returns false.
    EXPECT_FALSE(SendInstanceRequest(dir.File("none.sock"), {WM_QUERYENDSESSION, 0, 0}, 500));
    // A socket file left behind by a copy that is gone.
    const std::string stale = dir.File("stale.sock");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr starts zeroed, so copying the path bytes leaves sun_path terminated.
    stale.copy(addr.sun_path, stale.size());
    // bind creates the socket file; closing without listen leaves a file that no one accepts on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    EXPECT_FALSE(SendInstanceRequest(stale, {WM_QUERYENDSESSION, 0, 0}, 500));
}

}  // namespace
}  // namespace melder
