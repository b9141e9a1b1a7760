/*
 * Creates a directory with a unique name from mkdtemp below $TMPDIR (or /tmp when that is unset or
 * empty) and throws if that fails. On destruction it deletes the whole tree. Copying is deleted so
 * that only one object removes the directory.
 */
#pragma once
// A private directory below $TMPDIR, removed with its contents at the end.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace melder {

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/melder-mbox-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload is used so that a failed removal is ignored instead of throwing
        // from the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace melder
