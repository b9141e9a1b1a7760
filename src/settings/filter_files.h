#pragma once
// The two filter files as the filter dialog reads and writes them: raw
// bytes, at most 4095 of them, line ends kept as they are. The edit field
// works with "\n"; a text is turned back into the line ends its file used
// (CR LF unless the file held nothing but bare LF).
#include <string>
#include <string_view>

#include "state/filters.h"

namespace melder {

// The first kFilterTextMax bytes of the file; empty when it cannot be read.
std::string ReadFilterFile(const std::string& path);

enum class FilterWriteResult { Ok, OpenFailed, WriteFailed };
// Replaces the file atomically with exactly text (a temporary file beside
// it, then rename); an existing file keeps its permissions.
FilterWriteResult WriteFilterFile(const std::string& path, std::string_view text);

enum class LineEnd { CrLf, Lf };
LineEnd DetectLineEnd(std::string_view fileText);
// File bytes -> edit text ("\n" line ends).
std::string ToEditText(std::string_view fileText);
// Edit text -> file bytes with the given line ends.
std::string FromEditText(std::string_view editText, LineEnd lineEnd);

}  // namespace melder
