// The history loader; and what it loaded must survive a save and a load.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "state/history.h"

namespace {

// Compares every stored field of a record; the next link is left out.
bool SameRecord(const melder::MailHeaderRecord& a, const melder::MailHeaderRecord& b) {
    return a.sender == b.sender && a.date == b.date && a.subject == b.subject && a.sizeText == b.sizeText &&
           a.messageId == b.messageId && a.uidl == b.uidl && a.sizeBytes == b.sizeBytes &&
           a.dateSortKey == b.dateSortKey && a.isNew == b.isNew && a.filterMatch == b.filterMatch &&
           a.previewFile == b.previewFile;
}

}  // namespace

// Loading with 1 only counts and leaves the list empty. Loading with 0 keeps at most the counted
// records. Saving what loaded and loading it again must give the same count, counters and records
// in the same order. The scratch files are overwritten on every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace melder;
    const std::string path = fuzz::ScratchDir() + "/in.his";
    const std::string again = fuzz::ScratchDir() + "/out.his";
    fuzz::WriteWhole(path, data, size);

    AppState state;
    MailList list;
    // A history file names preview files; nothing may be deleted here.
    list.SetPreviewDirectory(fuzz::ScratchDir() + "/none");
    const int stated = LoadHistory(1, path, list, state);
    FUZZ_CHECK(stated >= 0 && stated <= kHistoryMaxRecords && list.size() == 0);
    const int loaded = LoadHistory(0, path, list, state);
    FUZZ_CHECK(loaded >= 0 && loaded <= stated && list.size() == static_cast<size_t>(loaded));

    FUZZ_CHECK(SaveHistory(again, list, state));
    AppState state2;
    MailList list2;
    FUZZ_CHECK(LoadHistory(0, again, list2, state2) == loaded);
    FUZZ_CHECK(state2.newCount == state.newCount && state2.filteredCount == state.filteredCount);
    // Walks both lists in step, so b must exist wherever a does.
    for (const MailHeaderRecord *a = list.head(), *b = list2.head(); a; a = a->next, b = b->next)
        FUZZ_CHECK(b && SameRecord(*a, *b));
    // Frees both lists' records before the next input.
    list.Clear(0);
    list2.Clear(0);
    return 0;
}
