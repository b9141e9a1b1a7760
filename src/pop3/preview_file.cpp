// The text code with the program's own strings: the thin layer between the
// plain MIME code and the string table.
#include "core/messages/messages.h"
#include "pop3/mime_decode.h"
#include "pop3/preview_writer.h"

namespace melder {

namespace {
constexpr int kUnknownEncodingString = 38;
}

std::string DecodeHeaderText(std::string_view text) {
    return DecodeHeaderText(text, StringText(kUnknownEncodingString));
}

bool WritePreview(std::FILE* file, std::string_view text) {
    if (!file) return false;
    std::string out;
    WritePreview(out, text, 1, StringText(kUnknownEncodingString));
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

}  // namespace melder
