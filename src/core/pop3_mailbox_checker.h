#pragma once
// The check cycle's status check on the POP3 client.
#include "core/mailbox_checker.h"

namespace melder {

struct Pop3Context;

class Pop3MailboxChecker : public MailboxChecker {
public:
    explicit Pop3MailboxChecker(Pop3Context& context) : context_(context) {}
    int32_t Check(int mailerRule, int freshListing) override;
    void CancelCurrent() override;

private:
    Pop3Context& context_;
};

}  // namespace melder
