// History file save and load at the format's limit of 65,535 records, and
// the text code a header pass runs per message.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench_messages.h"
#include "pop3/header_scan.h"
#include "pop3/mail_date.h"
#include "pop3/preview_writer.h"
#include "state/history.h"

namespace {

std::string ScratchFile(const char* name) {
    const char* env = std::getenv("MELDER_BENCH_DIR");
    return std::string(env && *env ? env : "/tmp") + "/" + name;
}

void Fill(melder::MailList& list, int count) {
    for (int i = 0; i < count; ++i) {
        melder::MailHeaderRecord* r = list.CreateMailRecord();
        const std::string n = std::to_string(i);
        r->sender = "Sender " + n;
        r->date = "04.01.2000   17:03";
        r->dateSortKey = 946998180 + i;
        r->subject = "Nachricht Nummer " + n + " mit einem Betreff";
        r->sizeText = "3 KB";
        r->sizeBytes = 3200 + i % 1000;
        r->messageId = "<bench" + n + "@example.org>";
        r->uidl = "1578000000.M" + n + "P1234.melder-test";
        r->isNew = i % 2;
    }
}

// One save and one load of a full history file, as a program end and the
// next start do. The file is left behind for run_bench.py's wc -l.
void BM_HistorySaveLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    melder::MailList list;
    Fill(list, count);
    melder::AppState app;
    const std::string path = ScratchFile("melder-bench.his");
    for (auto _ : state) {
        melder::SaveHistory(path, list, app);
        auto loaded = std::make_unique<melder::MailList>();
        benchmark::DoNotOptimize(melder::LoadHistory(0, path, *loaded, app));
        state.PauseTiming();
        // Freeing belongs to the program's end, not to the load: the list
        // itself goes here too, since freeing its index makes the allocator
        // sort out all the blocks the records left behind.
        loaded.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HistorySaveLoad)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_HistoryLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    melder::AppState app;
    const std::string path = ScratchFile("melder-bench-load.his");
    {
        melder::MailList list;
        Fill(list, count);
        melder::SaveHistory(path, list, app);
    }
    for (auto _ : state) {
        auto loaded = std::make_unique<melder::MailList>();
        benchmark::DoNotOptimize(melder::LoadHistory(0, path, *loaded, app));
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_HistoryLoad)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_HeaderScanAndTexts(benchmark::State& state) {
    std::string top = "+OK\r\n";
    for (char c : melder::bench::Message(12)) {
        if (c == '\n') top += '\r';
        top += c;
    }
    for (auto _ : state) {
        const melder::HeaderValues v = melder::ScanHeaderLines(top);
        benchmark::DoNotOptimize(melder::SenderText(*v.from, "?"));
        benchmark::DoNotOptimize(melder::SubjectText(*v.subject, "?"));
        benchmark::DoNotOptimize(melder::ParseMailDate(*v.date));
    }
}
BENCHMARK(BM_HeaderScanAndTexts);

void BM_WritePreview(benchmark::State& state) {
    std::string top = "+OK\r\n";
    for (char c : melder::bench::Message(12)) {
        if (c == '\n') top += '\r';
        top += c;
    }
    for (auto _ : state) {
        std::string out;
        melder::WritePreview(out, top, 1, "?");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WritePreview);

}  // namespace

BENCHMARK_MAIN();
