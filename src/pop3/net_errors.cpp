/*
 * Translates Linux errno values and getaddrinfo() results into Winsock-numbered codes, and turns
 * those codes into fixed English texts. NetCodeFromLookup hands EAI_SYSTEM to NetCodeFromErrno, so
 * both kinds of failure end up in the same numbering that NetErrorTextFor looks up. errno values
 * with no counterpart are pushed to 20000 plus the errno value. That lies outside the table, so
 * their text reads "Unknown".
 */
#include "pop3/net_errors.h"

#include <cerrno>
#include <netdb.h>

namespace melder {

namespace {

struct ErrorText {
    int code;
    const char* text;
};

// The lookup returns the first entry whose code matches, so each code should appear only once. The
// ascending order is for reading only; the search does not rely on it.
constexpr ErrorText kTexts[] = {
    {10004, "The WinSocket system call was interrupted [WSAEINTR]"},
    {10009, "Bad file number [WSAEBADF]"},
    {10013, "Access denied [WSAEACCES]"},
    {10014, "Bad address [WSAEFAULT]"},
    {10022, "Invalid argument [WSAEINVAL]"},
    {10024, "Too many open files [WSAEMFILE]"},
    {10035, "Operation would block [WSAEWOULDBLOCK]"},
    {10036, "Operation now in progress [WSAEINPROGRESS]"},
    {10037, "Operation already in progress [WSAEALREADY]"},
    {10038, "Socket operation on non-socket [WSAENOTSOCK]"},
    {10039, "Destination address required [WSAEDESTADDRREQ]"},
    {10040, "Message too long [WSAEMSGSIZE]"},
    {10041, "Protocol is wrong type for socket [WSAEPROTOTYPE]"},
    {10042, "Bad protocol option [WSAENOPROTOOPT]"},
    {10043, "Protocol not supported on socket [WSAEPROTONOSUPPORT]"},
    {10044, "Socket type not supported [WSAESOCKTNOSUPPORT]"},
    {10045, "Operation not supported on socket [WSAEOPNOTSUPP]"},
    {10046, "Protocol family not supported [WSAEPFNOSUPPORT]"},
    {10047, "Address family not supported by protocol family [WSAEAFNOSUPPORT]"},
    {10048, "Address already in use [WSAEADDRINUSE]"},
    {10049, "Can't assign requested address [WSAEADDRNOTAVAIL]"},
    {10050, "The network subsystem is down [WSAENETDOWN]"},
    {10051, "The Network is unreachable [WSAENETUNREACH]"},
    {10052, "Network was reset [WSAENETRESET]"},
    {10053, "Software caused connection abort [WSAECONNABORTED]"},
    {10054, "Connection reset by peer [WSAECONNRESET]"},
    {10055, "No buffer space available [WSAENOBUFS]"},
    {10056, "Socket is already connected [WSAEISCONN]"},
    {10057, "Socket is not connected [WSAENOTCONN]"},
    {10058, "Can't send after socket shutdown [WSAESHUTDOWN]"},
    {10059, "Too many references [WSAETOOMANYREFS]"},
    {10060, "Connection timed out [WSAETIMEDOUT]"},
    {10061, "Connection refused [WSAECONNREFUSED]"},
    {10062, "Too many levels of symbolic links [WSAELOOP]"},
    {10063, "Name too long [WSAENAMETOOLONG]"},
    {10064, "Host is down [WSAEHOSTDOWN]"},
    {10065, "Host is unreachable [WSAEHOSTUNREACH]"},
    {10066, "Directory not empty [WSAENOTEMPTY]"},
    {10067, "WSAEPROCLIM returncode"},
    {10068, "WSAEUSERS returncode"},
    {10069, "Disk quota exceeded [WSAEDQUOT]"},
    {10070, "WSAESTALE returncode"},
    {10071, "The object is remote [WSAEREMOTE]"},
    {10091, "The system is not ready [WSASYSNOTREADY]"},
    {10092, "The WinSocket Version is not supported [WSAVERNOTSUPPORTED]"},
    {10093, "WinSocket is not initialized [WSANOTINITIALISED]"},
    {11001, "Hostname not found in any table [WSAHOST_NOT_FOUND]"},
    {11002, "Hostname not found in any table [WSATRY_AGAIN]"},
    {11003, "Non-recoverable error [WSANO_RECOVERY]"},
    {11004, "No data record available [WSANO_DATA]"},
};

// errno values without a Winsock counterpart are moved out of the
// table's range so that they read "Unknown" instead of a wrong text.
constexpr int kUnmappedBase = 20000;

}  // namespace

// A linear scan over kTexts: 10060 finds its time-out entry. 0 gives the empty string, so a status
// without an error shows no text. 20002, a translated errno with no counterpart, matches no entry
// and gives "Unknown".
const char* NetErrorTextFor(int code) {
    if (code == 0) return "";
    for (const ErrorText& e : kTexts) {
        if (e.code == code) return e.text;
    }
    return "Unknown";
}

// Several errno values collapse into one code, so the distinction is gone after translation: EPERM
// joins EACCES, ENFILE joins EMFILE, ENOMEM joins ENOBUFS, and EPIPE joins ESHUTDOWN. No errno
// value maps to 10067.
int NetCodeFromErrno(int err) {
    switch (err) {
        case 0: return 0;
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: case EPERM: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: case ENFILE: return 10024;
        case EAGAIN: return 10035;  // EWOULDBLOCK is the same value on Linux
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case ENOBUFS: case ENOMEM: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN: case EPIPE: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        case ENOTEMPTY: return 10066;
        case EUSERS: return 10068;
        case EDQUOT: return 10069;
        case ESTALE: return 10070;
        case EREMOTE: return 10071;
        // Linux errno values are small positive numbers, so 20000 + err stays clear of the
        // 10004..11004 range. ENOENT (2), for example, becomes 20002 and reads "Unknown".
        default: return kUnmappedBase + err;
    }
}

// errnoValue is consulted only for EAI_SYSTEM, so the caller must capture errno immediately after
// getaddrinfo() returns. Any EAI code not listed here, such as EAI_FAIL or EAI_FAMILY, becomes
// 11003.
int NetCodeFromLookup(int gaiError, int errnoValue) {
    switch (gaiError) {
        case 0: return 0;
        case EAI_NONAME: return 11001;
        case EAI_AGAIN: return 11002;
#ifdef EAI_NODATA
        // EAI_NODATA and EAI_ADDRFAMILY exist only in some C libraries, so each is compiled in
        // only where it is defined. Both map to 11004.
        case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY: return 11004;
#endif
        case EAI_MEMORY: return 10055;
        case EAI_SYSTEM: return NetCodeFromErrno(errnoValue);
        default: return 11003;
    }
}

}  // namespace melder
