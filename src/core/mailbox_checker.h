#pragma once
// The POP3 status check as the check cycle sees it.
#include <cstdint>

namespace melder {

class MailboxChecker {
public:
    virtual ~MailboxChecker() = default;
    // One status check. mailerRule 1 lets a running mail program swallow
    // the new mail (start-up and timed checks); freshListing 1 drops the
    // mail list first. Returns the new count, or -1 with the reason left in
    // the status text. Pumps events while it waits.
    virtual int32_t Check(int mailerRule, int freshListing) = 0;
    // Cancels the current connection: a running Check returns -1.
    virtual void CancelCurrent() = 0;
};

}  // namespace melder
