// One mail check of the real POP3 client against a mailbox on loopback,
// timed from the login to "quit", for bench/run_bench.py.
//
//   melder_check_bench --port P --dir D --phase first|steady [--preview L]
//
// first:  an empty mail list (every message new); the list is then saved
//         to D/melder.his as at program end.
// steady: the list restored from D/melder.his (every message known).
// Prints "RESULT wall_ms=<ms> cpu_ms=<ms> count=<n> records=<n> hwm_kb=<peak RSS>"
// (CPU = user + system time of the check).
// --scramble TEXT prints the stored form of a password instead.
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/messages/messages.h"
#include "pop3/net.h"
#include "pop3/pop3_check.h"
#include "pop3/pop3_context.h"
#include "pop3/pop3_headers.h"
#include "state/history.h"
#include "state/scramble.h"

namespace {

// User + system CPU time of this process so far.
double CpuMs() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // --scramble TEXT: the stored form of a password, for a test configuration.
    if (argc == 3 && std::strcmp(argv[1], "--scramble") == 0) {
        std::string text = argv[2];
        std::printf("%s\n", melder::ScramblePassword(text, melder::AccountSettings{}.ScrambleKey, 1).c_str());
        return 0;
    }
    std::string dir, phase = "first", user = "hans", password = "geheim";
    int port = 0, preview = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--port") port = std::atoi(value.c_str());
        else if (key == "--dir") dir = value;
        else if (key == "--phase") phase = value;
        else if (key == "--preview") preview = std::atoi(value.c_str());
        else if (key == "--user") user = value;
        else if (key == "--pass") password = value;
    }
    if (port <= 0 || dir.empty() || (phase != "first" && phase != "steady")) {
        std::fprintf(stderr, "usage: %s --port P --dir D --phase first|steady [--preview L]\n", argv[0]);
        return 2;
    }

    QCoreApplication app(argc, argv);
    melder::NetStartup();
    melder::ConfigureNetLog("", false);

    melder::Settings settings;
    settings.account.Host = "127.0.0.1";
    settings.account.Port = static_cast<uint16_t>(port);
    settings.account.User = user;
    settings.account.Pass = password;
    settings.action.DialogReadHeader = 1;
    settings.action.MailPreview = static_cast<uint16_t>(preview);
    melder::AppState state;
    melder::InstanceInfo instance;
    instance.configDir = dir;
    instance.configPath = dir + "/melder.ini";
    instance.historyPath = dir + "/melder.his";
    melder::IniFile ini(instance.configPath);
    melder::MailList mail;
    mail.SetPreviewDirectory(dir);
    melder::MailHeaderPass pass;
    melder::Pop3Context ctx(settings, state, instance, ini, mail);
    ctx.headerPass = &pass;

    if (phase == "steady") {
        settings.account.UIDLSupport = static_cast<uint16_t>(ini.ReadInt("Account", "UIDLSupport", 0));
        melder::LoadHistory(0, instance.historyPath, mail, state);
    }

    const double cpuStart = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    const int count = melder::Pop3CheckMailbox(ctx, 0, 0);
    const auto end = std::chrono::steady_clock::now();
    const double cpu = CpuMs() - cpuStart;
    if (count < 0) {
        std::fprintf(stderr, "check failed: %s\n", state.statusText.c_str());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const size_t records = mail.size();
    if (phase == "first") melder::SaveHistory(instance.historyPath, mail, state);
    std::printf("RESULT wall_ms=%.3f cpu_ms=%.3f count=%d records=%zu hwm_kb=%ld\n", ms, cpu, count, records,
                PeakRssKb());
    mail.Clear(0);
    melder::NetShutdown();
    return 0;
}
