/*
 * Reads and writes the raw filter-file bytes for the filter dialog, and converts line ends between
 * file and edit field. DetectLineEnd records the file's style, ToEditText turns CR LF into LF, and
 * FromEditText restores the style before WriteFilterFile replaces the file.
 */
#include "settings/filter_files.h"

#include "state/file_read.h"
#include "state/file_replace.h"

namespace melder {

std::string ReadFilterFile(const std::string& path) {
    std::string text;
    bool tooLarge = false;
    // Any load result other than kOk gives an empty text.
    if (ReadFileHead(path, kFilterTextMax, text, tooLarge) != FileLoad::kOk) text.clear();
    return text;
}

FilterWriteResult WriteFilterFile(const std::string& path, std::string_view text) {
    // A newly created file gets mode 0644. A failed write, and any result not listed, reports
    // WriteFailed.
    switch (ReplaceFileWith(path, 0644, [text](int fd) { return WriteAll(fd, text); })) {
    case ReplaceResult::kReplaced:
        return FilterWriteResult::Ok;
    case ReplaceResult::kCannotCreate:
        return FilterWriteResult::OpenFailed;
    case ReplaceResult::kCannotWrite:
        break;
    }
    return FilterWriteResult::WriteFailed;
}

LineEnd DetectLineEnd(std::string_view fileText) {
    // Lf applies only to text with a line feed and no CR LF. "a\nb" is Lf; "a\r\nb\n" and an empty
    // file are CrLf.
    if (fileText.find('\n') != std::string_view::npos && fileText.find("\r\n") == std::string_view::npos)
        return LineEnd::Lf;
    return LineEnd::CrLf;
}

std::string ToEditText(std::string_view fileText) {
    std::string out;
    out.reserve(fileText.size());
    for (size_t i = 0; i < fileText.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays, so "a\r\nb\r" becomes
        // "a\nb\r".
        if (fileText[i] == '\r' && i + 1 < fileText.size() && fileText[i + 1] == '\n') continue;
        out += fileText[i];
    }
    return out;
}

std::string FromEditText(std::string_view editText, LineEnd lineEnd) {
    if (lineEnd == LineEnd::Lf) return std::string(editText);
    std::string out;
    // Every LF gets a CR before it; the reserve allows one extra byte per eight.
    out.reserve(editText.size() + editText.size() / 8);
    for (char c : editText) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace melder
