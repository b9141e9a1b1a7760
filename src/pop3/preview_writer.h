#pragma once
// The preview text of a message from its "top" reply: the header block as
// received, an empty line, then the body lines decoded, with text parts of
// multipart messages written and attachments replaced by a one-line
// notice. Plain C++; the text is Windows-1252 with CR LF line ends.
#include <string>
#include <string_view>

namespace melder {

// Multipart entities nested deeper than this are skipped like any other
// part that is not text, so that hostile nesting cannot exhaust the stack.
inline constexpr int kMaxMimeDepth = 32;

// Appends the preview of the message (topLevel 1) or entity (topLevel 0)
// in text to out and returns the position in text after the entity.
// unknownCharset is shown for attachment names in unknown charsets.
size_t WritePreview(std::string& out, std::string_view text, int topLevel,
                    std::string_view unknownCharset);

// Removes the stuffed dot of every line after the status line that begins
// with "." in a received multi-line reply (RFC 1939), in place. Returns
// the new length.
size_t UnstuffDotLines(char* data, size_t length);

}  // namespace melder
