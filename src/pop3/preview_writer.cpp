/*
 * Turns the raw header and first lines of a message into preview text. PreviewWriter walks one
 * MIME entity line by line: it copies the top-level header, decodes text parts by their transfer
 * encoding and writes a one-line notice per attachment part. For a nested multipart part it calls
 * Entity again, up to kMaxMimeDepth deep. Entity returns the position where it stopped, so a
 * nested call tells the caller where to resume. UnstuffDotLines is separate: it removes the
 * stuffed dots of a multi-line reply in place.
 */
#include "pop3/preview_writer.h"

#include <cstring>

#include "pop3/mime_decode.h"
#include "pop3/text_scan.h"
#include "state/base64.h"

namespace melder {

using namespace textscan;

namespace {

// Longer decoded lines are cut to this many bytes.
constexpr size_t kBase64LineMax = 511;  // decoded bytes kept per line

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

class PreviewWriter {
public:
    PreviewWriter(std::string& out, std::string_view text, std::string_view unknownCharset)
        : out_(out), text_(text), unknown_(unknownCharset) {}

    size_t Entity(size_t start, bool topLevel, int depth) {
        const size_t headerEnd = text_.find("\r\n\r\n", start);
        // Without a blank line ending the header nothing is written and the whole text counts as
        // read.
        if (headerEnd == std::string_view::npos) return text_.size();
        if (topLevel) {
            // Copies the header through the CR LF of its last line, then adds the blank line that
            // ends it.
            out_.append(text_.substr(start, headerEnd + 2 - start));
            out_.append("\r\n");
        }
        MimeHeaders current = ParseMimeHeaders(text_.substr(start, headerEnd - start), true, unknown_);
        const std::string boundary = current.boundary;
        // A single-part entity is all body; in a multipart one, lines before the first delimiter
        // are not.
        bool inBody = boundary.empty();
        bool noticeWritten = false;

        size_t pos = headerEnd + 4;
        std::string_view line;
        while (NextLine(text_, pos, line)) {
            // A line starting with "--" and the boundary is a delimiter, whatever follows; a
            // further "--" closes this entity.
            if (!boundary.empty() && line.size() >= 2 + boundary.size() && StartsWith(line, "--") &&
                line.compare(2, boundary.size(), boundary) == 0) {
                if (StartsWith(line.substr(2 + boundary.size()), "--")) return pos;  // closing boundary

                const size_t partStart = pos;
                size_t bodyStart;
                std::string_view partHeader;
                // A part that begins with an empty line has no header and is parsed from an empty
                // header.
                if (text_.compare(partStart, 2, "\r\n") == 0) {
                    bodyStart = partStart + 2;  // no header lines
                } else {
                    const size_t partHeaderEnd = text_.find("\r\n\r\n", partStart);
                    if (partHeaderEnd == std::string_view::npos) return text_.size();
                    partHeader = text_.substr(partStart, partHeaderEnd - partStart);
                    bodyStart = partHeaderEnd + 4;
                }
                current = ParseMimeHeaders(partHeader, false, unknown_);
                noticeWritten = false;
                // The nested call starts at the part's own header and returns after its closing
                // delimiter; lines up to this level's next delimiter are not body.
                if (StartsWith(current.contentType, "multipart") && depth < kMaxMimeDepth) {
                    pos = Entity(partStart, false, depth + 1);
                    inBody = false;
                } else {
                    pos = bodyStart;
                    inBody = true;
                }
                continue;
            }
            WriteLine(current, line, inBody, noticeWritten);
        }
        return text_.size();
    }

private:
    void WriteLine(const MimeHeaders& entity, std::string_view line, bool inBody, bool& noticeWritten) {
        const std::string& type = entity.contentType;
        // text/plain is written only in a body, but text/richtext and message types are written
        // wherever they stand.
        if ((type == "text/plain" && inBody) || type == "text/richtext" || StartsWith(type, "message")) {
            if (entity.encoding == "base64") {
                std::string decoded;
                Base64Decode(line, decoded);
                if (decoded.size() > kBase64LineMax) decoded.resize(kBase64LineMax);
                const size_t nul = decoded.find('\0');
                // Decoded text stops at its first NUL.
                out_.append(decoded, 0, nul);
            } else if (entity.encoding == "quoted-printable") {
                out_.append(DecodeQuotedPrintable(line, 0));
            } else {
                out_.append(line);
            }
            out_.append("\r\n");
        } else if (StartsWith(type, "image") || StartsWith(type, "audio") || StartsWith(type, "video") ||
                   StartsWith(type, "application")) {
            // Writes one notice per part, naming the type and the part's name when it has one.
            if (inBody && !noticeWritten) {
                out_.append("<<Dateianhang vom Typ ");
                out_.append(type);
                if (!entity.name.empty()) {
                    out_.append(" (");
                    out_.append(entity.name);
                    out_.append(")");
                }
                out_.append(">>\r\n\r\n");
                noticeWritten = true;
            }
        }
    }

    std::string& out_;
    std::string_view text_;
    std::string_view unknown_;
};

}  // namespace

size_t WritePreview(std::string& out, std::string_view text, int topLevel, std::string_view unknownCharset) {
    PreviewWriter writer(out, text, unknownCharset);
    return writer.Entity(0, topLevel == 1, 0);
}

size_t UnstuffDotLines(char* data, size_t length) {
    if (!data) return 0;
    size_t read = 0, write = 0;
    // Starts false, so a dot at the very start of the data is kept.
    bool lineStart = false;  // the status line is never stuffed
    while (read < length) {
        const char c = data[read++];
        if (lineStart && c == '.') {
            lineStart = false;
            continue;
        }
        // A line starts after CR LF in the output; for example "a\r\n..b" becomes "a\r\n.b",
        // removing only the first dot.
        lineStart = c == '\n' && write > 0 && data[write - 1] == '\r';
        data[write++] = c;
    }
    return write;
}

}  // namespace melder
