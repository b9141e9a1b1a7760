#pragma once
// The history file: the mail list and the counts of the last check, carried
// from one run to the next. Text lines in Windows-1252, CR LF on disk (LF
// alone accepted): four banner lines, the record count, the new count, the
// filtered count, twelve lines per record, "---".
#include <string>

#include "state/app_state.h"
#include "state/mail_list.h"

namespace melder {

// Record numbers are 16-bit in the file format.
inline constexpr int kHistoryMaxRecords = 65535;
// Longest text of a line the reader takes (1024 bytes with CR LF), and of
// the preview file name line (260).
inline constexpr size_t kHistoryLineMax = 1022;
inline constexpr size_t kHistoryPreviewMax = 258;

// Sets the new count to 0 first. Mode 1: returns the record count stated
// in the file and changes nothing else. Other modes: sets the new and the
// filtered count from the file, appends its records to the list and
// returns the number of records appended. A missing or unreadable file
// gives 0. A file that ends early or holds an over-long line stops the
// reading cleanly; the records read completely before stay in the list.
int LoadHistory(int mode, const std::string& path, MailList& list, AppState& state);

// Writes the whole list (at most 65535 records) with the counts, replacing
// the file atomically. Texts are written on one line each: line breaks in
// them (line feeds) become blanks and they are cut to what the reader takes, so that
// the file always loads again. Returns false when the file could not be
// written (the old one then stays as it was).
bool SaveHistory(const std::string& path, const MailList& list, const AppState& state);

}  // namespace melder
