/*
 * Decodes MIME text for display: quoted-printable bytes, encoded words in header values, and the
 * Content-Type and Content-Transfer-Encoding fields of an entity header. DecodeHeaderText collects
 * the encoded text of the value's first word and of the first word on each folded line. It then
 * decodes all of it once, with the first word's charset and encoding, through
 * DecodeQuotedPrintable or Base64Decode. ParseMimeHeaders notes where each wanted header's value
 * starts and reads it across folds through MimeValue. Every result is cut to the size limits
 * declared in the header.
 */
#include "pop3/mime_decode.h"

#include <optional>

#include "pop3/text_scan.h"
#include "state/base64.h"

namespace melder {

using namespace textscan;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Keeps the text only up to the first NUL, then at most max bytes, so a decoded zero byte ends the
// shown text.
std::string CutAtNul(std::string s, size_t max) {
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    if (s.size() > max) s.resize(max);
    return s;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A fold: CR LF followed by a blank or tab.
bool IsFoldAt(std::string_view s, size_t i) {
    // The blank must exist after the CR LF, so a CR LF at the very end is never a fold.
    return i + 2 < s.size() && s[i] == '\r' && s[i + 1] == '\n' && IsBlank(s[i + 2]);
}

// The encoded text of the word starting at "=?" in line (which holds no
// line break): after "=?charset?X?" up to the next '?'. Charset and
// encoding letter are returned when asked for.
std::string_view EncodedText(std::string_view line, std::string* charset, char* encoding) {
    size_t i = 2;  // after "=?"
    const size_t charsetEnd = line.find('?', i);
    // Without a '?' after the charset the word is incomplete and yields no text, though the
    // charset is still reported.
    if (charsetEnd == std::string_view::npos) {
        if (charset) *charset = std::string(line.substr(i));
        return {};
    }
    if (charset) *charset = std::string(line.substr(i, charsetEnd - i));
    i = charsetEnd + 1;
    if (i >= line.size()) return {};
    if (encoding) *encoding = line[i];
    ++i;
    // Example: "=?ISO-8859-1?Q?a_b?=" gives charset ISO-8859-1, encoding Q and text "a_b".
    if (i >= line.size() || line[i] != '?') return {};
    ++i;
    const size_t end = line.find('?', i);
    // Without a closing '?', the text runs to the end of the line.
    return line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
}

// Value of one MIME header: after the colon, blanks and folds, up to the
// first line break that is not a fold.
std::string_view MimeValue(std::string_view block, size_t afterColon) {
    size_t i = afterColon;
    for (;;) {
        while (i < block.size() && IsBlank(block[i])) ++i;
        // Skipping a CR LF here, with the blanks skipped on the next round, finds a value that
        // starts on a continuation line.
        if (IsFoldAt(block, i)) {
            i += 2;
            continue;
        }
        break;
    }
    return FoldedValue(block.substr(i < block.size() ? i : block.size()));
}

// Text from the start of s up to the first of the stop characters.
std::string_view Until(std::string_view s, std::string_view stops) {
    const size_t end = s.find_first_of(stops);
    return end == std::string_view::npos ? s : s.substr(0, end);
}

std::string Limited(std::string_view s, size_t max) { return std::string(s.substr(0, max)); }

}  // namespace

std::string DecodeQuotedPrintable(std::string_view text, int inHeader) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '=') {
            if (i + 1 < n && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
                // Soft line break: "=" CR LF, "=" CR, or "=" LF.
                i += (text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n') ? 3 : 2;
                continue;
            }
            // Both hexadecimal digits must exist; "=A" at the end drops the '=' and keeps the "A".
            if (i + 2 < n) {
                const int hi = HexValue(text[i + 1]);
                const int lo = HexValue(text[i + 2]);
                // Example: "=41" gives 4 * 16 + 1 = 65.
                if (hi >= 0 && lo >= 0) {
                    out.push_back(static_cast<char>(hi * 16 + lo));
                    i += 3;
                } else {
                    // With an invalid pair such as "=ZZ", the '=' is kept and "ZZ" is read again
                    // as plain text.
                    out.push_back('=');
                    ++i;
                }
                continue;
            }
            ++i;  // "=" as the last or next-to-last character: dropped
            continue;
        }
        // Only inHeader == 1 turns '_' into a blank; any other value keeps it.
        out.push_back(c == '_' && inHeader == 1 ? ' ' : c);
        ++i;
    }
    return out;
}

std::string DecodeHeaderText(std::string_view text, std::string_view unknownCharset) {
    text = SkipBlanks(text);
    // A value that does not begin with "=?" after its blanks is copied unfolded as it stands, even
    // if it contains encoded words later on.
    if (text.substr(0, 2) != "=?") {
        std::string out;
        for (size_t i = 0; i < text.size() && out.size() < kHeaderTextMax; ++i) {
            // Unfolding removes the line break only; the blank or tab
            // that starts the continuation line separates the words.
            if (IsFoldAt(text, i)) {
                ++i;  // the loop steps over the LF
                continue;
            }
            if (IsLineBreak(text[i])) break;
            out.push_back(text[i]);
        }
        return CutAtNul(std::move(out), kHeaderTextMax);
    }

    std::string charset;
    char encoding = '\0';
    size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    // Only the first word on the first line counts; any other text on that line is ignored.
    std::string collected(EncodedText(text.substr(0, lineEnd), &charset, &encoding));

    // Each folded line after it may continue the text with another word.
    size_t i = lineEnd;
    // A continuation line adds text only when it contains "=?"; plain continuation lines add
    // nothing.
    while (IsFoldAt(text, i)) {
        i += 2;
        while (i < text.size() && IsBlank(text[i])) ++i;
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(i, end - i);
        const size_t word = line.find("=?");
        if (word != std::string_view::npos) collected += EncodedText(line.substr(word), nullptr, nullptr);
        i = end;
    }

    // Charset and encoding are compared upper-cased, so "iso-8859-1" and "q" also qualify.
    for (char& c : charset) c = AsciiUpper(c);
    encoding = AsciiUpper(encoding);
    if (charset != "ISO-8859-1" || (encoding != 'Q' && encoding != 'B'))
        return std::string(unknownCharset.substr(0, kHeaderTextMax));
    if (encoding == 'Q') return CutAtNul(DecodeQuotedPrintable(collected, 1), kHeaderTextMax);
    std::string decoded;
    // Until stops at the first '?' or '=', so Base64 padding and the closing "?=" are not passed
    // on.
    Base64Decode(Until(collected, "?="), decoded);
    return CutAtNul(std::move(decoded), kHeaderTextMax);
}

MimeHeaders ParseMimeHeaders(std::string_view headerText, bool wantBoundary,
                             std::string_view unknownCharset) {
    MimeHeaders result;
    std::optional<size_t> typeAt, encodingAt;  // value positions, last one wins
    size_t pos = 0;
    std::string_view line;
    // Unlike ScanHeaderLines, this scan does not stop at an empty line: the whole of headerText is
    // read.
    while (NextLine(headerText, pos, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        const size_t afterColon = static_cast<size_t>(line.data() - headerText.data()) + colon + 1;
        if (EqualsNoCase(name, "content-type"))
            typeAt = afterColon;
        else if (EqualsNoCase(name, "content-transfer-encoding"))
            encodingAt = afterColon;
    }

    if (typeAt) {
        const std::string_view value = MimeValue(headerText, *typeAt);
        // The type ends at a blank, tab, ';' or line break; "Text/HTML; charset=x" gives
        // "text/html".
        const std::string_view type = Until(value, " \t;\r\n");
        result.contentType = LowerCopy(type.substr(0, kContentTypeMax));
        if (result.contentType == "text") result.contentType = "text/plain";
        const std::string_view rest = value.substr(type.size());

        // The first "name=" anywhere in the parameters is taken, including one inside a longer
        // parameter name.
        const size_t nameAt = rest.find("name=");
        if (nameAt != std::string_view::npos) {
            std::string_view raw = rest.substr(nameAt + 5);
            // A quoted name ends at the closing quote, a ';' or a line break; an unquoted one also
            // stops at a blank or tab.
            if (!raw.empty() && raw.front() == '"')
                raw = Until(raw.substr(1), "\";\r\n");
            else
                raw = Until(raw, " \t;\r\n");
            // The name is cut to the limit both before and after decoding.
            result.name = Limited(DecodeHeaderText(raw.substr(0, kAttachmentNameMax), unknownCharset),
                                  kAttachmentNameMax);
        }
        if (wantBoundary) {
            const size_t boundaryAt = rest.find("boundary=");
            if (boundaryAt != std::string_view::npos) {
                std::string_view raw = rest.substr(boundaryAt + 9);
                // A quoted boundary may contain ';' and blanks; only a quote or a line break ends
                // it.
                if (!raw.empty() && raw.front() == '"')
                    raw = Until(raw.substr(1), "\"\r\n");
                else
                    raw = Until(raw, " \t;\r\n");
                result.boundary = Limited(raw, kBoundaryMax);
            }
        }
    }
    if (encodingAt) {
        const std::string_view value = MimeValue(headerText, *encodingAt);
        // "BASE64" becomes "base64"; without this header the default "7bit" stays.
        result.encoding = LowerCopy(Until(value, " \t;\r\n").substr(0, kEncodingMax));
    }
    return result;
}

}  // namespace melder
