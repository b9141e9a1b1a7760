#pragma once
// The header pass and the filter pass, as the status check calls them.
// They are implemented above this header; the status check only knows
// this interface.
namespace melder {

struct Pop3Context;

class HeaderPass {
public:
    virtual ~HeaderPass() = default;

    // Brings the mail list up to date with messages 1..count over
    // ctx.connection (logged in). 1 = completed, 0 = failed (status text
    // set when memory ran out). When it loses the connection it leaves
    // ctx.connection cleared; when it fails with the connection still
    // open, the status check closes it.
    virtual int ReadHeaders(Pop3Context& ctx, int count) = 0;

    // Marks the new records that match a sender or subject filter, sets
    // ctx.state.filteredCount, and returns the number of new records
    // that matched.
    virtual int ApplyFilters(Pop3Context& ctx) = 0;
};

}  // namespace melder
