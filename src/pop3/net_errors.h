#pragma once
// Error codes of the socket layer. The program speaks in the classic
// Winsock numbers (10053 for a cancel, 10060 for a time-out, ...) because
// the failure texts shown to the user are keyed by them; operating-system
// errors are translated into those numbers where they arise.
#include <string>

namespace melder {

enum NetErrorCode : int {
    kNetOk = 0,
    kWsaEintr = 10004,
    kWsaEbadf = 10009,
    kWsaEacces = 10013,
    kWsaEfault = 10014,
    kWsaEinval = 10022,
    kWsaEmfile = 10024,
    kWsaEwouldblock = 10035,
    kWsaEinprogress = 10036,
    kWsaEmsgsize = 10040,
    kWsaEaddrnotavail = 10049,
    kWsaEconnaborted = 10053,
    kWsaEconnreset = 10054,
    kWsaEnobufs = 10055,
    kWsaEshutdown = 10058,
    kWsaEtimedout = 10060,
    kWsaEconnrefused = 10061,
    kWsaNotInitialised = 10093,
    kWsaHostNotFound = 11001,
    kWsaTryAgain = 11002,
    kWsaNoRecovery = 11003,
    kWsaNoData = 11004,
};

// The fixed English text for a code; "" for 0, "Unknown" for codes
// outside the table.
const char* NetErrorTextFor(int code);

// errno value -> Winsock code. Values without a Winsock counterpart give
// a code outside the table (its text is "Unknown").
int NetCodeFromErrno(int err);

// getaddrinfo() result (EAI_*) -> Winsock code; EAI_SYSTEM uses errnoValue.
int NetCodeFromLookup(int gaiError, int errnoValue);

}  // namespace melder
