#pragma once
// Reading a whole small file (configuration, filters) with a bound on its
// size. Only a regular file is read: a FIFO in its place must not hang the
// program, and a directory is an error.
#include <string>

namespace melder {

enum class FileLoad { kOk, kMissing, kError };

// At most limit bytes of the file into data; tooLarge tells whether it
// holds more. kError leaves errno set.
FileLoad ReadFileHead(const std::string& path, size_t limit, std::string& data, bool& tooLarge);

}  // namespace melder
