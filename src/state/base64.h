#pragma once
#include <string>
#include <string_view>

namespace melder {

// Decodes until the first '=', NUL or '?'; characters outside the alphabet
// count as 0. A final group of two or three characters gives one or two
// bytes. Replaces output; returns the number of bytes written to it.
size_t Base64Decode(std::string_view text, std::string& output);
// Standard alphabet, '=' padding, no line breaks. Replaces output; returns
// the characters written.
size_t Base64Encode(const void* bytes, size_t count, std::string& output);

}  // namespace melder
