#pragma once
// Replacing a file in one step, for every file the program writes whole
// (configuration, history, filter files): a temporary file beside it is
// filled, synced and renamed over the old one, so that a reader, or a
// crash half-way, sees the old content or the new one, never a part.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace melder {

enum class ReplaceResult {
    kReplaced,
    kCannotCreate,  // no temporary file beside the target (errno says why)
    kCannotWrite,   // filling, syncing or renaming failed (errno says why)
};

// fill(fd) writes the new content and returns false when it could not.
// A symbolic link stays and its target gets the new content.
// An existing file keeps its permission bits, and its owner when root
// writes it; a new one gets newFileMode. On failure the temporary file is
// removed and the old file stays as it was.
ReplaceResult ReplaceFileWith(const std::string& path, mode_t newFileMode, const std::function<bool(int fd)>& fill);

// write() until all of data is written; false on an error.
bool WriteAll(int fd, std::string_view data);

}  // namespace melder
