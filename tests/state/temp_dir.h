/*
 * TempDir makes a unique directory under the system temp path when it is built and deletes that
 * directory's whole tree when it is destroyed. WriteBytes and ReadBytes move raw bytes between
 * files and strings.
 */
#pragma once
// A private directory for one test, removed with everything in it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

namespace melder::testing {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "melder-state-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; when it fails, path_ stays empty and the
        // destructor removes nothing.
        if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // Copying is deleted because each copy would remove the same tree.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Truncation replaces any earlier content, and a failed open or write is not reported.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace melder::testing
