/*
 * Tests MailList, the doubly linked list of MailHeaderRecord nodes that also answers UIDL and
 * Message-ID lookups and may delete preview files. The helper Walk checks the prev links and the
 * size on every test. Lookups are checked against the rule that the first record in list order
 * with the key wins. This must hold after records are created, removed, cleared or given new keys
 * through KeysChanged. The preview guard tests fix which paths RemoveMailRecord and Clear may
 * delete when their second argument is 1.
 */
#include "state/mail_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "support/temp_dir.h"

namespace melder {
namespace {

using test::TempDir;

// Returns the records from head to tail, checking on the way that every node's prev points at the
// node before it (nullptr for the head) and that the count matches size().
std::vector<MailHeaderRecord*> Walk(const MailList& list) {
    std::vector<MailHeaderRecord*> out;
    MailHeaderRecord* prev = nullptr;
    for (MailHeaderRecord* r = list.head(); r; r = r->next) {
        EXPECT_EQ(r->prev, prev);
        prev = r;
        out.push_back(r);
    }
    EXPECT_EQ(out.size(), list.size());
    return out;
}

// New records start with no optional texts, zero sizes and sort key, isNew and present set to 1,
// no filter match and no preview file, and each one is linked after the current tail.
TEST(MailList, NewRecordHasCreationDefaultsAndIsAppended) {
    MailList list;
    MailHeaderRecord* a = list.CreateMailRecord();
    MailHeaderRecord* b = list.CreateMailRecord();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Walk(list), (std::vector<MailHeaderRecord*>{a, b}));
    EXPECT_FALSE(b->sender || b->date || b->subject || b->sizeText || b->messageId || b->uidl);
    EXPECT_EQ(b->sizeBytes, 0);
    EXPECT_EQ(b->dateSortKey, 0);
    EXPECT_EQ(b->isNew, 1);
    EXPECT_EQ(b->present, 1);
    EXPECT_EQ(b->filterMatch, 0);
    EXPECT_TRUE(b->previewFile.empty());
}

TEST(MailList, RemoveKeepsLinksRightAtHeadMiddleAndTail) {
    MailList list;
    std::vector<MailHeaderRecord*> r;
    for (int i = 0; i < 5; ++i) r.push_back(list.CreateMailRecord());
    // A second argument of 0 unlinks the record without touching its preview file, as
    // RemoveMailRecord's preview test further down shows.
    list.RemoveMailRecord(r[0], 0);  // head
    EXPECT_EQ(list.head(), r[1]);
    list.RemoveMailRecord(r[2], 0);  // middle
    // Removing the tail must move the list's tail to r[3]; the create below would otherwise link
    // the new record after a node that is gone.
    list.RemoveMailRecord(r[4], 0);  // tail
    EXPECT_EQ(Walk(list), (std::vector<MailHeaderRecord*>{r[1], r[3]}));
    MailHeaderRecord* e = list.CreateMailRecord();  // appended after the new tail
    EXPECT_EQ(Walk(list), (std::vector<MailHeaderRecord*>{r[1], r[3], e}));
    // Clear(0) frees every record and leaves an empty list with a null head.
    list.Clear(0);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.size(), 0u);
}

// Lookups return the earliest matching record and compare against only one field: kKeyUidl reads
// uidl, and every other kind reads messageId.
TEST(MailList, FindReturnsFirstInListOrderAndKeepsKindsApart) {
    MailList list;
    MailHeaderRecord* a = list.CreateMailRecord();
    a->uidl = "u1";
    a->messageId = "<m1>";
    MailHeaderRecord* b = list.CreateMailRecord();
    b->uidl = "u1";          // same UIDL as a: a comes first
    b->messageId = "u2";     // a Message-ID that looks like another UIDL
    MailHeaderRecord* c = list.CreateMailRecord();
    c->uidl = "U1";          // keys are case-sensitive

    const std::string u1 = "u1", bigU1 = "U1", u2 = "u2", m1 = "<m1>", none = "zz", empty;
    EXPECT_EQ(list.FindMailRecord(&u1, kKeyUidl), a);
    // "U1" and "u1" are different keys, so c is found only by its exact spelling.
    EXPECT_EQ(list.FindMailRecord(&bigU1, kKeyUidl), c);
    // "u2" is only a Message-ID, so a UIDL lookup for it must miss even though b holds that text.
    EXPECT_EQ(list.FindMailRecord(&u2, kKeyUidl), nullptr);
    EXPECT_EQ(list.FindMailRecord(&u2, kKeyMessageId), b);
    EXPECT_EQ(list.FindMailRecord(&u2, 2), b);  // every kind but 1 means Message-ID
    EXPECT_EQ(list.FindMailRecord(&m1, 2), a);
    EXPECT_EQ(list.FindMailRecord(&none, kKeyUidl), nullptr);
    // A null key pointer finds nothing rather than matching a record.
    EXPECT_EQ(list.FindMailRecord(nullptr, kKeyUidl), nullptr);

    list.RemoveMailRecord(a, 0);
    // Once a is removed, the next holder of "u1" in list order (b) must be returned, so no lookup
    // may hand back the removed record.
    EXPECT_EQ(list.FindMailRecord(&u1, kKeyUidl), b);
    EXPECT_EQ(list.FindMailRecord(&m1, 2), nullptr);
}

TEST(MailList, EmptyKeyMatchesNothingEvenWhenRecordsHaveEmptyTexts) {
    // Records restored from a history file carry empty texts for keys the
    // server never gave; an empty key must not find them.
    MailList list;
    MailHeaderRecord* a = list.CreateMailRecord();
    a->uidl = "";
    a->messageId = "";
    const std::string empty;
    // An empty key misses for both kinds, so records whose key fields hold empty strings never
    // match each other through a lookup.
    EXPECT_EQ(list.FindMailRecord(&empty, kKeyUidl), nullptr);
    EXPECT_EQ(list.FindMailRecord(&empty, kKeyMessageId), nullptr);
}

// After a key field is changed, KeysChanged must be called for that record, so that the old key no
// longer finds it and the new one does.
TEST(MailList, KeysChangedAfterALookupAreFoundUnderTheNewKey) {
    MailList list;
    MailHeaderRecord* a = list.CreateMailRecord();
    a->uidl = "old";
    const std::string oldKey = "old", newKey = "new";
    // This first lookup happens before the change, so any state kept by the list for "old" must be
    // dropped by KeysChanged.
    EXPECT_EQ(list.FindMailRecord(&oldKey, kKeyUidl), a);
    a->uidl = "new";
    list.KeysChanged(a);
    EXPECT_EQ(list.FindMailRecord(&oldKey, kKeyUidl), nullptr);
    EXPECT_EQ(list.FindMailRecord(&newKey, kKeyUidl), a);
    // A record created earlier but given the key later still wins by order.
    MailHeaderRecord* b = list.CreateMailRecord();
    b->uidl = "x";
    MailHeaderRecord* c = list.CreateMailRecord();
    c->uidl = "new";
    const std::string x = "x";
    EXPECT_EQ(list.FindMailRecord(&x, kKeyUidl), b);
    // Resetting uidl to no value and calling KeysChanged removes a from "new", which leaves c as
    // the only holder.
    a->uidl.reset();
    list.KeysChanged(a);
    EXPECT_EQ(list.FindMailRecord(&newKey, kKeyUidl), c);
    // b now shares "new" with c; b sits before c in the list, so b must be returned even though c
    // held the key first.
    b->uidl = "new";
    list.KeysChanged(b);
    EXPECT_EQ(list.FindMailRecord(&newKey, kKeyUidl), b);
}

TEST(MailList, LookupsAgreeWithALinearScanOverManyRandomOperations) {
    // Reference model: the first record in list order with the key.
    MailList list;
    // A fixed seed makes every run perform the same 30000 steps, so a failing step number can be
    // replayed.
    std::mt19937 rng(12345);
    std::vector<MailHeaderRecord*> live;
    // Keys are drawn from 6000 values, so among the many live records some share a key and the
    // first-in-order rule is exercised.
    auto key = [&](int range) { return "k" + std::to_string(rng() % range); };
    for (int step = 0; step < 30000; ++step) {
        // op 0 to 4 creates a record (also whenever none is live), 5 to 6 removes one, 7 gives one
        // a new UIDL, and 8 to 9 checks a lookup.
        const unsigned op = rng() % 10;
        if (op < 5 || live.empty()) {
            MailHeaderRecord* r = list.CreateMailRecord();
            // rng() % 4 is nonzero three times in four, so about a quarter of records lack each
            // key field.
            if (rng() % 4) r->uidl = key(6000);
            if (rng() % 4) r->messageId = key(6000);
            live.push_back(r);
        } else if (op < 7) {
            // live mirrors the list order, because creations append at the end in both and erase
            // keeps the order of the rest.
            size_t i = rng() % live.size();
            list.RemoveMailRecord(live[i], 0);
            // The index is cast to the signed type used to offset the iterator.
            live.erase(live.begin() + static_cast<long>(i));
        } else if (op < 8) {
            MailHeaderRecord* r = live[rng() % live.size()];
            // Only the UIDL is re-keyed here; KeysChanged must follow every such change.
            r->uidl = key(6000);
            list.KeysChanged(r);
        } else {
            const std::string k = key(6000);
            const int kind = (rng() % 2) ? kKeyUidl : kKeyMessageId;
            // The expected answer is the first live record, in list order, whose chosen field is
            // set and equal to k, or nullptr if none is.
            MailHeaderRecord* expected = nullptr;
            for (MailHeaderRecord* r : live) {
                const auto& f = kind == kKeyUidl ? r->uidl : r->messageId;
                if (f && *f == k) { expected = r; break; }
            }
            // ASSERT stops at the first disagreement and reports the step, since later steps would
            // only repeat the error.
            ASSERT_EQ(list.FindMailRecord(&k, kind), expected) << "step " << step;
        }
    }
    // After all operations the links, the size and the order must still match the model.
    EXPECT_EQ(Walk(list), live);
}

// All 5000 records share one Message-ID and differ only in their UIDL, which makes the list order
// the only thing that decides which one is found.
TEST(MailList, RecordsSharingOneKeyAreFoundInListOrderAsTheyGo) {
    // A server may give many messages the same Message-ID.
    MailList list;
    std::vector<MailHeaderRecord*> records;
    for (int i = 0; i < 5000; ++i) {
        MailHeaderRecord* r = list.CreateMailRecord();
        r->messageId = "<same@x>";
        r->uidl = std::to_string(i);
        records.push_back(r);
    }
    const std::string key = "<same@x>";
    // Each round checks that the first surviving record (records[i]) is found, then removes it and
    // the next six, so the lookup must follow removals from the front.
    for (size_t i = 0; i < records.size(); i += 7) {
        ASSERT_EQ(list.FindMailRecord(&key, kKeyMessageId), records[i]);
        for (size_t j = i; j < i + 7 && j < records.size(); ++j) list.RemoveMailRecord(records[j], 0);
    }
    // Once all 5000 are removed, the shared key must find nothing and the list must be empty.
    EXPECT_EQ(list.FindMailRecord(&key, kKeyMessageId), nullptr);
    EXPECT_EQ(list.size(), 0u);
}

// One preview directory, one candidate path and whether MayDeletePreview must allow deleting it.
struct GuardCase {
    const char* dir;
    const char* path;
    bool allowed;
};

class PreviewGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(PreviewGuard, DeletesOnlyPrefixedFilesDirectlyInThePreviewDirectory) {
    MailList list;
    list.SetPreviewDirectory(GetParam().dir);
    // The message names both strings, so a failing case can be told apart from the 17 others.
    EXPECT_EQ(list.MayDeletePreview(GetParam().path), GetParam().allowed)
        << GetParam().dir << " / " << GetParam().path;
}

// From these cases, a path is allowed only if, after "." and ".." are resolved, it names a file
// directly in the directory and its name begins with "MLD" (upper case) followed by at least one
// more character. A trailing slash on the directory is accepted, a trailing slash on the file is
// not, "/cd" does not count as inside "/c", and an empty path is refused. With an empty directory,
// only a bare relative name is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewGuard,
    ::testing::Values(GuardCase{"/home/u/.config/melder", "/home/u/.config/melder/MLD1A2B.TMP", true},
                      GuardCase{"/home/u/.config/melder/", "/home/u/.config/melder/MLDx", true},
                      GuardCase{"/c", "/c/./MLDx", true},
                      GuardCase{"/c", "/c/sub/../MLDx", true},
                      GuardCase{"/c", "/c/melder.ini", false},
                      GuardCase{"/c", "/c/mldx", false},
                      GuardCase{"/c", "/c/MLD", false},
                      GuardCase{"/c", "/c/sub/MLDx", false},
                      GuardCase{"/c", "/c/../MLDx", false},
                      GuardCase{"/c", "/cd/MLDx", false},
                      GuardCase{"/c", "/MLDx", false},
                      GuardCase{"/c", "/c/MLDx/", false},
                      GuardCase{"/c", "/c/..", false},
                      GuardCase{"/c", "", false},
                      GuardCase{"/c", "MLDx", false},
                      GuardCase{"", "MLDx", true},
                      GuardCase{"", "/etc/MLDx", false}));

// Deletion needs both the flag 1 and a path that the guard allows; either one alone leaves the
// file in place.
TEST(MailList, RemoveDeletesThePreviewOnlyWhenAskedAndAllowed) {
    TempDir dir;
    // This name passes the guard, while keep.txt lacks the prefix and sub/ is one level too deep.
    const std::string preview = dir.path() + "/MLD0001.TMP";
    const std::string other = dir.path() + "/keep.txt";
    const std::string outside = dir.path() + "/sub/MLD0002.TMP";
    ::mkdir((dir.path() + "/sub").c_str(), 0700);
    // Each file is created with one byte so that access(F_OK) can tell later whether it still
    // exists.
    for (const auto& p : {preview, other, outside}) std::ofstream(p) << "x";
    auto exists = [](const std::string& p) { return ::access(p.c_str(), F_OK) == 0; };

    MailList list;
    list.SetPreviewDirectory(dir.path());
    MailHeaderRecord* kept = list.CreateMailRecord();
    kept->previewFile = preview;
    // Flag 0 keeps even an allowed preview.
    list.RemoveMailRecord(kept, 0);
    EXPECT_TRUE(exists(preview));

    for (const auto& p : {other, outside}) {
        MailHeaderRecord* r = list.CreateMailRecord();
        r->previewFile = p;
        // Flag 1 still leaves files that the guard refuses.
        list.RemoveMailRecord(r, 1);
        EXPECT_TRUE(exists(p)) << p;
    }
    MailHeaderRecord* r = list.CreateMailRecord();
    r->previewFile = preview;
    // The same allowed preview is deleted once removal is asked for with flag 1.
    list.RemoveMailRecord(r, 1);
    EXPECT_FALSE(exists(preview));
}

// Clear(1) deletes allowed previews, while destroying the list only frees the records and leaves
// their files on disk.
TEST(MailList, ClearWithDeleteRemovesPreviewsButTheDestructorKeepsThem) {
    TempDir dir;
    const std::string a = dir.path() + "/MLDa.TMP", b = dir.path() + "/MLDb.TMP";
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    {
        MailList list;
        list.SetPreviewDirectory(dir.path());
        list.CreateMailRecord()->previewFile = b;
        // b must be gone right after Clear(1), before the list is destroyed.
        list.Clear(1);
        EXPECT_EQ(::access(b.c_str(), F_OK), -1);
        list.CreateMailRecord()->previewFile = a;
    }
    // a belonged to a record still in the list when it was destroyed, and it survives.
    EXPECT_EQ(::access(a.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace melder
