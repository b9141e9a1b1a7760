/*
 * Wraps NetSend and NetReceive into POP3 command and reply steps on ctx.connection. ctx.connection
 * is set to null whenever the socket layer has freed the connection, so Pop3Close never touches a
 * freed session. Pop3Exchange pairs one command with one reply line, and Pop3Quit closes the
 * connection only after a complete exchange.
 */
#include "pop3/pop3_dialogue.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "core/messages/messages.h"
#include "pop3/net.h"
#include "pop3/net_errors.h"
#include "pop3/pop3_text.h"

namespace melder {

int Pop3SendCommand(Pop3Context& ctx, std::string_view command) {
    WriteLogLine('W', CommandForLog(command));
    std::string line(command);
    line.append("\r\n");
    // A failed NetSend has already freed the connection.
    if (NetSend(ctx.connection, line.data(), line.size()) != 1) {
        ctx.connection = nullptr;
        return 0;
    }
    return 1;
}

int Pop3Receive(Pop3Context& ctx, char* buffer, size_t capacity, const char* terminator) {
    int r = NetReceive(ctx.connection, buffer, capacity, terminator);
    if (r == -1) ctx.connection = nullptr;
    return r;
}

int Pop3ReadLine(Pop3Context& ctx, std::string& reply, size_t capacity) {
    // The extra zero byte ensures the buffer ends in a NUL, even when capacity bytes arrive
    // without a terminator.
    std::vector<char> buffer(capacity + 1, '\0');
    int r = Pop3Receive(ctx, buffer.data(), capacity, "\r\n");
    // -2 leaves the connection open, so it is aborted here. The reply keeps the capacity bytes
    // received, without any line end.
    if (r == -2) {
        // The abort keeps the receive's 10040.
        NetAbort(ctx.connection);
        ctx.connection = nullptr;
        reply.assign(buffer.data(), capacity);
        return -1;
    }
    if (r < 0) {
        reply.clear();
        return -1;
    }
    // strlen stops at the NUL that NetReceive wrote over "\r", so the reply excludes CRLF while r
    // still counts it.
    reply.assign(buffer.data(), std::strlen(buffer.data()));
    WriteLogLine('R', reply);
    return r;
}

int Pop3Exchange(Pop3Context& ctx, std::string_view command, std::string& reply, size_t capacity) {
    if (Pop3SendCommand(ctx, command) != 1) return -1;
    return Pop3ReadLine(ctx, reply, capacity) < 0 ? -1 : 1;
}

int Pop3Quit(Pop3Context& ctx) {
    std::string reply;
    // On failure the connection has already been freed and cleared, so there is nothing to close.
    if (Pop3Exchange(ctx, "quit", reply) != 1) return 0;
    Pop3Close(ctx);
    return 1;
}

void Pop3Close(Pop3Context& ctx) {
    if (ctx.connection) NetClose(ctx.connection);
    ctx.connection = nullptr;
}

void Pop3SetStatus(Pop3Context& ctx, int id, ...) {
    va_list args;
    va_start(args, id);
    ctx.state.statusText = LoadStringV(kStatusTextMax + 1, id, args);
    va_end(args);
}

}  // namespace melder
