#pragma once
// Small byte-level helpers shared by the header, date and MIME code. They
// work on string_views and never look past the end of the view, because
// all of this text comes from a remote server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace melder::textscan {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

inline std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

inline std::string_view SkipBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

// The text up to the first CR or LF.
inline std::string_view CutAtLineEnd(std::string_view s) {
    const size_t end = s.find_first_of("\r\n");
    return end == std::string_view::npos ? s : s.substr(0, end);
}

// A header value with its folded continuation lines: up to the first CR LF
// that is not followed by a blank or tab.
inline std::string_view FoldedValue(std::string_view s) {
    size_t pos = 0;
    for (;;) {
        const size_t crlf = s.find("\r\n", pos);
        if (crlf == std::string_view::npos) return s;
        if (crlf + 2 < s.size() && IsBlank(s[crlf + 2])) {
            pos = crlf + 2;
            continue;
        }
        return s.substr(0, crlf);
    }
}

// Next line of text starting at pos: lines end with CR LF, the last one
// may end with the text. Returns false at the end of the text.
inline bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    const size_t crlf = text.find("\r\n", pos);
    if (crlf == std::string_view::npos) {
        line = text.substr(pos);
        pos = text.size();
    } else {
        line = text.substr(pos, crlf - pos);
        pos = crlf + 2;
    }
    return true;
}

// The C library's decimal conversion (leading white space, optional sign,
// digits up to the first non-digit, 0 without digits), saturating instead
// of overflowing. Sets *used to the number of characters taken if given.
inline long long ParseDecimal(std::string_view s, size_t* used = nullptr) {
    size_t i = 0;
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t digitsStart = i;
    long long value = 0;
    constexpr long long kCap = 1LL << 40;  // far beyond any 32-bit value
    while (i < s.size() && IsDigit(s[i])) {
        if (value < kCap) value = value * 10 + (s[i] - '0');
        ++i;
    }
    if (used) *used = (i == digitsStart) ? 0 : i;
    return negative ? -value : value;
}

inline int32_t ClampToInt32(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace melder::textscan
