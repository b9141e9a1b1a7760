#pragma once
// The program's string table: German texts addressed by id, stored as
// Windows-1252 bytes with printf placeholders. Generated data lives in
// string_table_data.cpp (see gen_string_table.py).
#include <cstddef>

namespace melder::res {

struct StringEntry {
    int id;
    const char* text;
};

// Sorted by id.
extern const StringEntry kStringTable[];
extern const size_t kStringTableSize;

// The text of id, or nullptr when the table has none.
const char* FindString(int id);

// Used whenever an id has no text; formatted with the id.
inline constexpr const char* kMissingStringText = "Die Fehlernummer %d ist nicht im Resourcefile definiert!";

}  // namespace melder::res
