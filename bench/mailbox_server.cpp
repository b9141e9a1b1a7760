// Starts Dovecot on loopback with one mailbox of N generated messages for
// the benchmarks, prints "PORT <n>" and serves until its standard input
// closes. Usage: melder_bench_mailbox <count> [user] [password]
// BENCH_PRESTARTED=1 starts Dovecot in its high-performance mode.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "bench_messages.h"
#include "support/dovecot_server.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <count> [user] [password]\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const std::string user = argc > 2 ? argv[2] : "hans";
    const std::string password = argc > 3 ? argv[3] : "geheim";
    melder::test::DovecotServer server;
    if (std::getenv("BENCH_PRESTARTED")) server.SetPrestarted(true);
    std::string error;
    if (!server.Start({{user, password, {}}}, &error)) {
        std::fprintf(stderr, "dovecot: %s\n", error.c_str());
        return 1;
    }
    if (!server.AddMessages(user, count, melder::bench::Message)) {
        std::fprintf(stderr, "cannot deliver the messages\n");
        return 1;
    }
    std::printf("PORT %u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.Stop();
    return 0;
}
