/*
 * Brings the mail list in step with the mailbox in one pass. First every record is marked absent.
 * Then each message 1..count is matched against the known records, by UIDL or, once the server has
 * refused "uidl", by Message-ID. Only unmatched messages get a new record, filled from a "top"
 * fetch and a "list" size. At the end every record still marked absent is removed, also when the
 * pass stopped early. The UIDLSupport state lives in the account settings and is mirrored into the
 * ini file through UidlSupportWriter. MailHeaderPass only forwards the status check's two passes
 * to the free functions.
 */
#include "pop3/pop3_headers.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/messages/messages.h"
#include "pop3/header_scan.h"
#include "pop3/mail_date.h"
#include "pop3/pop3_dialogue.h"
#include "pop3/pop3_text.h"
#include "pop3/pop3_top.h"
#include "pop3/preview_writer.h"
#include "pop3/size_text.h"
#include "pop3/text_scan.h"
#include "state/file_replace.h"
#include "state/filters.h"

namespace melder {

namespace {

constexpr int kStringNoMemory = 50;
constexpr int kStringNoRecord = 51;
constexpr int kStringUnknownEncoding = 38;
// Capacity for the single-line replies to "uidl n" and "list n".
constexpr size_t kShortReply = 300;
// Bounds for a MaxBufferSize typed into the file by hand.
constexpr long kBufferMin = 1024;
// The value read from the file is clamped to this range; for example 500 becomes 1024 and
// 100000000 becomes 67108864.
constexpr long kBufferMax = 64L * 1024 * 1024;

// Keeps the file's UIDLSupport in step without rewriting the file for
// every new message when the value has not changed.
class UidlSupportWriter {
public:
    // Starts from what the file holds now, so a first Write of the same value does not touch the
    // file.
    explicit UidlSupportWriter(IniFile& ini) : ini_(ini) {
        if (auto v = ini_.Find(kSectionAccount, "UIDLSupport")) written_ = *v;
    }
    void Write(uint16_t value) {
        const std::string text = std::to_string(value);
        // written_ changes only after a successful WriteString, so a failed write is tried again
        // for the next message.
        if (written_ && *written_ == text) return;
        if (ini_.WriteString(kSectionAccount, "UIDLSupport", text)) written_ = text;
    }

private:
    IniFile& ini_;
    std::optional<std::string> written_;
};

// An absent size or -1 from ParseListSize shows "---" and counts 0 bytes.
void SetSize(MailHeaderRecord& record, std::optional<int32_t> size) {
    if (!size || *size == -1) {
        record.sizeText = "---";
        record.sizeBytes = 0;
    } else {
        record.sizeText = FormatSizeText(*size);
        record.sizeBytes = *size;
    }
}

// A unique file "MLD....TMP" in directory, created for the owner only,
// holding the preview of the message in text. A write error leaves the
// record with the name of the file as far as it got.
void WritePreviewFile(MailHeaderRecord& record, const std::string& directory, std::string_view text,
                      std::string_view unknownCharset) {
    std::string path = directory + "/" + kPreviewPrefix + "XXXXXX.TMP";
    // The suffix length 4 keeps ".TMP" in place while the six X before it are replaced to make the
    // name unique.
    const int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0) return;
    // The name is stored before anything is written, so the record names the file even when
    // WriteAll fails.
    record.previewFile = std::move(path);
    std::string preview;
    WritePreview(preview, text, 1, unknownCharset);
    WriteAll(fd, preview);
    ::close(fd);
}

// Fills a new record from the scanned header and the "list" reply.
// Returns false when the connection was lost on "list".
bool FillRecord(Pop3Context& ctx, MailHeaderRecord& record, int number, const std::string& uidlKey,
                std::optional<std::string> messageId, const HeaderValues& values,
                const std::string& unknownCharset) {
    // An empty key means this message was not matched by UIDL, and the record keeps no UIDL.
    if (!uidlKey.empty()) record.uidl = uidlKey;
    record.messageId = std::move(messageId);
    if (values.from) record.sender = SenderText(*values.from, unknownCharset);
    if (values.subject) record.subject = SubjectText(*values.subject, unknownCharset);
    if (values.date) {
        MailDate date = ParseMailDate(*values.date);
        record.date = std::move(date.text);
        record.dateSortKey = date.sortKey;
    }
    // Runs after all keys are set and before "list", so the record is registered with its keys
    // even when "list" then fails.
    ctx.mail.KeysChanged(&record);

    if (Pop3SendCommand(ctx, "list " + std::to_string(number)) != 1) {
        SetSize(record, std::nullopt);
        return false;
    }
    std::string reply;
    if (Pop3ReadLine(ctx, reply, kShortReply) < 0) {
        SetSize(record, std::nullopt);
        return false;
    }
    SetSize(record, ParseListSize(reply));
    return true;
}

// Without a configuration directory the preview files go to the current directory.
std::string PreviewDirectory(const InstanceInfo& instance) {
    return instance.configDir.empty() ? std::string(".") : instance.configDir;
}

// Steps 3 of the pass for all messages; false when the pass failed.
bool ReadAll(Pop3Context& ctx, int count, std::vector<char>& buffer) {
    AccountSettings& account = ctx.settings.account;
    // At 0 or below, "top" still asks for one body line, but no preview file is written.
    const int preview = ctx.settings.action.MailPreview;
    const std::string unknownCharset = StringText(kStringUnknownEncoding);
    const std::string directory = PreviewDirectory(ctx.instance);
    UidlSupportWriter uidlWriter(ctx.ini);
    std::string reply;

    for (int i = 1; i <= count; ++i) {
        std::string uidlKey;
        // Values 0 and 1 both ask for the UIDL: a positive reply sets 1, a negative one sets 2,
        // and 2 skips "uidl" for every later message.
        if (account.UIDLSupport == 0 || account.UIDLSupport == 1) {
            if (Pop3Exchange(ctx, "uidl " + std::to_string(i), reply, kShortReply) != 1) return false;
            if (IsPositiveReply(reply)) {
                uidlKey = UidlFromReply(reply);
                account.UIDLSupport = 1;
                // A known message is only marked present: no "top", no "list", no new record.
                if (MailHeaderRecord* known = ctx.mail.FindMailRecord(&uidlKey, kKeyUidl)) {
                    known->present = 1;
                    continue;
                }
            } else {
                WriteLogLine('I', "Error while reading");
                // Switches the rest of this pass, and later passes through the ini file, to
                // matching by Message-ID.
                account.UIDLSupport = 2;
            }
        }
        uidlWriter.Write(account.UIDLSupport);

        const int length = Pop3Top(ctx, i, preview > 0 ? preview : 1, buffer.data(), buffer.size());
        // Any negative result fails the whole pass, including kTopRefused (-3), where the
        // connection is still open.
        if (length < 0) return false;
        std::string_view text(buffer.data(), static_cast<size_t>(length));
        // Text after an embedded NUL is not scanned.
        text = text.substr(0, text.find('\0'));
        const HeaderValues values = ScanHeaderLines(text);

        std::optional<std::string> messageId;
        if (values.messageId) messageId = MessageIdText(*values.messageId, kMessageIdMax);
        // Message-ID matching applies only in mode 2; a message without a Message-ID always gets a
        // new record.
        if (account.UIDLSupport == 2 && messageId) {
            if (MailHeaderRecord* known = ctx.mail.FindMailRecord(&*messageId, kKeyMessageId)) {
                known->present = 1;
                continue;
            }
        }

        MailHeaderRecord* record = ctx.mail.CreateMailRecord();
        if (!record) {
            Pop3SetStatus(ctx, kStringNoRecord);
            return false;
        }
        // The preview file is written before FillRecord, so a record is created with its file even
        // when "list" then fails.
        if (preview > 0) WritePreviewFile(*record, directory, text, unknownCharset);
        if (!FillRecord(ctx, *record, i, uidlKey, std::move(messageId), values, unknownCharset)) return false;
    }
    return true;
}

}  // namespace

// Skips to the first digit, past the message number and the blanks after it; for example "+OK 12
// XYZ\r\n" gives "XYZ", cut to kUidlKeyMax characters.
std::string UidlFromReply(std::string_view reply) {
    using namespace textscan;
    size_t i = 0;
    while (i < reply.size() && !IsDigit(reply[i])) ++i;
    while (i < reply.size() && IsDigit(reply[i])) ++i;
    return std::string(CutAtLineEnd(SkipBlanks(reply.substr(i))).substr(0, kUidlKeyMax));
}

int Pop3ReadHeaders(Pop3Context& ctx, int count) {
    // Every record that a message of this pass matches sets present back to 1.
    for (MailHeaderRecord* r = ctx.mail.head(); r; r = r->next) r->present = 0;
    ctx.mail.SetPreviewDirectory(PreviewDirectory(ctx.instance));

    // Read afresh for every pass: the user may tune it in the file.
    long maxBuffer = ctx.ini.ReadInt(kSectionAccount, "MaxBufferSize", 32767);
    if (maxBuffer < kBufferMin) maxBuffer = kBufferMin;
    if (maxBuffer > kBufferMax) maxBuffer = kBufferMax;
    ctx.settings.account.MaxBufferSize = static_cast<int>(maxBuffer);

    int completed = 0;
    {
        std::vector<char> buffer;
        bool allocated = true;
        try {
            // Room for the header plus the preview lines: with MaxBufferSize 32767 and MailPreview
            // 5 this is 32767 + 5 * 200 = 33767 bytes.
            buffer.resize(static_cast<size_t>(maxBuffer) +
                          static_cast<size_t>(kPreviewLineBytes) * ctx.settings.action.MailPreview);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        // A failed allocation sets the status and leaves completed at 0; no record is marked
        // present, so the removal below drops all of them.
        if (!allocated) {
            Pop3SetStatus(ctx, kStringNoMemory);
        } else {
            completed = ReadAll(ctx, count, buffer) ? 1 : 0;
        }
    }

    // Also after a failure: what was not seen on the server goes.
    MailHeaderRecord* r = ctx.mail.head();
    while (r) {
        // next is taken before the call, so the walk does not read r once it has been removed.
        MailHeaderRecord* next = r->next;
        if (r->present == 0) ctx.mail.RemoveMailRecord(r, 1);
        r = next;
    }
    return completed;
}

int MailHeaderPass::ReadHeaders(Pop3Context& ctx, int count) { return Pop3ReadHeaders(ctx, count); }

int MailHeaderPass::ApplyFilters(Pop3Context& ctx) {
    // Qualified, because inside this member an unqualified ApplyFilters would name the member
    // itself.
    return melder::ApplyFilters(ctx.mail, ctx.state, ctx.instance, ctx.settings);
}

}  // namespace melder
