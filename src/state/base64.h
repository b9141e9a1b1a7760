#pragma once
#include <string>
#include <string_view>

namespace melder {

// Decodes until the first '=', NUL or '?'; characters outside the alphabet
// count as 0. Returns the number of bytes written to output.
size_t Base64Decode(std::string_view text, std::string& output);
// Standard alphabet, '=' padding, no line breaks. Returns the characters written.
size_t Base64Encode(const void* bytes, size_t count, std::string& output);

}  // namespace melder
