// The header scan of a "top" reply with the sender, subject, Message-ID,
// date and size rules.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "pop3/header_scan.h"
#include "pop3/mail_date.h"
#include "pop3/mime_decode.h"
#include "pop3/size_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace melder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HeaderValues v = ScanHeaderLines(text);
    if (v.from) FUZZ_CHECK(SenderText(*v.from, "?").size() <= kHeaderTextMax);
    if (v.subject) FUZZ_CHECK(SubjectText(*v.subject, "?").size() <= kHeaderTextMax);
    if (v.messageId) FUZZ_CHECK(MessageIdText(*v.messageId, 1022).size() <= 1022);
    if (v.date) {
        const MailDate d = ParseMailDate(*v.date);
        FUZZ_CHECK(!d.text.empty());
    }
    // The whole input as a single value of each kind, too.
    SenderText(text, "?");
    ParseMailDate(text);
    if (auto size = ParseListSize(text)) FUZZ_CHECK(!FormatSizeText(*size).empty());
    return 0;
}
