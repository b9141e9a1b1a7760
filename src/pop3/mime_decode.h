#pragma once
// Decoders for MIME text: quoted-printable, encoded words in header
// values (only ISO-8859-1 is understood, as the program's text is
// Windows-1252), and the MIME header fields of one entity. Plain C++.
#include <string>
#include <string_view>

namespace melder {

inline constexpr size_t kHeaderTextMax = 1023;    // decoded header value
inline constexpr size_t kContentTypeMax = 199;
inline constexpr size_t kEncodingMax = 199;
inline constexpr size_t kAttachmentNameMax = 299;
inline constexpr size_t kBoundaryMax = 99;

// "=XY" gives the byte with that hexadecimal value; "=" before a line end
// is a soft line break; "_" is a blank in header text (inHeader 1). An
// "=" that is not followed by two hexadecimal digits is kept as it is,
// except at the very end of the text, where it is dropped.
std::string DecodeQuotedPrintable(std::string_view text, int inHeader);

// Display text of a header value: folds removed; when the value begins
// with an encoded word, that word and the first encoded word of each
// folded line after it are decoded with the first word's charset and
// encoding. A value with text before its first encoded word is shown as
// it stands. unknownCharset is returned for charsets other than
// ISO-8859-1 and encodings other than Q and B. At most 1023 bytes, cut at
// the first NUL.
std::string DecodeHeaderText(std::string_view text, std::string_view unknownCharset);

struct MimeHeaders {
    std::string contentType = "text/plain";  // lower case
    std::string encoding = "7bit";           // lower case
    std::string name;                        // attachment name, decoded
    std::string boundary;
};

// Reads Content-Type (type, name=, boundary= when wantBoundary) and
// Content-Transfer-Encoding from one header block; missing values keep
// their defaults, the last occurrence of a header wins.
MimeHeaders ParseMimeHeaders(std::string_view headerText, bool wantBoundary,
                             std::string_view unknownCharset);

}  // namespace melder
