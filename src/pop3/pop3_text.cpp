/*
 * Text helpers for the POP3 dialogue that hold no connection state: judging replies, the
 * empty-password marker, the APOP digest input and command, parsing the "stat" count and the form
 * of a command shown in the network log.
 */
#include "pop3/pop3_text.h"

#include <md5.h>

#include <cstdio>

namespace melder {

namespace {

// Only ASCII letters are folded, whatever the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool IsPositiveReply(std::string_view reply) { return !reply.empty() && reply[0] == '+'; }

bool IsEmptyPasswordMarker(std::string_view password) {
    // Exactly seven characters: "--DBP--" matches, "--dbp--x" does not.
    return password.size() == 7 && StartsWithNoCase(password, "--dbp--");
}

std::string WorkingPassword(std::string_view password) {
    return IsEmptyPasswordMarker(password) ? std::string() : std::string(password);
}

std::optional<std::string> ApopDigestInput(std::string_view greeting, std::string_view password) {
    size_t open = greeting.find('<');
    if (open == std::string_view::npos) return std::nullopt;
    // Example: greeting "+OK ready <1.2@host>" with password "pw" gives "<1.2@host>pw".
    size_t close = greeting.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    std::string input(greeting.substr(open, close - open + 1));
    input.append(password);
    return input;
}

std::array<uint8_t, 16> Md5(std::string_view data) {
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::array<uint8_t, 16> digest{};
    MD5Final(digest.data(), &ctx);
    return digest;
}

std::string ApopCommand(std::string_view user, const std::array<uint8_t, 16>& digest) {
    std::string command = "apop ";
    command.append(user);
    command.push_back(' ');
    char hex[3];
    for (uint8_t b : digest) {
        // Two lower-case hex digits per byte, 32 for the 16 bytes; snprintf also writes a NUL,
        // which is not appended.
        std::snprintf(hex, sizeof hex, "%02x", b);
        command.append(hex, 2);
    }
    return command;
}

uint16_t ParseStatCount(std::string_view reply) {
    // The first four characters are skipped as "+OK "; for example "+OK 3 1200" counts 3.
    if (reply.size() <= 4) return 0;
    std::string_view rest = reply.substr(4);
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || (rest[i] >= '\t' && rest[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
    uint32_t value = 0;  // wraps like the 16-bit conversion it ends in
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(rest[i] - '0');
    }
    // Negative numbers wrap: "-1" gives 65535; likewise 70000 gives 70000 - 65536 = 4464.
    if (negative) value = 0u - value;
    return static_cast<uint16_t>(value);
}

std::string CommandForLog(std::string_view command) {
    if (StartsWithNoCase(command, "pass") &&
        (command.size() == 4 || command[4] == ' ' || command[4] == '\r')) {
        return "pass ********";
    }
    std::string line(command);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace melder
