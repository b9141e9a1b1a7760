// One history save or one history load in a process of its own, as a
// program end and the next start do them, for bench/run_bench.py:
//
//   melder_history_once save PATH [RECORDS]   (the list is filled untimed)
//   melder_history_once load PATH
//
// Prints "RESULT ms=<time of the save or load> records=<n>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "history_records.h"
#include "state/history.h"

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "load") != 0)) {
        std::fprintf(stderr, "usage: %s save|load PATH [RECORDS]\n", argv[0]);
        return 2;
    }
    const bool save = std::strcmp(argv[1], "save") == 0;
    const std::string path = argv[2];
    melder::MailList list;
    melder::AppState state;
    if (save) melder::bench::FillHistoryRecords(list, argc > 3 ? std::atoi(argv[3]) : melder::kHistoryMaxRecords);
    const auto start = std::chrono::steady_clock::now();
    int records = 0;
    if (save) {
        if (!melder::SaveHistory(path, list, state)) {
            std::fprintf(stderr, "cannot save %s\n", path.c_str());
            return 1;
        }
        records = static_cast<int>(list.size());
    } else {
        records = melder::LoadHistory(0, path, list, state);
    }
    const auto end = std::chrono::steady_clock::now();
    std::printf("RESULT ms=%.3f records=%d\n", std::chrono::duration<double, std::milli>(end - start).count(),
                records);
    // The list is freed at the program's end, outside the timing.
    return 0;
}
