#pragma once
// Reading the overview fields (Message-ID, From, Subject, Date) out of the
// header block of a "top" reply. Plain C++; the texts are Windows-1252.
#include <optional>
#include <string>
#include <string_view>

namespace melder {

// Values of the four headers the overview needs. Each view starts where
// the value starts (after the colon and any blanks or tabs) and runs to
// the end of the scanned text: the callers cut it as each field requires.
struct HeaderValues {
    std::optional<std::string_view> messageId;
    std::optional<std::string_view> from;
    std::optional<std::string_view> subject;
    std::optional<std::string_view> date;
};

// Scans header lines from the beginning of text up to the first empty
// line; the status line of the reply is skipped like any line without a
// matching name. When a header occurs more than once, the last one wins.
HeaderValues ScanHeaderLines(std::string_view text);

// Display form of the From value: the display name, the comment in
// parentheses, or the address as it stands; encoded words decoded.
// unknownCharset is the text shown for charsets other than ISO-8859-1.
std::string SenderText(std::string_view fromValue, std::string_view unknownCharset);

// The Subject value with its folded lines, encoded words decoded.
std::string SubjectText(std::string_view subjectValue, std::string_view unknownCharset);

// The Message-ID value up to the end of its line, at most maxLength bytes.
std::string MessageIdText(std::string_view messageIdValue, size_t maxLength);

}  // namespace melder
