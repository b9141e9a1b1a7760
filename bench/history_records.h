#pragma once
// The mail list the history benchmarks save and load: records with texts
// of the lengths a real mailbox gives.
#include <string>

#include "state/mail_list.h"

namespace melder::bench {

inline void FillHistoryRecords(MailList& list, int count) {
    for (int i = 0; i < count; ++i) {
        MailHeaderRecord* r = list.CreateMailRecord();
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

}  // namespace melder::bench
