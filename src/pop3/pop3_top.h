#pragma once
// Fetching the header and the first body lines of one message ("top").
#include <cstddef>

#include "pop3/pop3_context.h"

namespace melder {

// Pop3Top result when the server refused the command (the connection is
// still usable).
inline constexpr int kTopRefused = -3;

// Sends "top number lines" and reads the multi-line reply into buffer
// (capacity bytes, at least 2). Returns the length of the reply's text,
// which is NUL-terminated where its final "\r\n.\r\n" began and has its
// stuffed dots removed; -1 when the connection failed (it is then gone,
// ctx.connection cleared); kTopRefused for a negative reply. A reply
// longer than the buffer keeps its first capacity - 1 bytes and the rest
// is read and thrown away, so that the connection stays usable.
int Pop3Top(Pop3Context& ctx, int number, int lines, char* buffer, size_t capacity);

}  // namespace melder
