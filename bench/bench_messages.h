#pragma once
// The messages of the benchmark mailboxes: a few kilobytes each, with the
// headers a real mail carries (relay lines, MIME, an encoded subject now
// and then), made from their number so that every run sees the same box.
#include <string>

namespace melder::bench {

inline std::string Message(int i) {
    const std::string n = std::to_string(i);
    std::string m;
    m += "Return-Path: <sender" + n + "@example.org>\n";
    for (int hop = 0; hop < 3; ++hop)
        m += "Received: from relay" + std::to_string(hop) + ".example.org (relay" + std::to_string(hop) +
             ".example.org [192.0.2." + std::to_string(hop + 1) + "])\n\tby mx.example.net with ESMTP id " + n +
             "\n\tfor <hans@example.net>; Tue, 4 Jan 2000 17:03:12 +0100\n";
    m += (i % 3 == 0) ? "From: =?ISO-8859-1?Q?J=FCrgen_M=FCller?= <juergen" + n + "@example.org>\n"
                      : "From: \"Sender " + n + "\" <sender" + n + "@example.org>\n";
    m += "To: hans@example.net\n";
    m += (i % 4 == 0) ? "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_Nummer_" + n + "?=\n" : "Subject: Nachricht Nummer " + n + "\n";
    m += "Date: Tue, " + std::to_string(1 + i % 28) + " Jan 2000 " + std::to_string(10 + i % 12) + ":" +
         std::to_string(10 + i % 50) + ":00 +0100\n";
    m += "Message-ID: <bench" + n + "@example.org>\n";
    m += "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: 8bit\n\n";
    for (int line = 0; line < 30; ++line)
        m += "Zeile " + std::to_string(line) + " der Nachricht " + n +
             ": Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n";
    return m;
}

}  // namespace melder::bench
