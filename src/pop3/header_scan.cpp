/*
 * Pulls the Message-ID, From, Subject and Date values out of a reply's header block, then turns
 * each into display text. ScanHeaderLines must run first. Its views borrow the scanned text, so
 * that text must outlive them. Because each view runs on to the end of the text, SenderText,
 * SubjectText and MessageIdText each cut their own value, and the first two decode encoded words
 * through DecodeHeaderText.
 */
#include "pop3/header_scan.h"

#include "pop3/mime_decode.h"
#include "pop3/text_scan.h"

namespace melder {

using namespace textscan;

HeaderValues ScanHeaderLines(std::string_view text) {
    HeaderValues values;
    size_t pos = 0;
    std::string_view line;
    while (NextLine(text, pos, line)) {
        // An empty line ends the header block, so body lines are never matched.
        if (line.empty()) break;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        std::optional<std::string_view>* slot = nullptr;
        if (EqualsNoCase(name, "message-id"))
            slot = &values.messageId;
        else if (EqualsNoCase(name, "from"))
            slot = &values.from;
        else if (EqualsNoCase(name, "subject"))
            slot = &values.subject;
        else if (EqualsNoCase(name, "date"))
            slot = &values.date;
        if (!slot) continue;
        // line is a view into text, so the offset carries over.
        const size_t valueStart = static_cast<size_t>(line.data() - text.data()) + colon + 1;
        *slot = SkipBlanks(text.substr(valueStart));
    }
    return values;
}

std::string SenderText(std::string_view fromValue, std::string_view unknownCharset) {
    std::string_view text = CutAtLineEnd(fromValue);
    const size_t angle = text.find('<');
    // The test angle > 0 keeps a bare address such as "<a@b>" whole, brackets included.
    if (angle != std::string_view::npos && angle > 0) {
        // Drop the address and the white space that separates it from
        // the display name (also when a name is glued to the bracket).
        text = text.substr(0, angle);
        while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
        // rfind takes the last quote, so quotes inside the name stay in the text.
        const size_t quote = text.rfind('"');
        if (quote != std::string_view::npos) text = text.substr(0, quote);
    } else {
        // When there is no quoted name, a comment such as "a@b (Ann)" yields "Ann"; text without a
        // closed pair of parentheses stays as it is.
        const size_t open = text.find('(');
        if (open != std::string_view::npos) {
            const size_t close = text.find(')', open + 1);
            if (close != std::string_view::npos) text = text.substr(open + 1, close - open - 1);
        }
    }
    return DecodeHeaderText(text, unknownCharset);
}

std::string SubjectText(std::string_view subjectValue, std::string_view unknownCharset) {
    return DecodeHeaderText(FoldedValue(subjectValue), unknownCharset);
}

std::string MessageIdText(std::string_view messageIdValue, size_t maxLength) {
    // Values shorter than maxLength are kept whole.
    return std::string(CutAtLineEnd(messageIdValue).substr(0, maxLength));
}

}  // namespace melder
