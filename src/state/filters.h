#pragma once
// The mail filters: wildcard patterns for the sender and the subject, one
// per line in two files beside the configuration. A new message whose
// sender or subject text matches a pattern is marked and does not count.
#include <string>

#include "state/app_state.h"
#include "state/mail_list.h"
#include "state/settings.h"

namespace melder {

// Of a longer filter file only this many bytes are used.
inline constexpr size_t kFilterTextMax = 4095;

// Reads a filter file as text (CR before LF dropped, at most 4095 bytes,
// up to a NUL byte); a file that cannot be read gives an empty text.
std::string ReadFilterText(const std::string& path);

// Reads both files afresh, sets the filter-match flag of every new record
// (first matching pattern wins, empty lines never match, the subject is
// tried only when the sender did not match), leaves the number of matched
// new records in the filtered count and returns it. caseSensitive 0
// compares after upper-casing patterns and texts the German way (ß = SS).
int ApplyFilters(MailList& list, AppState& state, const std::string& senderFilterPath,
                 const std::string& subjectFilterPath, int caseSensitive);
// The same with the paths of the instance and FilterCaseSensitive.
int ApplyFilters(MailList& list, AppState& state, const InstanceInfo& instance, const Settings& settings);

}  // namespace melder
