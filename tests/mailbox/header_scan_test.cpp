/*
 * Tests header scanning and header-text decoding. ScanHeaderLines takes a server reply whose first
 * line is +OK and finds the From, Subject, Date and Message-ID values up to the first empty line.
 * The values it returns reach past their own line, so the tests cut them with CutAtLineEnd or hand
 * them to SubjectText, MessageIdText and SenderText, which stop there themselves. DecodeHeaderText
 * decodes only ISO-8859-1 encoded words with Q or B encoding and returns the caller's fallback
 * text for anything else. DecodeQuotedPrintable is tested on its own, in header mode and in body
 * mode.
 */
#include "pop3/header_scan.h"

#include <gtest/gtest.h>

#include "pop3/mime_decode.h"
#include "pop3/text_scan.h"

namespace melder {
namespace {

// The fallback passed to every decoder. The cases expect it back whenever a charset or encoding is
// not supported.
constexpr const char* kUnknown = "unbekanntes Encoding-Format :-(";

std::string Val(const std::optional<std::string_view>& v) { return v ? std::string(*v) : "<none>"; }

// Header names match regardless of case, and blanks and tabs after the colon are skipped. "X-From"
// and "From :", with a blank before the colon, are not the From header. Lines after the empty line
// are body and are ignored.
TEST(HeaderScan, FindsTheFourHeadersUpToTheEmptyLine) {
    const std::string text =
        "+OK 312 octets\r\n"
        "Return-Path: <x@y>\r\n"
        "FROM: Max <max@x.de>\r\n"
        "subject:\t  Hallo\r\n"
        "Date: Tue, 4 Jan 2000 17:03:12 +0100\r\n"
        "Message-ID: <abc@host>\r\n"
        "X-From: not this\r\n"
        "From : nor this\r\n"
        "no colon here\r\n"
        "\r\n"
        "From: a body line\r\n";
    const HeaderValues v = ScanHeaderLines(text);
    EXPECT_EQ(std::string(textscan::CutAtLineEnd(Val(v.from))), "Max <max@x.de>");
    EXPECT_EQ(std::string(textscan::CutAtLineEnd(Val(v.subject))), "Hallo");
    EXPECT_EQ(std::string(textscan::CutAtLineEnd(Val(v.date))), "Tue, 4 Jan 2000 17:03:12 +0100");
    EXPECT_EQ(MessageIdText(*v.messageId, 1022), "<abc@host>");
}

TEST(HeaderScan, LastOccurrenceWinsAndMissingHeadersStayAbsent) {
    // A later header replaces an earlier one. "From:" at the very end, with no line end, still
    // counts as present with an empty value.
    const HeaderValues v = ScanHeaderLines("+OK\r\nSubject: first\r\nSubject: second\r\nFrom:");
    EXPECT_EQ(SubjectText(*v.subject, kUnknown), "second");
    ASSERT_TRUE(v.from.has_value());  // a header at the very end with no value
    EXPECT_EQ(*v.from, "");
    EXPECT_FALSE(v.date.has_value());
    EXPECT_FALSE(v.messageId.has_value());
    EXPECT_FALSE(ScanHeaderLines("").from.has_value());
}

// The ID stops at CR LF and is cut to the given length, here 1022 bytes.
TEST(HeaderScan, MessageIdIsCutAtItsLineAndToTheStoredLength) {
    EXPECT_EQ(MessageIdText("<a@b>\r\nX: y", 1022), "<a@b>");
    EXPECT_EQ(MessageIdText(std::string(3000, 'x'), 1022), std::string(1022, 'x'));
}

struct SenderCase {
    const char* from;
    const char* sender;
};

class Sender : public ::testing::TestWithParam<SenderCase> {};

// SenderText turns a raw From value into the name shown for the sender.
TEST_P(Sender, DisplayForm) { EXPECT_EQ(SenderText(GetParam().from, kUnknown), GetParam().sender); }

// A quoted name or a complete (comment) wins over the address. A bare address stays as it is, and
// a name before "<" loses its trailing blanks. An unmatched "(" leaves the text whole, and in "a )
// (b) (c)" the first complete pair, b, is used. Only the first line of a folded value is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sender,
    ::testing::Values(SenderCase{"\"Max Muster\" <max@x.de>", "Max Muster"},
                      SenderCase{"max@x.de (Max Muster)", "Max Muster"},
                      SenderCase{"max@x.de", "max@x.de"},
                      SenderCase{"<max@x.de>", "<max@x.de>"},
                      SenderCase{"<max@x.de> (Max)", "Max"},
                      SenderCase{"Max Muster <max@x.de>", "Max Muster"},
                      SenderCase{"Max<max@x.de>", "Max"},
                      SenderCase{"=?ISO-8859-1?Q?J=FCrgen?= <j@x.de>", "J\xFCrgen"},
                      SenderCase{"\"=?ISO-8859-1?Q?J=FCrgen?=\" <j@x.de>", "J\xFCrgen"},
                      SenderCase{"=?UTF-8?Q?J=C3=BCrgen?= <j@x.de>", kUnknown},
                      SenderCase{"\"unterminated <a@b>", "unterminated"},
                      SenderCase{"\"\" <a@b>", ""},
                      SenderCase{"\"", ""},
                      SenderCase{"a (b", "a (b"},
                      SenderCase{"a ) (b) (c)", "b"},
                      SenderCase{"Max\r\n Muster <m@x>", "Max"},
                      SenderCase{"", ""}));

struct HeaderTextCase {
    const char* value;
    std::string decoded;
};

class HeaderText : public ::testing::TestWithParam<HeaderTextCase> {};

// DecodeHeaderText decodes one header value, given without its header name.
TEST_P(HeaderText, Decodes) { EXPECT_EQ(DecodeHeaderText(GetParam().value, kUnknown), GetParam().decoded); }

// Only a value whose first non-blank text is an encoded word is decoded, so "Re: =?...?=" comes
// back unchanged. Encoded words on folded lines are joined. Truncated words decode as far as they
// go, but without the second "?" the fallback is returned. The B case "YQBi" holds a, NUL, b and
// is cut at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderText,
    ::testing::Values(
        HeaderTextCase{"=?ISO-8859-1?B?R3L832U=?=", "Gr\xFC\xDF" "e"},
        HeaderTextCase{"=?ISO-8859-1?Q?Gr=FC=DFe_und_Dank?=", "Gr\xFC\xDF" "e und Dank"},
        HeaderTextCase{"=?iso-8859-1?q?Gr=fc=dfe?=", "Gr\xFC\xDF" "e"},
        HeaderTextCase{"=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", kUnknown},
        HeaderTextCase{"=?ISO-8859-15?Q?a?=", kUnknown},
        HeaderTextCase{"=?ISO-8859-1?X?abc?=", kUnknown},
        HeaderTextCase{"Re: =?ISO-8859-1?Q?Gr=FC=DFe?=", "Re: =?ISO-8859-1?Q?Gr=FC=DFe?="},
        HeaderTextCase{" \t=?ISO-8859-1?Q?a?=", "a"},
        // words on folded lines continue the text, whitespace between them is dropped
        HeaderTextCase{"=?ISO-8859-1?Q?Gr=FC?=\r\n =?ISO-8859-1?Q?=DFe?=\r\n\t=?ISO-8859-1?Q?_!?=",
                       "Gr\xFC\xDF" "e !"},
        // the rest of a line after the first word is not read
        HeaderTextCase{"=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", "a"},
        // a line break that is no fold ends the value
        HeaderTextCase{"=?ISO-8859-1?Q?a?=\r\n=?ISO-8859-1?Q?b?=", "a"},
        // truncated encoded words
        HeaderTextCase{"=?ISO-8859-1?Q?abc", "abc"},
        HeaderTextCase{"=?ISO-8859-1?Q?", ""},
        HeaderTextCase{"=?ISO-8859-1?Q", ""},
        HeaderTextCase{"=?ISO-8859-1", kUnknown},
        HeaderTextCase{"=?", kUnknown},
        HeaderTextCase{"=?ISO-8859-1?B?R3L8", "Gr\xFC"},
        // decoded text ends at a NUL byte
        HeaderTextCase{"=?ISO-8859-1?B?YQBi?=", "a"},
        HeaderTextCase{"=?ISO-8859-1?Q?a=00b?=", "a"},
        // unfolding keeps the blank that starts the continuation line
        HeaderTextCase{"Ein langer\r\n Betreff", "Ein langer Betreff"},
        HeaderTextCase{"Zeile\r\nX-Next: y", "Zeile"},
        HeaderTextCase{"", ""}));

// The cap applies both to plain text and to decoded text.
TEST(HeaderText, OutputIsLimitedTo1023Bytes) {
    EXPECT_EQ(DecodeHeaderText(std::string(5000, 'x'), kUnknown).size(), 1023u);
    EXPECT_EQ(DecodeHeaderText("=?ISO-8859-1?Q?" + std::string(5000, 'y') + "?=", kUnknown).size(), 1023u);
}

TEST(Subject, KeepsFoldedLinesAndStopsAtTheNextHeader) {
    // The tab that starts the folded line stays in the subject, and the From line after it ends
    // the value.
    const HeaderValues v = ScanHeaderLines("+OK\r\nSubject: Ein\r\n\tlanger Betreff\r\nFrom: x\r\n\r\n");
    EXPECT_EQ(SubjectText(*v.subject, kUnknown), "Ein\tlanger Betreff");
}

// A nonzero inHeader turns "_" into a blank, as in encoded words; body text keeps it.
struct QpCase {
    const char* text;
    int inHeader;
    std::string decoded;
};

class QuotedPrintable : public ::testing::TestWithParam<QpCase> {};

TEST_P(QuotedPrintable, Decodes) {
    EXPECT_EQ(DecodeQuotedPrintable(GetParam().text, GetParam().inHeader), GetParam().decoded);
}

// Hex digits may be lowercase. "=" before CR LF or a lone CR is a soft break and is removed, and a
// trailing "=" disappears. An "=" not followed by two hex digits stays literal, so "==41" gives
// "=A".
INSTANTIATE_TEST_SUITE_P(Cases, QuotedPrintable,
                         ::testing::Values(QpCase{"Gr=FC=DFe_und_Dank", 0, "Gr\xFC\xDF" "e_und_Dank"},
                                           QpCase{"Gr=FC=DFe_und_Dank", 1, "Gr\xFC\xDF" "e und Dank"},
                                           QpCase{"=fc=3D", 0, "\xFC="},
                                           QpCase{"a=\r\nb", 0, "ab"},
                                           QpCase{"a=\rb", 0, "ab"},
                                           QpCase{"abc=", 0, "abc"},
                                           QpCase{"abc=4", 0, "abc4"},
                                           QpCase{"=4G", 0, "=4G"},
                                           QpCase{"==41", 0, "=A"},
                                           QpCase{"=", 0, ""},
                                           QpCase{"", 1, ""}));

}  // namespace
}  // namespace melder
