/*
 * Reads a small file whole while bounding memory: opens it without blocking, refuses anything but
 * a regular file, and reads at most limit bytes into data, raising tooLarge when the file holds
 * more.
 */
#include "state/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace melder {

FileLoad ReadFileHead(const std::string& path, size_t limit, std::string& data, bool& tooLarge) {
    data.clear();
    tooLarge = false;
    // O_NONBLOCK keeps a FIFO in the file's place from hanging the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileLoad::kMissing : FileLoad::kError;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    if (err != 0) {
        ::close(fd);
        errno = err;
        return FileLoad::kError;
    }
    // One byte past the limit is read so that overflow is detected without trusting st_size; with
    // limit 4095 a 5000-byte file fills 4096 bytes, sets tooLarge and is cut to 4095.
    const size_t want = limit + 1;
    // The extra byte over st_size lets the loop see end of file without growing the buffer.
    data.resize(std::min<size_t>(want, static_cast<size_t>(st.st_size) + 1));
    size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have >= want) break;
            // Grows only when the file is longer than fstat reported, never past want.
            data.resize(std::min(want, data.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            errno = err;
            return FileLoad::kError;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > limit) {
        tooLarge = true;
        have = limit;
    }
    data.resize(have);
    return FileLoad::kOk;
}

}  // namespace melder
