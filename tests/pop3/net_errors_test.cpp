/*
 * Checks how network failures become texts. POSIX errno values pass through NetCodeFromErrno and
 * resolver results through NetCodeFromLookup, and both land on Winsock-style numbers.
 * NetErrorTextFor then turns such a number into a fixed text. Because every error goes through
 * this chain, an errno without a matching number must end at a number whose text is "Unknown".
 */
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <string>

#include "pop3/net_errors.h"

namespace melder {
namespace {

// Code 0 gives an empty text rather than "Unknown". Values in the gaps and just past either end of
// the ranges, as well as negative ones, give "Unknown". 11001 and 11002 share one text and differ
// only in the bracketed name.
TEST(NetErrorText, TableTexts) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {10004, "The WinSocket system call was interrupted [WSAEINTR]"},
        {10035, "Operation would block [WSAEWOULDBLOCK]"},
        {10040, "Message too long [WSAEMSGSIZE]"},
        {10053, "Software caused connection abort [WSAECONNABORTED]"},
        {10058, "Can't send after socket shutdown [WSAESHUTDOWN]"},
        {10060, "Connection timed out [WSAETIMEDOUT]"},
        {10061, "Connection refused [WSAECONNREFUSED]"},
        {10067, "WSAEPROCLIM returncode"},
        {10071, "The object is remote [WSAEREMOTE]"},
        {10093, "WinSocket is not initialized [WSANOTINITIALISED]"},
        {11001, "Hostname not found in any table [WSAHOST_NOT_FOUND]"},
        {11002, "Hostname not found in any table [WSATRY_AGAIN]"},
        {11004, "No data record available [WSANO_DATA]"},
        // Gaps and neighbours of the table are unknown.
        {12345, "Unknown"},
        {10072, "Unknown"},
        {10090, "Unknown"},
        {11005, "Unknown"},
        {-1, "Unknown"},
    };
    // STREQ compares the text contents, since the function returns a C string.
    for (const Case& c : cases) EXPECT_STREQ(NetErrorTextFor(c.code), c.text) << c.code;
}

TEST(NetErrorText, OperatingSystemErrorsMapOntoTheTable) {
    struct Case {
        int err;
        int code;
    };
    const Case cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNABORTED, 10053}, {ECONNRESET, 10054},
        {EPIPE, 10058},        {EAGAIN, 10035},    {EINPROGRESS, 10036},  {ENETUNREACH, 10051},
        {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {EMFILE, 10024},      {ENOMEM, 10055},
        {EINTR, 10004},        {0, 0},
    };
    // 0 maps to 0, which gives the empty text of the table test.
    for (const Case& c : cases) EXPECT_EQ(NetCodeFromErrno(c.err), c.code) << c.err;
    // An errno without a Winsock twin must not borrow another code's text.
    EXPECT_STREQ(NetErrorTextFor(NetCodeFromErrno(ENOENT)), "Unknown");
    EXPECT_STREQ(NetErrorTextFor(NetCodeFromErrno(EIO)), "Unknown");
}

// The first argument is the getaddrinfo result. The errno is used only for EAI_SYSTEM, where
// ETIMEDOUT gives the same 10060 as NetCodeFromErrno; a result of 0 gives 0.
TEST(NetErrorText, LookupErrorsMapOntoTheTable) {
    EXPECT_EQ(NetCodeFromLookup(0, 0), 0);
    EXPECT_EQ(NetCodeFromLookup(EAI_NONAME, 0), 11001);
    EXPECT_EQ(NetCodeFromLookup(EAI_AGAIN, 0), 11002);
    EXPECT_EQ(NetCodeFromLookup(EAI_FAIL, 0), 11003);
    EXPECT_EQ(NetCodeFromLookup(EAI_MEMORY, 0), 10055);
    EXPECT_EQ(NetCodeFromLookup(EAI_SYSTEM, ETIMEDOUT), 10060);
}

}  // namespace
}  // namespace melder
