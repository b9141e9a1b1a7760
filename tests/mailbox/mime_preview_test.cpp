/*
 * Tests the POP3 text helpers: ParseMimeHeaders, WritePreview and UnstuffDotLines.
 * ParseMimeHeaders reads the content type, transfer encoding, attachment name and boundary from a
 * header block, with defaults, lower-casing, folded lines and length limits. WritePreview takes a
 * "top" reply and writes the readable form stored as a preview file: the header block, then only
 * the plain text parts, decoded and with a notice line for each attachment. It goes through nested
 * multiparts up to a depth limit and returns how far it read. UnstuffDotLines removes POP3
 * dot-stuffing in place and returns the new length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pop3/mime_decode.h"
#include "pop3/preview_writer.h"

namespace melder {
namespace {

// Text passed to both parsers, which they use as the attachment name when an encoded name's
// charset cannot be decoded.
constexpr const char* kUnknown = "unbekanntes Encoding-Format :-(";

// Input header, whether a boundary should be read, and the four expected fields.
struct MimeCase {
    const char* header;
    bool wantBoundary;
    const char* type;
    const char* encoding;
    std::string name;
    const char* boundary;
};

class MimeHeaderFields : public ::testing::TestWithParam<MimeCase> {};

TEST_P(MimeHeaderFields, AreRead) {
    const MimeCase& c = GetParam();
    // The third argument is the text used for an attachment name in an unsupported charset; the
    // UTF-8 case below expects exactly this text back.
    const MimeHeaders h = ParseMimeHeaders(c.header, c.wantBoundary, kUnknown);
    EXPECT_EQ(h.contentType, c.type);
    EXPECT_EQ(h.encoding, c.encoding);
    EXPECT_EQ(h.name, c.name);
    EXPECT_EQ(h.boundary, c.boundary);
}

// Missing fields default to "text/plain" and "7bit", type and encoding come back in lower case,
// and a bare "text" becomes "text/plain". The boundary is read only when asked for and may be
// quoted or bare. A quoted name keeps its blanks, while a bare name or boundary ends at the next
// ";".
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeHeaderFields,
    ::testing::Values(
        MimeCase{"From: x", true, "text/plain", "7bit", "", ""},
        MimeCase{"Content-Type: TEXT/Plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: Quoted-Printable",
                 true, "text/plain", "quoted-printable", "", ""},
        MimeCase{"Content-Type: text", false, "text/plain", "7bit", "", ""},
        MimeCase{"content-type: multipart/mixed;\r\n\tboundary=\"----=_Part_1\"\r\nX: y", true, "multipart/mixed",
                 "7bit", "", "----=_Part_1"},
        MimeCase{"Content-Type: multipart/mixed; boundary=\"abc\"", false, "multipart/mixed", "7bit", "", ""},
        MimeCase{"Content-Type: multipart/alternative; boundary=simple; charset=x", true,
                 "multipart/alternative", "7bit", "", "simple"},
        MimeCase{"Content-Type: application/pdf; name=\"Rechnung 1.pdf\"", true, "application/pdf", "7bit",
                 "Rechnung 1.pdf", ""},
        MimeCase{"Content-Type: image/png; name=bild.png; x=y", true, "image/png", "7bit", "bild.png", ""},
        MimeCase{"Content-Type: application/pdf;\r\n name=\"=?ISO-8859-1?Q?Gr=FC=DFe.pdf?=\"", true,
                 "application/pdf", "7bit", "Gr\xFC\xDF" "e.pdf", ""},
        MimeCase{"Content-Type: application/pdf; name=\"=?UTF-8?Q?x?=\"", true, "application/pdf", "7bit",
                 kUnknown, ""},
        // no blank after the colon
        MimeCase{"Content-Type:text/html\r\nContent-Transfer-Encoding:base64", true, "text/html", "base64", "",
                 ""},
        // value on the folded line
        MimeCase{"Content-Type:\r\n text/html", true, "text/html", "7bit", "", ""},
        // the last occurrence wins
        MimeCase{"Content-Type: text/html\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: 8bit\r\n"
                 "Content-Transfer-Encoding: BASE64",
                 true, "image/gif", "base64", "", ""},
        MimeCase{"Content-Type:", true, "", "7bit", "", ""},
        MimeCase{"Content-Type: multipart/mixed; boundary=\"unterminated", true, "multipart/mixed", "7bit", "",
                 "unterminated"}));

TEST(MimeHeaderFields, LongValuesAreCutToTheirLimits) {
    // Each of the four values is 500 characters long, well above the limits checked below.
    const std::string header = "Content-Type: " + std::string(500, 't') + "; name=\"" + std::string(500, 'n') +
                               "\"; boundary=\"" + std::string(500, 'b') + "\"\r\nContent-Transfer-Encoding: " +
                               std::string(500, 'e');
    const MimeHeaders h = ParseMimeHeaders(header, true, kUnknown);
    // Each field is cut on its own to its own constant, so one long field does not shorten
    // another.
    EXPECT_EQ(h.contentType, std::string(kContentTypeMax, 't'));
    EXPECT_EQ(h.name, std::string(kAttachmentNameMax, 'n'));
    EXPECT_EQ(h.boundary, std::string(kBoundaryMax, 'b'));
    EXPECT_EQ(h.encoding, std::string(kEncodingMax, 'e'));
}

// Runs WritePreview in top-level mode (third argument 1), where the reply's own header block is
// copied first; the position it returns is dropped here.
std::string Preview(const std::string& text) {
    std::string out;
    WritePreview(out, text, 1, kUnknown);
    return out;
}

// A status line and two header lines, each ending in CR LF, with the empty line that ends the
// header still to come.
const std::string kTop = "+OK message follows\r\nFrom: a@b\r\nSubject: s\r\n";

TEST(Preview, PlainMessageIsHeaderEmptyLineAndBodyLines) {
    // The header block and its empty line are copied as they are; every body line is then written
    // with CR LF, including the last one, which had none in the input.
    EXPECT_EQ(Preview(kTop + "\r\none\r\ntwo\r\nthree"), kTop + "\r\none\r\ntwo\r\nthree\r\n");
}

TEST(Preview, WithoutAHeaderEndNothingIsWritten) {
    // If no empty line ends the header, not even the header is written, and empty input gives
    // empty output.
    EXPECT_EQ(Preview("+OK\r\nFrom: a@b\r\nSubject: cut off"), "");
    EXPECT_EQ(Preview(""), "");
}

// The preamble before the first boundary and the epilogue after the closing boundary are dropped.
// The text part's lines are written, and the base64 PDF is replaced by one notice line giving its
// type and name, followed by an empty line.
TEST(Preview, MixedWritesTextAndANoticeForTheNamedAttachment) {
    const std::string head = kTop + "Content-Type: multipart/mixed; boundary=\"XX\"\r\n";
    const std::string text = head +
                             "\r\nThis is a MIME message.\r\n"
                             "--XX\r\nContent-Type: text/plain\r\n\r\nHallo\r\nWelt\r\n"
                             "--XX\r\nContent-Type: application/pdf; name=\"Rechnung.pdf\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\nAAAA\r\n"
                             "--XX--\r\nepilogue\r\n";
    EXPECT_EQ(Preview(text), head + "\r\nHallo\r\nWelt\r\n<<Dateianhang vom Typ application/pdf (Rechnung.pdf)>>\r\n\r\n");
}

// In multipart/alternative only the text/plain part is written, and its quoted-printable body is
// decoded; the HTML part is skipped.
TEST(Preview, AlternativeWritesOnlyThePlainPart) {
    const std::string head = kTop + "Content-Type: multipart/alternative; boundary=b1\r\n";
    const std::string text = head +
                             "\r\n--b1\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=FC=DFe_und_Dank\r\n"
                             "--b1\r\nContent-Type: text/html\r\n\r\n<p>Gr&uuml;&szlig;e</p>\r\n--b1--";
    // The underscores stay as they are, because quoted-printable in a body does not turn them into
    // blanks.
    EXPECT_EQ(Preview(text), head + "\r\nGr\xFC\xDF" "e_und_Dank\r\n");
}

// The inner alternative gives its plain part, the inner epilogue "after inner" is dropped, and the
// outer JPEG still gets its notice.
TEST(Preview, NestedAlternativeInsideMixedKeepsTheOuterAttachmentNotice) {
    const std::string head = kTop + "Content-Type: multipart/mixed; boundary=\"outer\"\r\n";
    const std::string text = head +
                             "\r\n--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
                             "--inner\r\nContent-Type: text/plain\r\n\r\nnested text\r\n"
                             "--inner\r\nContent-Type: text/html\r\n\r\n<b>html</b>\r\n"
                             "--inner--\r\nafter inner\r\n"
                             "--outer\r\nContent-Type: image/jpeg\r\n\r\n/9j/4AAQ\r\n"
                             "--outer--\r\n";
    // With no name parameter, the notice shows only the type, without a parenthesised name.
    EXPECT_EQ(Preview(text), head + "\r\nnested text\r\n<<Dateianhang vom Typ image/jpeg>>\r\n\r\n");
}

// Base64 is decoded one input line at a time, and each decoded line is written with a CR LF.
TEST(Preview, Base64TextIsDecodedLineByLineAndCutAt511Bytes) {
    const std::string head = kTop + "Content-Transfer-Encoding: base64\r\n";
    // "Hallo Welt" and a line that decodes to 600 bytes of 'A'.
    std::string longLine;
    // 200 groups of four base64 characters decode to 600 bytes, which checks the cut at 511.
    for (int i = 0; i < 200; ++i) longLine += "QUFB";
    const std::string text = head + "\r\nSGFsbG8gV2VsdA==\r\n" + longLine + "\r\nYQBi\r\n";
    // Only 511 of the 600 decoded bytes are written, and the rest of the line is dropped rather
    // than carried to a new line.
    EXPECT_EQ(Preview(text), head + "\r\nHallo Welt\r\n" + std::string(511, 'A') + "\r\na\r\n");
}

TEST(Preview, EmptyPartHeaderMeansPlainText) {
    const std::string head = kTop + "Content-Type: multipart/mixed; boundary=x\r\n";
    // A part whose header is empty (the boundary line followed directly by an empty line) is
    // treated as text/plain.
    EXPECT_EQ(Preview(head + "\r\n--x\r\n\r\nno headers\r\n--x--"), head + "\r\nno headers\r\n");
}

// In each case WritePreview stops without error and keeps what it had written up to the point
// where the structure breaks.
TEST(Preview, BrokenStructuresEndQuietly) {
    const std::string head = kTop + "Content-Type: multipart/mixed; boundary=x\r\n";
    struct Case {
        std::string body;
        std::string written;
    } cases[] = {
        // closing boundary missing: the part runs to the end
        {"\r\n--x\r\nContent-Type: text/plain\r\n\r\na\r\nb", "\r\na\r\nb\r\n"},
        // the part header never ends: nothing more is written
        {"\r\n--x\r\nContent-Type: text/plain\r\n\r\na\r\n--x\r\nContent-Type: text/plain", "\r\na\r\n"},
        // boundary line as the very last line
        {"\r\n--x", "\r\n"},
        // boundary named but never used: no text at all
        {"\r\npreamble only\r\n", "\r\n"},
        // a nested multipart without its own boundary
        {"\r\n--x\r\nContent-Type: multipart/mixed\r\n\r\ninner\r\n--x\r\n\r\nlast\r\n--x--", "\r\n"},
    };
    // Every body is appended to the same multipart header, so only the part after the header's
    // empty line differs between cases.
    for (const auto& c : cases) EXPECT_EQ(Preview(head + c.body), head + c.written) << c.body;
}

TEST(Preview, DeepNestingIsCutOffAtTheDepthLimit) {
    // Each level opens a multipart part with a new boundary; the text sits
    // at the innermost level. Within the limit it is written, beyond it
    // the parts are skipped, and in no case does the recursion run away.
    auto nested = [](int depth) {
        // Level 0 is the message itself, with boundary b0; each further level i is a part under
        // b(i-1) that opens boundary bi, and the text part sits under b(depth).
        std::string text = kTop + "Content-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
        for (int i = 1; i <= depth; ++i)
            text += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"b" +
                    std::to_string(i) + "\"\r\n\r\n";
        text += "--b" + std::to_string(depth) + "\r\nContent-Type: text/plain\r\n\r\ndeep\r\n";
        return text;
    };
    // A message nested exactly kMaxMimeDepth levels deep still has its text written.
    EXPECT_NE(Preview(nested(kMaxMimeDepth)).find("\r\ndeep\r\n"), std::string::npos);
    // One level more and the innermost text is skipped.
    EXPECT_EQ(Preview(nested(kMaxMimeDepth + 1)).find("deep"), std::string::npos);
    // 20000 levels must end without writing the text and without the recursion exhausting the
    // stack.
    EXPECT_EQ(Preview(nested(20000)).find("deep"), std::string::npos);
}

TEST(Preview, ReturnsThePositionAfterTheClosingBoundary) {
    // In mode 0 the entity's own header is read but not copied, so only the part text "x" comes
    // out.
    const std::string entity = "Content-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\n\r\nx\r\n--q--\r\n";
    const std::string text = entity + "rest\r\n";
    std::string out;
    // The returned offset is just after the closing boundary line and its CR LF, so the trailing
    // "rest" line is left unread.
    EXPECT_EQ(WritePreview(out, text, 0, kUnknown), entity.size());
    EXPECT_EQ(out, "x\r\n");
}

// After the status line, one leading dot is removed from each CR LF-started line. Dots that are
// not at the start of a line stay, and a line made of a lone final dot becomes empty. Lines that
// follow a bare LF are not treated as line starts.
TEST(DotStuffing, OneLeadingDotIsRemovedFromEveryLineButTheStatusLine) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"+OK\r\n..hidden\r\n.x\r\nc.d\r\n...\r\n", "+OK\r\n.hidden\r\nx\r\nc.d\r\n..\r\n"},
        {".+OK\r\nplain", ".+OK\r\nplain"},
        {"+OK\r\n.", "+OK\r\n"},
        {"+OK\n..lf only", "+OK\n..lf only"},
        {"", ""},
    };
    for (auto& c : cases) {
        std::string buf = c.in;
        // The function works in place and returns the new length, so the buffer is shrunk to that
        // length before it is compared.
        buf.resize(UnstuffDotLines(buf.data(), buf.size()));
        EXPECT_EQ(buf, c.out);
    }
}

}  // namespace
}  // namespace melder
