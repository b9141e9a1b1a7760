#include "state/history.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "state/file_replace.h"

namespace melder {

namespace {

constexpr const char* kBanner =
    "**********************************************\r\n"
    "*** Diese Datei wurde durch Melder erzeugt ***\r\n"
    "***      Bitte NICHT manuell \xE4ndern!!!     ***\r\n"
    "**********************************************\r\n";

// The C library's decimal conversion, saturating at the 32-bit range.
int32_t ParseNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f' || s[i] == '\r' ||
                            s[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (value <= INT32_MAX) value = value * 10 + (s[i] - '0');
        ++i;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Reads lines with a bound on their length. Lines end with LF; a CR
// before it belongs to the line end; the last line may end with the file.
class LineReader {
public:
    enum Result { kLine, kEnd, kTooLong };

    explicit LineReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ >= 0) buffer_.resize(1 << 16);
    }
    ~LineReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool ok() const { return fd_ >= 0; }

    // The view stays valid until the next call.
    Result Next(std::string_view& line, size_t maxText) {
        for (;;) {
            const char* start = buffer_.data() + begin_;
            const void* lf = std::memchr(start, '\n', end_ - begin_);
            if (lf) {
                const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start);
                begin_ += length + 1;
                return Take(std::string_view(start, length), maxText, line);
            }
            // No line end yet: a line that cannot fit any more is too long.
            if (end_ - begin_ > maxText + 1) return kTooLong;
            if (eof_) {
                if (begin_ == end_) return kEnd;
                const std::string_view rest(start, end_ - begin_);
                begin_ = end_;
                return Take(rest, maxText, line);
            }
            Refill();
        }
    }

private:
    static Result Take(std::string_view text, size_t maxText, std::string_view& line) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.size() > maxText) return kTooLong;
        line = text;
        return kLine;
    }

    void Refill() {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        while (end_ < buffer_.size()) {
            const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                eof_ = true;  // a read error ends the file as well
                return;
            }
            end_ += static_cast<size_t>(n);
            if (std::memchr(buffer_.data() + end_ - static_cast<size_t>(n), '\n', static_cast<size_t>(n))) return;
        }
    }

    int fd_;
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
};

// Formats into a fixed buffer and writes it out whenever the next record
// might not fit. A full history is over 10 MB: building it whole would
// touch as much fresh memory again, which costs more than the writes.
class Output {
public:
    static constexpr size_t kCapacity = 256 * 1024;
    static constexpr size_t kNumberMax = 20;  // a 64-bit long with sign
    static constexpr size_t kNumberLine = kNumberMax + 2;
    // The most one record takes: seven cut texts, five numbers and its
    // "-n-" line.
    static constexpr size_t kRecordMax =
        6 * (kHistoryLineMax + 2) + (kHistoryPreviewMax + 2) + 5 * kNumberLine + kNumberLine + 2;

    Output(int fd, char* buffer) : fd_(fd), begin_(buffer), at_(buffer) {}

    // Makes room for one more record; false once a write failed.
    bool Room() {
        if (static_cast<size_t>(at_ - begin_) + kRecordMax > kCapacity) Flush();
        return ok_;
    }

    bool Finish() {
        Flush();
        return ok_;
    }

    void Raw(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }

    void Digits(long value) { at_ = std::to_chars(at_, at_ + kNumberMax, value).ptr; }

    void Number(long value) {
        Digits(value);
        Raw("\r\n");
    }

    // An absent text is an empty line.
    void Text(const std::string* text, size_t max) {
        if (text) {
            const size_t n = text->size() < max ? text->size() : max;
            const char* from = text->data();
            // Only a line feed ends a line for the reader; a CR inside or
            // at the end of a text comes back as it was. (A plain loop the
            // compiler vectorises: the texts are short.)
            for (size_t i = 0; i < n; ++i) at_[i] = from[i] == '\n' ? ' ' : from[i];
            at_ += n;
        }
        Raw("\r\n");
    }

private:
    void Flush() {
        if (ok_) ok_ = WriteAll(fd_, {begin_, static_cast<size_t>(at_ - begin_)});
        at_ = begin_;
    }

    int fd_;
    char* begin_;
    char* at_;
    bool ok_ = true;
};

const std::string* Field(const std::optional<std::string>& field) { return field ? &*field : nullptr; }

}  // namespace

int LoadHistory(int mode, const std::string& path, MailList& list, AppState& state) {
    state.newCount = 0;
    LineReader reader(path);
    if (!reader.ok()) return 0;
    std::string_view line;
    for (int i = 0; i < 4; ++i)
        if (reader.Next(line, kHistoryLineMax) != LineReader::kLine) return 0;
    if (reader.Next(line, kHistoryLineMax) != LineReader::kLine) return 0;
    int32_t count = ParseNumber(line);
    if (count < 0) count = 0;
    if (count > kHistoryMaxRecords) count = kHistoryMaxRecords;
    if (mode == 1) return count;

    if (reader.Next(line, kHistoryLineMax) != LineReader::kLine) return 0;
    state.newCount = ParseNumber(line);
    if (reader.Next(line, kHistoryLineMax) != LineReader::kLine) return 0;
    state.filteredCount = ParseNumber(line);

    int loaded = 0;
    for (int32_t number = 1; number <= count; ++number) {
        MailHeaderRecord* record = list.CreateMailRecord();
        if (!record) continue;
        bool complete = reader.Next(line, kHistoryLineMax) == LineReader::kLine;  // record number
        auto text = [&](std::optional<std::string>& field) {
            if (!complete) return;
            complete = reader.Next(line, kHistoryLineMax) == LineReader::kLine;
            if (complete) field.emplace(line);
        };
        auto number32 = [&](int32_t& field, size_t max = kHistoryLineMax) {
            if (!complete) return;
            complete = reader.Next(line, max) == LineReader::kLine;
            if (complete) field = ParseNumber(line);
        };
        text(record->sender);
        text(record->date);
        number32(record->dateSortKey);
        text(record->subject);
        text(record->sizeText);
        number32(record->sizeBytes);
        text(record->messageId);
        text(record->uidl);
        if (complete) {
            complete = reader.Next(line, kHistoryPreviewMax) == LineReader::kLine;
            if (complete) record->previewFile.assign(line);
        }
        number32(record->isNew);
        number32(record->filterMatch);
        if (!complete) {
            // A cut file or an over-long line: the record is incomplete and
            // its preview name may be garbage, so it goes without a trace.
            list.RemoveMailRecord(record, 0);
            break;
        }
        record->isNew = record->isNew != 0 ? 1 : 0;
        record->filterMatch = record->filterMatch != 0 ? 1 : 0;
        ++loaded;
    }
    reader.Next(line, kHistoryLineMax);  // end marker, not checked
    return loaded;
}

bool SaveHistory(const std::string& path, const MailList& list, const AppState& state) {
    size_t count = list.size();
    if (count > static_cast<size_t>(kHistoryMaxRecords)) count = kHistoryMaxRecords;
    static_assert(Output::kRecordMax * 2 < Output::kCapacity);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[Output::kCapacity]);
    if (!buffer) return false;
    // The history names the user's mail: a new file is private.
    return ReplaceFileWith(path, 0600, [&](int fd) {
        Output out(fd, buffer.get());
        out.Raw(kBanner);
        out.Number(static_cast<long>(count));
        out.Number(state.newCount.load());
        out.Number(state.filteredCount);
        size_t number = 0;
        for (const MailHeaderRecord* r = list.head(); r && number < count; r = r->next) {
            if (!out.Room()) return false;
            ++number;
            out.Raw("-");
            out.Digits(static_cast<long>(number));
            out.Raw("-\r\n");
            out.Text(Field(r->sender), kHistoryLineMax);
            out.Text(Field(r->date), kHistoryLineMax);
            out.Number(r->dateSortKey);
            out.Text(Field(r->subject), kHistoryLineMax);
            out.Text(Field(r->sizeText), kHistoryLineMax);
            out.Number(r->sizeBytes);
            out.Text(Field(r->messageId), kHistoryLineMax);
            out.Text(Field(r->uidl), kHistoryLineMax);
            out.Text(&r->previewFile, kHistoryPreviewMax);
            out.Number(r->isNew ? 1 : 0);
            out.Number(r->filterMatch ? 1 : 0);
        }
        out.Raw("---\r\n");
        return out.Finish();
    }) == ReplaceResult::kReplaced;
}

}  // namespace melder
