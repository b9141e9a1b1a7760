#pragma once
// Building blocks of every POP3 exchange: send a command, read a reply,
// log both, keep ctx.connection honest (cleared as soon as the socket
// layer has freed the connection).
#include <cstddef>
#include <string>
#include <string_view>

#include "pop3/pop3_context.h"

namespace melder {

inline constexpr size_t kPop3LineBuffer = 1024;

// Logs command (Write; a password never appears) and sends it followed by
// CR LF. 1 = sent; 0 = the send failed and the connection is gone.
int Pop3SendCommand(Pop3Context& ctx, std::string_view command);

// NetReceive on the current connection; clears ctx.connection when the
// connection was lost (-1). On -2 the connection stays open.
int Pop3Receive(Pop3Context& ctx, char* buffer, size_t capacity, const char* terminator);

// Reads one line reply (up to capacity bytes with its CR LF) into reply,
// without the line end, and logs it (Read). Returns the byte count, or -1
// when the connection is gone. A line that does not fit is a broken
// dialogue: the connection is dropped (error 10040) and -1 returned.
int Pop3ReadLine(Pop3Context& ctx, std::string& reply, size_t capacity = kPop3LineBuffer);

// Pop3SendCommand + Pop3ReadLine. 1 = reply read, -1 = connection gone.
int Pop3Exchange(Pop3Context& ctx, std::string_view command, std::string& reply,
                 size_t capacity = kPop3LineBuffer);

// Says "quit" and closes. 1 when the exchange worked; 0 when it lost the
// connection (then already freed). Never leaves a connection open.
int Pop3Quit(Pop3Context& ctx);

// Orderly close of the current connection, if any.
void Pop3Close(Pop3Context& ctx);

// Sets the status text from string id with printf arguments.
void Pop3SetStatus(Pop3Context& ctx, int id, ...);

}  // namespace melder
