/*
 * Tests ApplyFilters and ReadFilterText. ApplyFilters reads a sender pattern file and a subject
 * pattern file from disk at each call, one wildcard pattern per line. It matches them against the
 * new records of a MailList, sets each new record's filterMatch and stores the number matched in
 * the state's filteredCount. The fixture writes both files into a temporary directory and builds
 * records through Add. The cases cover case folding of Latin-1 letters, line endings, empty lines,
 * FIFOs and directories in place of files, and the kFilterTextMax read limit.
 */
#include "state/filters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace melder {
namespace {

using test::TempDir;

class Filters : public ::testing::Test {
protected:
    // Returns the number of records that matched. A nonzero caseSensitive compares letters
    // exactly.
    int Apply(int caseSensitive) { return ApplyFilters(list, state, senderPath, subjectPath, caseSensitive); }
    // An absent optional stands for a missing header. isNew defaults to 1 because only new records
    // are examined.
    MailHeaderRecord* Add(std::optional<std::string> sender, std::optional<std::string> subject, int isNew = 1) {
        MailHeaderRecord* r = list.CreateMailRecord();
        r->sender = std::move(sender);
        r->subject = std::move(subject);
        r->isNew = isNew;
        return r;
    }

    // Declared before the two paths, whose initialisers call dir.File, so members initialised in
    // declaration order find it ready. The pattern files exist only once WriteBytes has written
    // them.
    TempDir dir;
    std::string senderPath = dir.File("melder.abs");
    std::string subjectPath = dir.File("melder.thm");
    MailList list;
    AppState state;
};

struct FilterCase {
    const char* senderFilter;
    const char* subjectFilter;
    int caseSensitive;
    const char* sender;
    const char* subject;
    int matched;
};

class FilterMatch : public Filters, public ::testing::WithParamInterface<FilterCase> {};

// The return value, the record's flag and the state count must all agree on one new record.
TEST_P(FilterMatch, MarksTheNewRecord) {
    const FilterCase& c = GetParam();
    test::WriteBytes(senderPath, c.senderFilter);
    test::WriteBytes(subjectPath, c.subjectFilter);
    MailHeaderRecord* r = Add(std::string(c.sender), std::string(c.subject));
    EXPECT_EQ(Apply(c.caseSensitive), c.matched);
    EXPECT_EQ(r->filterMatch, c.matched);
    EXPECT_EQ(state.filteredCount, c.matched);
}

// In case-insensitive mode the Latin-1 umlauts fold to their capitals, and the sharp s matches
// "SS" in both directions. In case-sensitive mode "*Spam*" misses "SPAM".
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterMatch,
    ::testing::Values(
        FilterCase{"*m\xFCller*", "", 0, "Hans M\xDCLLER", "x", 1},
        FilterCase{"*strasse*", "", 0, "Hauptstra\xDF" "e 1", "x", 1},
        FilterCase{"*stra\xDF" "e*", "", 0, "HAUPTSTRASSE", "x", 1},
        FilterCase{"", "*Spam*", 1, "a@b", "SPAM offer", 0},
        FilterCase{"", "*Spam*", 0, "a@b", "SPAM offer", 1},
        FilterCase{"", "*Spam*", 1, "a@b", "Spam offer", 1},
        // the last line needs no line end; CR LF and LF both end lines
        FilterCase{"nobody\r\nfirst*\r\nlast@x.de", "", 1, "last@x.de", "x", 1},
        FilterCase{"nobody\nlast@x.de\n", "", 1, "last@x.de", "x", 1},
        // an empty line never matches and does not end the search
        FilterCase{"nobody\r\n\r\n*@spam.de\r\n", "", 1, "a@spam.de", "x", 1},
        FilterCase{"\r\n\r\n", "\n", 1, "a", "b", 0},
        // blanks belong to the pattern
        FilterCase{"* spam", "", 1, "spam", "x", 0},
        // the subject is tried when the sender does not match
        FilterCase{"nobody", "*Gewinn*", 1, "a@b", "Ihr Gewinn!", 1},
        FilterCase{"nobody", "nothing", 1, "a@b", "Ihr Gewinn!", 0}));

// A record hit by both files is one match, not two.
TEST_F(Filters, SenderAndSubjectBothMatchingCountOnce) {
    test::WriteBytes(senderPath, "*");
    test::WriteBytes(subjectPath, "*");
    Add("a", "b");
    EXPECT_EQ(Apply(1), 1);
}

// Records with isNew 0 keep whatever flag they had and are not counted. A new record's stale flag
// is reset before matching.
TEST_F(Filters, OnlyNewRecordsAreExaminedAndCounted) {
    test::WriteBytes(senderPath, "*spam*");
    MailHeaderRecord* oldMatch = Add("spam", "x", 0);
    oldMatch->filterMatch = 1;
    MailHeaderRecord* oldClean = Add("clean", "x", 0);
    MailHeaderRecord* fresh = Add("more spam", "x");
    MailHeaderRecord* freshClean = Add("friend", "x");
    freshClean->filterMatch = 1;  // from an earlier pass: cleared now
    EXPECT_EQ(Apply(1), 1);
    EXPECT_EQ(oldMatch->filterMatch, 1);
    EXPECT_EQ(oldClean->filterMatch, 0);
    EXPECT_EQ(fresh->filterMatch, 1);
    EXPECT_EQ(freshClean->filterMatch, 0);
}

// Even "*" does not match an absent or empty text. Once the sender file is removed, neither file
// exists, so nothing matches.
TEST_F(Filters, AbsentOrEmptyTextsAndMissingFilesNeverMatch) {
    test::WriteBytes(senderPath, "*");
    Add(std::nullopt, std::nullopt);
    Add(std::string(), std::string());
    EXPECT_EQ(Apply(1), 0);
    ::unlink(senderPath.c_str());
    Add("x", "y");
    EXPECT_EQ(Apply(0), 0);
    EXPECT_EQ(state.filteredCount, 0);
}

// Opening a FIFO for reading would block until a writer appears. The test expects ReadFilterText
// to give empty text for it and to return, and a directory likewise yields no pattern.
TEST_F(Filters, AFifoOrDirectoryInPlaceOfAFileMatchesNothingAndDoesNotHang) {
    ASSERT_EQ(::mkfifo(senderPath.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(subjectPath.c_str(), 0700), 0);
    Add("a@b", "x");
    EXPECT_EQ(Apply(0), 0);
    EXPECT_EQ(ReadFilterText(senderPath), "");
}

// Nothing is cached between calls: the second call sees the rewritten file.
TEST_F(Filters, FilesAreReadAfreshAtEveryCall) {
    MailHeaderRecord* r = Add("a@b", "x");
    test::WriteBytes(senderPath, "nobody");
    EXPECT_EQ(Apply(1), 0);
    test::WriteBytes(senderPath, "a@b");
    EXPECT_EQ(Apply(1), 1);
    EXPECT_EQ(r->filterMatch, 1);
}

TEST_F(Filters, OnlyTheFirst4095BytesOfAFileAreUsed) {
    // Line ends count as one byte each, as a text-mode read gives them.
    std::string text;
    while (text.size() < kFilterTextMax - 10) text += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\r\n";
    // The comma expression writes the file first and then passes its path. room is measured from
    // what the reader returns, where each CR LF counts as one byte, not from text.size().
    const size_t room = kFilterTextMax - ReadFilterText((test::WriteBytes(senderPath, text), senderPath)).size();
    // The 'q' line fills the read text exactly to kFilterTextMax, so "beyond" falls wholly past
    // the limit.
    test::WriteBytes(senderPath, text + std::string(room, 'q') + "beyond");
    EXPECT_EQ(ReadFilterText(senderPath).size(), kFilterTextMax);
    // "beyond" lies past the limit and must not match. The 'q' line is cut exactly at its end, so
    // it still matches as a last line with no line end.
    Add("beyond", "x");
    MailHeaderRecord* cut = Add(std::string(room, 'q'), "x");
    EXPECT_EQ(Apply(1), 1);
    EXPECT_EQ(cut->filterMatch, 1);
}

// The six bytes are a, CR LF, b, NUL and c. CR LF comes back as LF, the text ends at the NUL, and
// a missing file gives empty text.
TEST_F(Filters, ReadFilterTextStopsAtANulByte) {
    test::WriteBytes(senderPath, std::string("a\r\nb\0c", 6));
    EXPECT_EQ(ReadFilterText(senderPath), "a\nb");
    EXPECT_EQ(ReadFilterText(dir.File("missing")), "");
}

}  // namespace
}  // namespace melder
