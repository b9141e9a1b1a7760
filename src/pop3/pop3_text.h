#pragma once
// Plain text rules of the POP3 dialogue: judging replies, the APOP
// digest, the "stat" count, what the network log may show.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace melder {

// Only the first character of a reply is judged: "+" is success.
bool IsPositiveReply(std::string_view reply);

// The password "--dbp--" (any case) stands for an empty password.
bool IsEmptyPasswordMarker(std::string_view password);
// The password actually sent: empty for the marker, else the password.
std::string WorkingPassword(std::string_view password);

// APOP: the text from the first "<" up to and including the first ">"
// after it, directly followed by the password; none when the greeting
// carries no timestamp.
std::optional<std::string> ApopDigestInput(std::string_view greeting, std::string_view password);
std::array<uint8_t, 16> Md5(std::string_view data);
// "apop <user> <32 lower-case hex digits>" without the line end.
std::string ApopCommand(std::string_view user, const std::array<uint8_t, 16>& digest);

// The message count of a "stat" reply: the decimal number that begins at
// the fifth character, read like atoi() and taken as 16-bit unsigned.
// A reply shorter than that counts 0.
uint16_t ParseStatCount(std::string_view reply);

// The command line as the network log shows it: the argument of "pass"
// is never written.
std::string CommandForLog(std::string_view command);

}  // namespace melder
