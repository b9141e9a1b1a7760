// History file save and load at the format's limit of 65,535 records, and
// the text code a header pass runs per message.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_messages.h"
#include "history_records.h"
#include "pop3/header_scan.h"
#include "pop3/mail_date.h"
#include "pop3/preview_writer.h"
#include "state/history.h"

namespace {

std::string ScratchFile(const char* name) {
    const char* env = std::getenv("MELDER_BENCH_DIR");
    return std::string(env && *env ? env : "/tmp") + "/" + name;
}

// One save and one load of a full history file, as a program end and the
// next start do, in one process (run_bench.py times them in processes of
// their own with melder_history_once).
void BM_HistorySaveLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    melder::MailList list;
    melder::bench::FillHistoryRecords(list, count);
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

// The least any save and load of the same file must do: its bytes
// written through a fixed buffer into a new file (synced and renamed, as
// a save does) and read back, every line end found. Shows how close the
// history code comes to the file system itself.
void BM_BytesWriteAndRead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string source = ScratchFile("melder-bench-bytes.his");
    std::string bytes;
    {
        melder::MailList list;
        melder::bench::FillHistoryRecords(list, count);
        melder::AppState app;
        melder::SaveHistory(source, list, app);
        std::FILE* f = std::fopen(source.c_str(), "rb");
        char piece[65536];
        for (size_t n; f && (n = std::fread(piece, 1, sizeof piece, f)) > 0;) bytes.append(piece, n);
        if (f) std::fclose(f);
    }
    const std::string path = ScratchFile("melder-bench-bytes.out");
    std::unique_ptr<char[]> buffer(new char[256 * 1024]);
    size_t lines = 0;
    for (auto _ : state) {
        const std::string tmp = path + ".tmp";
        const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min(bytes.size() - at, size_t{256 * 1024});
            std::memcpy(buffer.get(), bytes.data() + at, n);
            if (::write(out, buffer.get(), n) != static_cast<ssize_t>(n)) state.SkipWithError("write failed");
            at += n;
        }
        ::fsync(out);
        ::close(out);
        ::rename(tmp.c_str(), path.c_str());
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        lines = 0;
        for (ssize_t n; (n = ::read(in, buffer.get(), 256 * 1024)) > 0;) {
            const char* at = buffer.get();
            const char* end = at + n;
            while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) {
                ++lines;
                ++at;
            }
        }
        ::close(in);
        benchmark::DoNotOptimize(lines);
    }
    ::unlink(source.c_str());
    ::unlink(path.c_str());
}
BENCHMARK(BM_BytesWriteAndRead)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_HistoryLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    melder::AppState app;
    const std::string path = ScratchFile("melder-bench-load.his");
    {
        melder::MailList list;
        melder::bench::FillHistoryRecords(list, count);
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

// A "top" reply with a generated message, CR LF as on the wire.
std::string TopReply() {
    std::string top = "+OK\r\n";
    for (char c : melder::bench::Message(12)) {
        if (c == '\n') top += '\r';
        top += c;
    }
    return top;
}

void BM_HeaderScanAndTexts(benchmark::State& state) {
    const std::string top = TopReply();
    for (auto _ : state) {
        const melder::HeaderValues v = melder::ScanHeaderLines(top);
        benchmark::DoNotOptimize(melder::SenderText(*v.from, "?"));
        benchmark::DoNotOptimize(melder::SubjectText(*v.subject, "?"));
        benchmark::DoNotOptimize(melder::ParseMailDate(*v.date));
    }
}
BENCHMARK(BM_HeaderScanAndTexts);

void BM_WritePreview(benchmark::State& state) {
    const std::string top = TopReply();
    for (auto _ : state) {
        std::string out;
        melder::WritePreview(out, top, 1, "?");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WritePreview);

}  // namespace

BENCHMARK_MAIN();
