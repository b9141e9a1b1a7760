#include "settings/filter_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace melder {

std::string ReadFilterFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    text.resize(kFilterTextMax);
    text.resize(std::fread(text.data(), 1, kFilterTextMax, f));
    std::fclose(f);
    return text;
}

FilterWriteResult WriteFilterFile(const std::string& path, std::string_view text) {
    std::vector<char> temp(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0) return FilterWriteResult::OpenFailed;

    struct stat old {};
    mode_t mode = 0644;
    if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    fchmod(fd, mode);

    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
        }
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.data(), path.c_str()) != 0) ok = false;
    if (!ok) {
        unlink(temp.data());
        return FilterWriteResult::WriteFailed;
    }
    return FilterWriteResult::Ok;
}

LineEnd DetectLineEnd(std::string_view fileText) {
    if (fileText.find('\n') != std::string_view::npos && fileText.find("\r\n") == std::string_view::npos)
        return LineEnd::Lf;
    return LineEnd::CrLf;
}

std::string ToEditText(std::string_view fileText) {
    std::string out;
    out.reserve(fileText.size());
    for (size_t i = 0; i < fileText.size(); ++i) {
        if (fileText[i] == '\r' && i + 1 < fileText.size() && fileText[i + 1] == '\n') continue;
        out += fileText[i];
    }
    return out;
}

std::string FromEditText(std::string_view editText, LineEnd lineEnd) {
    if (lineEnd == LineEnd::Lf) return std::string(editText);
    std::string out;
    out.reserve(editText.size() + editText.size() / 8);
    for (char c : editText) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace melder
