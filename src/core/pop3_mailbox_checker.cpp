#include "core/pop3_mailbox_checker.h"

#include "pop3/net.h"
#include "pop3/pop3_check.h"
#include "pop3/pop3_context.h"

namespace melder {

int32_t Pop3MailboxChecker::Check(int mailerRule, int freshListing) {
    return Pop3CheckMailbox(context_, mailerRule, freshListing);
}

// Without a connection yet (still looking up or connecting) NetCancel stops
// whatever is being set up.
void Pop3MailboxChecker::CancelCurrent() { NetCancel(context_.connection); }

}  // namespace melder
