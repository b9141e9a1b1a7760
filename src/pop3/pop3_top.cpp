#include "pop3/pop3_top.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/messages/messages.h"
#include "pop3/pop3_dialogue.h"
#include "pop3/preview_writer.h"

namespace melder {

namespace {

constexpr char kEnd[] = "\r\n.\r\n";
constexpr size_t kEndLength = 5;
constexpr size_t kFallbackScratch = 300;

// The reply is read in pieces that each end with a line feed: the
// terminator "\r\n.\r\n" can then never be split across two reads
// without being recognised, and the status line can be judged as soon
// as it is there.
int ReceivePiece(Pop3Context& ctx, char* buffer, size_t capacity) {
    const int r = Pop3Receive(ctx, buffer, capacity, "\n");
    if (r > 0) buffer[r - 1] = '\n';  // the socket layer put a NUL there
    return r;
}

// Reads and drops the rest of an over-long reply. tail holds the last
// bytes kept so far, to recognise a terminator that straddles the edge.
int DrainRest(Pop3Context& ctx, size_t capacity, std::string tail) {
    WriteLogLine('I', "Buffer overflow. Ignoring overflow.");
    std::vector<char> scratch;
    try {
        scratch.resize(capacity);
    } catch (const std::bad_alloc&) {
        scratch.clear();
    }
    if (scratch.empty()) {
        try {
            scratch.resize(kFallbackScratch);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    size_t filled = scratch.size();  // a fresh scratch fill starts at once
    for (;;) {
        if (filled >= scratch.size()) {
            WriteLogLine('I', "Cleaning overfull buffer.");
            filled = 0;
        }
        const int r = ReceivePiece(ctx, scratch.data() + filled, scratch.size() - filled);
        if (r == -1) return -1;
        const size_t got = r == -2 ? scratch.size() - filled : static_cast<size_t>(r);
        tail.append(scratch.data() + filled, got);
        if (tail.size() > kEndLength) tail.erase(0, tail.size() - kEndLength);
        filled += got;
        if (r > 0 && tail == kEnd) return 0;
    }
}

}  // namespace

int Pop3Top(Pop3Context& ctx, int number, int lines, char* buffer, size_t capacity) {
    if (!buffer || capacity < 2) return -1;
    char command[64];
    std::snprintf(command, sizeof command, "top %d %d", number, lines);
    if (Pop3SendCommand(ctx, command) != 1) {
        WriteLogLine('I', "Error while writing");
        return -1;
    }

    const size_t usable = capacity - 1;
    size_t total = 0;
    bool statusJudged = false;
    for (;;) {
        if (total >= usable) break;  // full: the rest is drained below
        const int r = ReceivePiece(ctx, buffer + total, usable - total);
        if (r == -1) {
            WriteLogLine('I', "Error while reading");
            return -1;
        }
        total = r == -2 ? usable : total + static_cast<size_t>(r);
        if (r == -2) break;
        if (!statusJudged) {
            statusJudged = true;
            if (buffer[0] != '+') {
                // A refusal is a single line: waiting for the end of a
                // multi-line reply would only run into the time limit.
                buffer[total] = '\0';
                WriteLogLine('R', std::string(buffer, std::strcspn(buffer, "\r\n")));
                return kTopRefused;
            }
        }
        if (total >= kEndLength && std::memcmp(buffer + total - kEndLength, kEnd, kEndLength) == 0) {
            char note[64];
            std::snprintf(note, sizeof note, "Message read (%zu bytes)", total);
            WriteLogLine('R', note);
            size_t length = total - kEndLength;
            buffer[length] = '\0';
            length = UnstuffDotLines(buffer, length);
            buffer[length] = '\0';
            return static_cast<int>(length);
        }
    }

    char note[64];
    std::snprintf(note, sizeof note, "Message read (%d bytes)", -2);
    WriteLogLine('R', note);
    const std::string tail(buffer + (usable > kEndLength ? usable - kEndLength : 0),
                           buffer + usable);
    if (DrainRest(ctx, capacity, tail) != 0) {
        WriteLogLine('I', "Error while reading");
        return -1;
    }
    buffer[usable] = '\0';
    const size_t length = UnstuffDotLines(buffer, usable);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace melder
