/*
 * Tests the history file that SaveHistory writes and LoadHistory reads. A file holds a four-line
 * banner, the record count, newCount and filteredCount. Then each record follows as a "-n-" line
 * and eleven field lines, and the file ends with "---", all lines ending in CR LF. Saving replaces
 * the file only once the new content is complete: a save that fails leaves the old file and no
 * temporary one, keeps an existing file's mode, gives a new file mode 0600 and leaves a symbolic
 * link in place. Load mode 1 only returns the count. Mode 0 appends complete records to the list
 * and stops quietly at a cut-off record or an over-long line.
 */
#include "state/history.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <csignal>

#include "support/temp_dir.h"

namespace melder {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The \xE4 is a single Latin-1 byte. The loader does not check these lines' content, as the files
// built by HandWritten show.
const std::string kBanner =
    "**********************************************\r\n"
    "*** Diese Datei wurde durch Melder erzeugt ***\r\n"
    "***      Bitte NICHT manuell \xE4ndern!!!     ***\r\n"
    "**********************************************\r\n";

class History : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("melder.his");
    AppState state;
};

// Counts are written as signed decimals, so -1 appears as it is.
TEST_F(History, EmptyListIsBannerCountsAndEndMarker) {
    MailList list;
    state.newCount = -1;
    state.filteredCount = 4;
    ASSERT_TRUE(SaveHistory(path, list, state));
    EXPECT_EQ(ReadBytes(path), kBanner + "0\r\n-1\r\n4\r\n---\r\n");
}

// Fields are written in this order: sender, date, sort key, subject, size text, size bytes,
// message ID, UIDL, preview file, isNew, filterMatch. Absent texts are written as empty lines. The
// second, untouched record shows a fresh record saved with isNew 1 and everything else zero or
// empty.
TEST_F(History, RecordLinesComeInTheFileOrder) {
    MailList list;
    MailHeaderRecord* r = list.CreateMailRecord();
    r->sender = "Max";
    r->date = "04.01.2000   17:03";
    r->dateSortKey = -3000;
    r->subject = "Betreff";
    r->sizeText = "68 KB";
    r->sizeBytes = 70000;
    r->messageId = "<m@x>";
    r->uidl = "u1";
    r->previewFile = "/c/MLD1.TMP";
    r->isNew = 0;
    r->filterMatch = 1;
    list.CreateMailRecord();  // every text absent
    state.newCount = 1;
    state.filteredCount = 0;
    ASSERT_TRUE(SaveHistory(path, list, state));
    EXPECT_EQ(ReadBytes(path), kBanner + "2\r\n1\r\n0\r\n"
                                       "-1-\r\nMax\r\n04.01.2000   17:03\r\n-3000\r\nBetreff\r\n68 KB\r\n70000\r\n"
                                       "<m@x>\r\nu1\r\n/c/MLD1.TMP\r\n0\r\n1\r\n"
                                       "-2-\r\n\r\n\r\n0\r\n\r\n\r\n0\r\n\r\n\r\n\r\n1\r\n0\r\n"
                                       "---\r\n");
}

TEST_F(History, RoundTripRestoresRecordsAndCounts) {
    MailList list;
    MailHeaderRecord* r = list.CreateMailRecord();
    r->date = "??.??.????   10:00";  // sender absent
    r->dateSortKey = 600;
    r->subject = "Gr\xFC\xDF" "e";
    r->sizeText = "68 KB";
    r->sizeBytes = 70000;
    r->messageId = "<id@host>";
    r->uidl = "000001";
    r->isNew = 1;
    MailHeaderRecord* s = list.CreateMailRecord();
    s->sender = "Anna";
    s->uidl = "000002";
    s->isNew = 0;
    s->filterMatch = 1;
    s->dateSortKey = INT32_MIN;
    s->sizeBytes = INT32_MAX;
    state.newCount = 1;
    state.filteredCount = 2;
    ASSERT_TRUE(SaveHistory(path, list, state));

    MailList loaded;
    AppState after;
    after.newCount = 99;
    // after.newCount starts at 99 to show that loading overwrites it from the file.
    ASSERT_EQ(LoadHistory(0, path, loaded, after), 2);
    EXPECT_EQ(after.newCount, 1);
    EXPECT_EQ(after.filteredCount, 2);
    ASSERT_EQ(loaded.size(), 2u);
    const MailHeaderRecord* a = loaded.head();
    const MailHeaderRecord* b = a->next;
    // An absent text cannot be told from an empty one in the file. Loaded records also get present
    // set to 1.
    EXPECT_EQ(a->sender, std::optional<std::string>(""));  // absent comes back empty
    EXPECT_EQ(a->date, r->date);
    EXPECT_EQ(a->dateSortKey, 600);
    EXPECT_EQ(a->subject, r->subject);
    EXPECT_EQ(a->sizeText, "68 KB");
    EXPECT_EQ(a->sizeBytes, 70000);
    EXPECT_EQ(a->messageId, "<id@host>");
    EXPECT_EQ(a->uidl, "000001");
    EXPECT_EQ(a->previewFile, "");
    EXPECT_EQ(a->isNew, 1);
    EXPECT_EQ(a->filterMatch, 0);
    EXPECT_EQ(a->present, 1);
    EXPECT_EQ(b->sender, "Anna");
    EXPECT_EQ(b->isNew, 0);
    EXPECT_EQ(b->filterMatch, 1);
    EXPECT_EQ(b->dateSortKey, INT32_MIN);
    EXPECT_EQ(b->sizeBytes, INT32_MAX);
    // Restored keys are found again (the next check matches them).
    const std::string key = "000002";
    // The loaded list finds a record by its UIDL, so loading registers the keys, not just the
    // fields.
    EXPECT_EQ(loaded.FindMailRecord(&key, kKeyUidl), b);
}

// Builds a history file by hand with any line end. The banner is four dummy lines, followed by the
// stated count, newCount 3 and filteredCount 1. Each record i has sender s<i>, sort key 5, UIDL
// u<i>, an empty preview line, isNew "7" and filterMatch "0". stated and records may differ, so
// tests can state more or fewer records than are present.
std::string HandWritten(int stated, int records, const char* eol = "\r\n") {
    std::string f;
    for (int i = 0; i < 4; ++i) f += std::string("banner") + eol;
    f += std::to_string(stated) + eol + "3" + eol + "1" + eol;
    for (int i = 1; i <= records; ++i) {
        const std::string n = std::to_string(i);
        const std::string lines[] = {"-" + n + "-", "s" + n, "d", "5", "t", "1 KB", "1024", "<" + n + ">", "u" + n,
                                     "", "7", "0"};
        for (const std::string& l : lines) f += l + eol;
    }
    return f + "---" + eol;
}

// Mode 1 returns the stated count without reading records, sets newCount to 0, and leaves
// filteredCount and the list untouched.
TEST_F(History, ModeOneOnlyReadsTheCount) {
    WriteBytes(path, HandWritten(250, 250));
    MailList list;
    list.CreateMailRecord();
    state.newCount = 5;
    state.filteredCount = 9;
    EXPECT_EQ(LoadHistory(1, path, list, state), 250);
    EXPECT_EQ(state.newCount, 0);
    EXPECT_EQ(state.filteredCount, 9);
    EXPECT_EQ(list.size(), 1u);
}

// LF alone ends lines as well, and any nonzero flag, here "7", is loaded as 1.
TEST_F(History, LinesEndingInLfAloneAreAcceptedAndFlagsBecomeOneOrZero) {
    WriteBytes(path, HandWritten(2, 2, "\n"));
    MailList list;
    ASSERT_EQ(LoadHistory(0, path, list, state), 2);
    EXPECT_EQ(state.newCount, 3);
    EXPECT_EQ(state.filteredCount, 1);
    EXPECT_EQ(list.head()->sender, "s1");
    EXPECT_EQ(list.head()->isNew, 1);  // "7" in the file
    EXPECT_EQ(list.head()->next->uidl, "u2");
}

TEST_F(History, ReloadAppendsBehindTheRecordsAlreadyThere) {
    WriteBytes(path, HandWritten(2, 2));
    MailList list;
    MailHeaderRecord* first = list.CreateMailRecord();
    EXPECT_EQ(LoadHistory(0, path, list, state), 2);
    EXPECT_EQ(list.head(), first);
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(History, CountsAndNumbersThatDoNotParse) {
    struct Case {
        std::string count;
        int records;
        int loaded;
    } cases[] = {
        {"-4", 2, 0},       // a negative count is 0
        {"abc", 2, 0},      // no digits: 0
        {"  2xyz", 2, 2},   // leading blanks, trailing junk
        {"100000", 2, 2},   // more stated than present: stops at the end
        {"1", 2, 1},        // fewer stated: the rest is not read
    };
    for (const auto& c : cases) {
        std::string f = HandWritten(0, c.records);
        // "0\r\n3\r\n" is the stated count 0 followed by newCount 3; only the "0" is replaced by
        // the count under test.
        f.replace(f.find("0\r\n3\r\n"), 1, c.count);
        WriteBytes(path, f);
        MailList list;
        EXPECT_EQ(LoadHistory(0, path, list, state), c.loaded) << c.count;
        EXPECT_EQ(list.size(), static_cast<size_t>(c.loaded)) << c.count;
    }
    std::string f = HandWritten(1, 1);
    // "\r\n5\r\n" is the sort-key line after the date "d"; + 2 skips its CR LF. A key without
    // digits loads as 0.
    f.replace(f.find("\r\n5\r\n") + 2, 1, "x");  // sort key without digits
    WriteBytes(path, f);
    MailList list;
    ASSERT_EQ(LoadHistory(0, path, list, state), 1);
    EXPECT_EQ(list.head()->dateSortKey, 0);
}

TEST_F(History, AFileCutAnywhereLoadsOnlyTheCompleteRecords) {
    const std::string full = HandWritten(3, 3);
    const size_t secondRecord = full.find("-2-");
    const size_t thirdRecord = full.find("-3-");
    for (size_t cut = 0; cut < full.size(); ++cut) {
        WriteBytes(path, full.substr(0, cut));
        MailList list;
        AppState s;
        const int loaded = LoadHistory(0, path, list, s);
        ASSERT_EQ(static_cast<size_t>(loaded), list.size());
        // A record counts once all its twelve lines are there; the last
        // line may lack its line end.
        int expected = 0;
        // secondRecord - 2 is the CR that ends record 1's last line. Cutting there keeps that
        // line's "0", so record 1 is complete even without its line end. The same holds before
        // "-3-" and before "---", whose own bytes are not needed.
        if (cut >= secondRecord - 2) expected = 1;
        if (cut >= thirdRecord - 2) expected = 2;
        if (cut >= full.find("---") - 2) expected = 3;
        ASSERT_EQ(loaded, expected) << "cut at " << cut;
        // The complete records must be u1, u2 and so on, in file order.
        int n = 1;
        for (const MailHeaderRecord* r = list.head(); r; r = r->next, ++n)
            ASSERT_EQ(r->uidl, "u" + std::to_string(n));
    }
}

TEST_F(History, AnOverLongLineStopsTheReadingCleanly) {
    struct Case {
        const char* field;  // the line of record 2 to replace
        size_t length;
        int loaded;
    } cases[] = {
        {"s2", kHistoryLineMax, 3},         // the longest text that fits
        {"s2", kHistoryLineMax + 1, 1},     // one more: stop before record 2
        {"s2", 100000, 1},
        {"u2", 5000, 1},
    };
    for (const auto& c : cases) {
        std::string f = HandWritten(3, 3);
        // The field's line is found between two CR LFs; + 2 moves past the first one onto the
        // field.
        const size_t at = f.find(std::string("\r\n") + c.field + "\r\n") + 2;
        f.replace(at, std::string(c.field).size(), std::string(c.length, 'x'));
        WriteBytes(path, f);
        MailList list;
        EXPECT_EQ(LoadHistory(0, path, list, state), c.loaded) << c.field << " " << c.length;
        EXPECT_EQ(list.size(), static_cast<size_t>(c.loaded));
    }
    // The preview name has its own, shorter bound.
    for (auto [length, loaded] : {std::pair{kHistoryPreviewMax, 3}, std::pair{kHistoryPreviewMax + 1, 1}}) {
        std::string f = HandWritten(3, 3);
        const size_t at = f.find("u2\r\n") + 4;
        f.insert(at, std::string(length, 'p'));
        WriteBytes(path, f);
        MailList list;
        EXPECT_EQ(LoadHistory(0, path, list, state), loaded) << length;
    }
    // An over-long banner line: nothing is read.
    WriteBytes(path, std::string(5000, '*') + "\r\n" + HandWritten(1, 1));
    MailList list;
    EXPECT_EQ(LoadHistory(0, path, list, state), 0);
}

// A missing file loads nothing and still resets newCount to 0; filteredCount keeps its value.
TEST_F(History, MissingFileChangesNothingButTheNewCount) {
    MailList list;
    state.newCount = 7;
    state.filteredCount = 3;
    EXPECT_EQ(LoadHistory(0, dir.File("nothing.his"), list, state), 0);
    EXPECT_EQ(state.newCount, 0);
    EXPECT_EQ(state.filteredCount, 3);
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(History, TextsThatWouldBreakTheFormatStillLoadBack) {
    // A decoded header may carry line breaks; a hostile one may be huge.
    MailList list;
    MailHeaderRecord* r = list.CreateMailRecord();
    r->subject = "one\r\ntwo\nthree";
    r->sender = "ends in CR\r";
    r->messageId = std::string(3000, 'm');
    r->uidl = "u";
    r->previewFile = "/c/" + std::string(400, 'p');
    list.CreateMailRecord()->uidl = "second";
    ASSERT_TRUE(SaveHistory(path, list, state));
    MailList loaded;
    ASSERT_EQ(LoadHistory(0, path, loaded, state), 2);
    // When saving, each LF becomes a blank and a CR stays, so "one\r\ntwo\nthree" loads as "one\r
    // two three".
    EXPECT_EQ(loaded.head()->subject, "one\r two three");
    EXPECT_EQ(loaded.head()->sender, "ends in CR\r");
    // Texts are cut when saved: to kHistoryLineMax in general and to kHistoryPreviewMax for the
    // preview.
    EXPECT_EQ(loaded.head()->messageId, std::string(kHistoryLineMax, 'm'));
    EXPECT_EQ(loaded.head()->previewFile.size(), kHistoryPreviewMax);
    EXPECT_EQ(loaded.head()->next->uidl, "second");
}

TEST_F(History, LongestTextsAndWidestNumbersAreWrittenInFull) {
    // The file is written through a fixed buffer: records of the largest
    // size, texts cut to the reader's limit (line feeds turned into
    // blanks) and numbers of the widest form must land whole across the
    // buffer's ends, with nothing lost or left over.
    constexpr int kRecords = 100;
    MailList list;
    const std::string text = std::string(600, 'a') + "\n" + std::string(2000, 'b');
    for (int i = 0; i < kRecords; ++i) {
        MailHeaderRecord* r = list.CreateMailRecord();
        r->sender = r->date = r->subject = r->sizeText = r->messageId = r->uidl = text;
        r->previewFile = "\n" + std::string(500, 'p');
        r->dateSortKey = INT32_MIN;
        r->sizeBytes = INT32_MIN;
        r->isNew = 7;
    }
    state.newCount = INT32_MIN;
    state.filteredCount = INT32_MIN;
    ASSERT_TRUE(SaveHistory(path, list, state));
    // Each text keeps 600 a's, a blank in place of the LF, and b's up to kHistoryLineMax bytes in
    // all.
    const std::string line = std::string(600, 'a') + " " + std::string(kHistoryLineMax - 601, 'b') + "\r\n";
    const std::string preview = " " + std::string(kHistoryPreviewMax - 1, 'p') + "\r\n";
    std::string expected = kBanner + std::to_string(kRecords) + "\r\n-2147483648\r\n-2147483648\r\n";
    for (int i = 1; i <= kRecords; ++i)
        expected += "-" + std::to_string(i) + "-\r\n" + line + line + "-2147483648\r\n" + line + line +
                    "-2147483648\r\n" + line + line + preview + "1\r\n0\r\n";
    expected += "---\r\n";
    const std::string written = ReadBytes(path);
    ASSERT_GT(written.size(), 512u * 1024);  // more than the buffer holds, twice
    // EXPECT_TRUE on the comparison keeps gtest from printing both multi-megabyte strings on
    // failure.
    EXPECT_TRUE(written == expected) << "the file differs from the expected " << expected.size() << " bytes";
}

TEST_F(History, ASaveThatFailsHalfWayLeavesTheOldFile) {
    // A file size limit stands in for a disk that fills up while the new
    // file is written.
    WriteBytes(path, "old content");
    MailList list;
    // 5000 subjects of 200 bytes come to about 1 MB, well past the 300 KiB limit set below.
    for (int i = 0; i < 5000; ++i) list.CreateMailRecord()->subject = std::string(200, 's');
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
    // makes the write fail with an error instead, which SaveHistory must report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveHistory(path, list, state);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), "old content");
    EXPECT_EQ(dir.EntryCount(), 1);  // no temporary file left behind
}

TEST_F(History, SaveReplacesTheFileAndLeavesNoTemporaryBehind) {
    WriteBytes(path, "old content");
    ::chmod(path.c_str(), 0640);
    MailList list;
    list.CreateMailRecord()->uidl = "x";
    ASSERT_TRUE(SaveHistory(path, list, state));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1);

    // A file that cannot be created is reported, and a new one is private.
    const std::string blocked = dir.File("no-such-dir/melder.his");
    // The directory does not exist, so the file cannot be created and the save reports false.
    EXPECT_FALSE(SaveHistory(blocked, list, state));
    const std::string newFile = dir.File("fresh.his");
    ASSERT_TRUE(SaveHistory(newFile, list, state));
    ASSERT_EQ(::stat(newFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(History, SavedThroughASymbolicLinkTheLinkStays) {
    const std::string real = dir.File("real.his");
    WriteBytes(real, "old content");
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
    MailList list;
    list.CreateMailRecord()->uidl = "x";
    ASSERT_TRUE(SaveHistory(path, list, state));
    struct stat st {};
    // lstat looks at the link itself, which must still be a link; the new content went to its
    // target.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    MailList loaded;
    EXPECT_EQ(LoadHistory(0, real, loaded, state), 1);
}

TEST_F(History, At65535RecordsTheFileIsFullAndLoadsBack) {
    MailList list;
    // The list holds three records more than kHistoryMaxRecords, with the UIDLs 0 upward.
    for (int i = 0; i < kHistoryMaxRecords + 3; ++i) list.CreateMailRecord()->uidl = std::to_string(i);
    ASSERT_TRUE(SaveHistory(path, list, state));
    MailList loaded;
    EXPECT_EQ(LoadHistory(1, path, loaded, state), kHistoryMaxRecords);
    // The list is still empty here, because mode 1 adds no records.
    EXPECT_EQ(LoadHistory(0, path, loaded, state), kHistoryMaxRecords);
    const std::string last = std::to_string(kHistoryMaxRecords - 1);
    // The first kHistoryMaxRecords records are kept and the rest are dropped: UIDL max - 1 is
    // found and UIDL max is not.
    ASSERT_NE(loaded.FindMailRecord(&last, kKeyUidl), nullptr);
    const std::string beyond = std::to_string(kHistoryMaxRecords);
    EXPECT_EQ(loaded.FindMailRecord(&beyond, kKeyUidl), nullptr);
}

}  // namespace
}  // namespace melder
