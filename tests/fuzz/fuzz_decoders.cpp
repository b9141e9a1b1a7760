// Encoded words, quoted-printable and the MIME header fields.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "pop3/mime_decode.h"

// Bounds held for any input: decoded header text is capped and has no NUL, quoted-printable output
// is never longer than its input in either mode, and each parsed MIME field stays under its own
// maximum.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace melder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = DecodeHeaderText(text, "unbekannt");
    FUZZ_CHECK(decoded.size() <= kHeaderTextMax);
    FUZZ_CHECK(decoded.find('\0') == std::string::npos);
    FUZZ_CHECK(DecodeQuotedPrintable(text, 0).size() <= size);
    FUZZ_CHECK(DecodeQuotedPrintable(text, 1).size() <= size);
    const MimeHeaders h = ParseMimeHeaders(text, true, "unbekannt");
    FUZZ_CHECK(h.contentType.size() <= kContentTypeMax);
    FUZZ_CHECK(h.encoding.size() <= kEncodingMax);
    FUZZ_CHECK(h.name.size() <= kAttachmentNameMax);
    FUZZ_CHECK(h.boundary.size() <= kBoundaryMax);
    return 0;
}
