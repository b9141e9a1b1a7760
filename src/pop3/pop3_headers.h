#pragma once
// The header pass: brings the mail list up to date with the mailbox, and
// the filter pass that the status check runs after it.
#include "pop3/header_pass.h"
#include "pop3/pop3_context.h"

namespace melder {

// Header buffer: MaxBufferSize + 200 bytes per preview line.
inline constexpr int kPreviewLineBytes = 200;
// Longest UIDL key taken from a "uidl" reply.
inline constexpr size_t kUidlKeyMax = 99;
// Message-IDs are kept (and matched) at the length a history line holds.
inline constexpr size_t kMessageIdMax = 1022;

// For messages 1..count on the logged-in ctx.connection: matches each by
// UIDL (or by Message-ID on servers without UIDL), fetches header, size
// and preview of the unknown ones into new records, and drops the records
// of messages no longer there. 1 = completed, 0 = failed.
int Pop3ReadHeaders(Pop3Context& ctx, int count);

// The UIDL in a positive "uidl n" reply: the text after the message
// number, up to the line end, at most 99 characters.
std::string UidlFromReply(std::string_view reply);

// The header and filter passes of the status check.
class MailHeaderPass final : public HeaderPass {
public:
    int ReadHeaders(Pop3Context& ctx, int count) override;
    int ApplyFilters(Pop3Context& ctx) override;
};

}  // namespace melder
