#pragma once
#include "pop3/pop3_context.h"

namespace melder {

// One mail check: log in, "stat", header pass when headers are wanted,
// mail-program and filter rules, "quit". Returns the number of new
// messages, -1 on failure (status text set), or after a cancelled
// credential prompt 0 (freshListing 1) or the previous new count.
int Pop3CheckMailbox(Pop3Context& ctx, int automatic, int freshListing);

// Number of records whose new flag is 1.
int CountNewRecords(const MailList& mail);

}  // namespace melder
