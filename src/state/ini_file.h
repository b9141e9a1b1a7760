#pragma once
// A small private-profile store: sections and keys compared without regard
// to ASCII case, values as Windows-1252 bytes, every line that is not
// touched (comments, unknown keys, odd lines) kept as it was, CR LF kept.
// Every write goes through to disk at once by replacing the file
// atomically (temporary file in the same directory + fsync + rename),
// keeping the file's mode; a new file is created with mode 0600.
//
// Names and values are trimmed of blanks and tabs; a line without '=' or
// starting with ';' is no key. The first section of a name and the first
// key of a name in it win. Files above 4 MiB are read only in their first
// 4 MiB, and writes to them fail with EFBIG rather than lose their tail.
#include <optional>
#include <string>
#include <vector>

namespace melder {

// Key writes collected for one replacement of the file (IniFile::Write).
class IniEdits {
public:
    IniEdits& Set(const std::string& section, const std::string& key, const std::string& value) {
        edits_.push_back({section, key, value});
        return *this;
    }
    IniEdits& Set(const std::string& section, const std::string& key, long value) {
        return Set(section, key, std::to_string(value));
    }

private:
    friend class IniFile;
    struct Edit {
        std::string section, key, value;
    };
    std::vector<Edit> edits_;
};

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }

    // Reads the file afresh for each call, as the profile functions do, so
    // that edits by another writer are seen. Missing file/key = default.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def, size_t maxLen = 4095) const;
    // Decimal number as GetPrivateProfileInt reads it: optional sign and
    // leading digits; a missing key or a value without digits gives def.
    long ReadInt(const std::string& section, const std::string& key, long def) const;
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;

    // Writes one key (creating section and file as needed). A value ends at
    // its first CR, LF or NUL. Returns false and sets errno when the file
    // cannot be read whole or replaced, or is read-only.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, long value);
    // Several keys in one replacement of the file, with the file each
    // WriteString in turn would leave; nothing is written when a name is
    // invalid.
    bool Write(const IniEdits& edits);
    // Removes every section of that name with its lines.
    bool DeleteSection(const std::string& section);
    // Removes the key (each of its lines) from the first section of that name.
    bool DeleteKey(const std::string& section, const std::string& key);

private:
    std::string path_;
};

}  // namespace melder
