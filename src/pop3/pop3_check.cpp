/*
 * Runs one mail check over the POP3 dialogue. It logs in, reads the message count with "stat",
 * optionally runs the header pass, applies the mute and filter rules, and sends "quit". The number
 * of new messages comes either from the records' new flags or, without a header pass, straight
 * from the stat count. Every failure path returns -1; where it had a connection it leaves one open
 * only if the quit itself failed.
 */
#include "pop3/pop3_check.h"

#include <string>

#include "core/messages/messages.h"
#include "pop3/header_pass.h"
#include "pop3/net.h"
#include "pop3/pop3_dialogue.h"
#include "pop3/pop3_login.h"
#include "pop3/pop3_text.h"

namespace melder {

namespace {

constexpr int kStringCheckCancelled = 33;
constexpr int kStringNoStatus = 37;

// The mail program's window, found again by its title when the one
// remembered is gone.
bool MailerWindowOpen(Pop3Context& ctx) {
    if (!ctx.mailer) return false;
    unsigned long window = ctx.state.mailerWindow;
    // The window is found again by title only when the remembered id is 0 or no longer exists and
    // a title pattern is set. The id found, possibly 0, is stored back for the next check.
    if ((window == 0 || !ctx.mailer->WindowExists(window)) && !ctx.settings.account.MailTitle.empty()) {
        window = ctx.mailer->FindWindowByTitle(ctx.settings.account.MailTitle);
        ctx.state.mailerWindow = window;
    }
    return window != 0 && ctx.mailer->WindowExists(window);
}

}  // namespace

int CountNewRecords(const MailList& mail) {
    int count = 0;
    for (const MailHeaderRecord* r = mail.head(); r; r = r->next) {
        if (r->isNew == 1) ++count;
    }
    return count;
}

int Pop3CheckMailbox(Pop3Context& ctx, int automatic, int freshListing) {
    if (freshListing == 1) {
        WriteLogLine('I', "Reseting internal structures");
        if (ctx.overview && ctx.overview->OverviewExists()) {
            WriteLogLine('I', "Closing overview window");
            ctx.overview->DestroyOverview();
        }
        ctx.mail.Clear(1);
    }
    // Set before the login. Later failures replace this text, and a successful count clears it at
    // the end.
    Pop3SetStatus(ctx, kStringCheckCancelled);

    if (Pop3Authenticate(ctx) != 1) {
        // A cancelled credential prompt leaves the "nopass" status. The check then reports no
        // change instead of a failure.
        if (ctx.state.statusText == kNoPassStatus) {
            return freshListing == 1 ? 0 : ctx.state.newCount.load();
        }
        return -1;
    }

    std::string reply;
    if (Pop3Exchange(ctx, "stat", reply) != 1) return -1;
    if (!IsPositiveReply(reply)) {
        Pop3SetStatus(ctx, kStringNoStatus, reply.c_str());
        Pop3Quit(ctx);
        return -1;
    }
    const int n = ParseStatCount(reply);
    ctx.state.filteredCount = 0;

    int count = 0;
    // Without a header pass, every message counts as new. With a stat count of 0, the else branch
    // runs: the records are cleared and the result is 0.
    if (n >= 1 && ctx.settings.action.DialogReadHeader == 1 && ctx.headerPass) {
        if (ctx.headerPass->ReadHeaders(ctx, n) != 1) {
            // A pass that failed with the connection still open (out of
            // memory) must not leave it behind.
            if (ctx.connection) Pop3Quit(ctx);
            return -1;
        }
        count = CountNewRecords(ctx.mail);
        if (count > 0) {
            const bool mailerOpen = MailerWindowOpen(ctx);
            // The mute applies only to automatic checks while the mail program's window is open.
            // It clears every new flag, so none of these messages counts.
            if (ctx.settings.account.MailMute == 1 && automatic == 1 && mailerOpen) {
                for (MailHeaderRecord* r = ctx.mail.head(); r; r = r->next) r->isNew = 0;
                count = 0;
            }
            // The number that ApplyFilters returns is subtracted from the count.
            if (ctx.settings.action.Filtering == 1) count -= ctx.headerPass->ApplyFilters(ctx);
        }
    } else {
        ctx.mail.Clear(1);
        count = n;
    }

    // A failed quit turns even a successful count into -1.
    if (Pop3Quit(ctx) != 1) return -1;
    if (count >= 0) ctx.state.statusText.clear();
    return count;
}

}  // namespace melder
