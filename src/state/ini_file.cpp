#include "state/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/file_read.h"
#include "state/file_replace.h"

namespace melder {

namespace {

// Configuration files are a few kilobytes. Anything far larger is not
// ours to interpret: reads look only at its head, writes refuse to touch
// it rather than risk rewriting what they could not read.
constexpr size_t kMaxFileSize = size_t{4} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

struct Line {
    enum Kind { kOther, kSection, kKey };
    size_t start = 0;       // first byte of the line
    size_t contentEnd = 0;  // end of the text, before CR LF / LF
    size_t next = 0;        // first byte of the following line
    Kind kind = kOther;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

Line ParseLine(std::string_view data, size_t start) {
    Line line;
    line.start = start;
    const size_t lf = data.find('\n', start);
    line.next = (lf == std::string_view::npos) ? data.size() : lf + 1;
    line.contentEnd = (lf == std::string_view::npos) ? data.size() : lf;
    if (line.contentEnd > start && data[line.contentEnd - 1] == '\r') --line.contentEnd;

    const std::string_view text = Trim(data.substr(start, line.contentEnd - start));
    if (text.empty() || text.front() == ';') return line;
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::kSection;
            line.name = Trim(text.substr(1, close - 1));
        }
        return line;
    }
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return line;
    line.name = Trim(text.substr(0, eq));
    if (line.name.empty()) return line;
    line.kind = Line::kKey;
    line.value = Trim(text.substr(eq + 1));
    return line;
}

// Where a key stands, or would go, in the first section of a name. Later
// sections and keys of the same name are never seen, as with the
// platform's profile functions.
struct Location {
    bool sectionFound = false;
    size_t insertAt = 0;         // behind the section's last non-blank line
    bool keyFound = false;
    Line keyLine;
};

Location Locate(std::string_view data, std::string_view section, std::string_view key) {
    Location loc;
    for (size_t pos = 0; pos < data.size();) {
        const Line line = ParseLine(data, pos);
        pos = line.next;
        if (line.kind == Line::kSection) {
            if (loc.sectionFound) break;
            if (SameName(line.name, section)) {
                loc.sectionFound = true;
                loc.insertAt = line.next;
            }
            continue;
        }
        if (!loc.sectionFound) continue;
        if (line.kind == Line::kKey && SameName(line.name, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            break;
        }
        // Blank lines before the next section stay where they are.
        if (!Trim(data.substr(line.start, line.contentEnd - line.start)).empty()) loc.insertAt = line.next;
    }
    return loc;
}

// The file's text for a read; missing or unreadable files are empty.
std::string ReadForLookup(const std::string& path) {
    std::string data;
    bool tooLarge = false;
    if (ReadFileHead(path, kMaxFileSize, data, tooLarge) != FileLoad::kOk) data.clear();
    return data;
}

// The whole file for a rewrite. False (errno set) when it exists but
// cannot be read whole: rewriting it then would lose lines.
bool ReadForWrite(const std::string& path, std::string& data, bool& exists) {
    bool tooLarge = false;
    const FileLoad r = ReadFileHead(path, kMaxFileSize, data, tooLarge);
    exists = (r == FileLoad::kOk);
    if (r == FileLoad::kMissing) {
        data.clear();
        return true;
    }
    if (r == FileLoad::kError) return false;
    if (tooLarge) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// Replaces the file by data in one step: readers see the old or the new
// content, never a part of it.
bool ReplaceFile(const std::string& path, std::string_view data) {
    struct stat st {};
    // A read-only file stays unwritten, as the profile functions leave it;
    // a file without any write bit counts as read-only even for root.
    if (::stat(path.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    // A new file holds scrambled passwords: only its owner reads it.
    return ReplaceFileWith(path, 0600, [data](int fd) { return WriteAll(fd, data); }) == ReplaceResult::kReplaced;
}

// Line ending for lines we add: that of the file's first line, CR LF for
// a new file or one without any line end.
std::string_view LineEnding(std::string_view data) {
    const size_t lf = data.find('\n');
    if (lf == std::string_view::npos) return "\r\n";
    return (lf > 0 && data[lf - 1] == '\r') ? "\r\n" : "\n";
}

bool ValidName(std::string_view name, bool isKey) {
    const std::string_view trimmed = Trim(name);
    if (trimmed.empty() || trimmed.size() != name.size()) return false;
    for (char c : name) {
        if (c == '\n' || c == '\r' || c == '\0') return false;
        if (isKey && c == '=') return false;
        if (!isKey && c == ']') return false;
    }
    return isKey ? (name.front() != ';' && name.front() != '[') : true;
}

// A value is one line: a line break in it would make further keys.
std::string_view OneLine(std::string_view value) {
    const size_t stop = value.find_first_of(std::string_view("\r\n\0", 3));
    return stop == std::string_view::npos ? value : value.substr(0, stop);
}

std::string CutAtNul(std::string_view value) {
    const size_t nul = value.find('\0');
    return std::string(nul == std::string_view::npos ? value : value.substr(0, nul));
}

// Sets key in the file's text: the first section of that name and its first
// key of that name, else a new key at the section's end or a new section.
void SetKey(std::string& data, const std::string& section, const std::string& key, std::string_view text) {
    const std::string_view eol = LineEnding(data);
    const Location loc = Locate(data, section, key);
    if (!loc.sectionFound) {
        if (!data.empty() && data.back() != '\n') data += eol;
        data += '[';
        data += section;
        data += ']';
        data += eol;
        data += key;
        data += '=';
        data += text;
        data += eol;
    } else if (loc.keyFound) {
        std::string replacement(loc.keyLine.name);
        replacement += '=';
        replacement += text;
        data.replace(loc.keyLine.start, loc.keyLine.contentEnd - loc.keyLine.start, replacement);
    } else {
        std::string insert;
        // The line before may be the last one and have no line end.
        if (loc.insertAt == data.size() && !data.empty() && data.back() != '\n') insert += eol;
        insert += key;
        insert += '=';
        insert += text;
        insert += eol;
        data.insert(loc.insertAt, insert);
    }
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> IniFile::Find(const std::string& section, const std::string& key) const {
    const std::string data = ReadForLookup(path_);
    const Location loc = Locate(data, section, key);
    if (!loc.keyFound) return std::nullopt;
    return CutAtNul(loc.keyLine.value);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def, size_t maxLen) const {
    std::string value = Find(section, key).value_or(def);
    if (value.size() > maxLen) value.resize(maxLen);
    return value;
}

long IniFile::ReadInt(const std::string& section, const std::string& key, long def) const {
    const auto value = Find(section, key);
    if (!value) return def;
    size_t pos = 0;
    bool negative = false;
    if (pos < value->size() && ((*value)[pos] == '+' || (*value)[pos] == '-')) {
        negative = (*value)[pos] == '-';
        ++pos;
    }
    // Digits accumulate in 32 bits with wrap-around, so an absurd value
    // still gives a defined number that the callers then clamp.
    uint32_t number = 0;
    size_t digits = 0;
    for (; pos < value->size() && (*value)[pos] >= '0' && (*value)[pos] <= '9'; ++pos, ++digits) {
        number = number * 10u + static_cast<uint32_t>((*value)[pos] - '0');
    }
    if (digits == 0) return def;
    if (negative) number = 0u - number;
    return static_cast<int32_t>(number);
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    return Write(IniEdits().Set(section, key, value));
}

bool IniFile::Write(const IniEdits& edits) {
    for (const IniEdits::Edit& e : edits.edits_) {
        if (!ValidName(e.section, false) || !ValidName(e.key, true)) {
            errno = EINVAL;
            return false;
        }
    }
    std::string data;
    bool exists = false;
    if (!ReadForWrite(path_, data, exists)) return false;
    const std::string original = data;
    for (const IniEdits::Edit& e : edits.edits_) SetKey(data, e.section, e.key, OneLine(e.value));
    if (exists && data == original) return true;
    return ReplaceFile(path_, data);
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, long value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::DeleteSection(const std::string& section) {
    std::string data;
    bool exists = false;
    if (!ReadForWrite(path_, data, exists)) return false;
    if (!exists) return true;
    // Every section of that name goes, so that no duplicate shows up later.
    std::string kept;
    kept.reserve(data.size());
    bool skipping = false;
    bool changed = false;
    for (size_t pos = 0; pos < data.size();) {
        const Line line = ParseLine(data, pos);
        pos = line.next;
        if (line.kind == Line::kSection) skipping = SameName(line.name, section);
        if (skipping) {
            changed = true;
            continue;
        }
        kept.append(data, line.start, line.next - line.start);
    }
    return changed ? ReplaceFile(path_, kept) : true;
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    std::string data;
    bool exists = false;
    if (!ReadForWrite(path_, data, exists)) return false;
    if (!exists) return true;
    // Every line of that key in the first section goes, so that reading
    // it afterwards gives the default.
    std::string kept;
    kept.reserve(data.size());
    int sectionState = 0;  // 0 before, 1 inside, 2 behind the first section
    bool changed = false;
    for (size_t pos = 0; pos < data.size();) {
        const Line line = ParseLine(data, pos);
        pos = line.next;
        if (line.kind == Line::kSection && sectionState < 2) {
            if (sectionState == 1) {
                sectionState = 2;
            } else if (SameName(line.name, section)) {
                sectionState = 1;
            }
        } else if (sectionState == 1 && line.kind == Line::kKey && SameName(line.name, key)) {
            changed = true;
            continue;
        }
        kept.append(data, line.start, line.next - line.start);
    }
    return changed ? ReplaceFile(path_, kept) : true;
}

}  // namespace melder
