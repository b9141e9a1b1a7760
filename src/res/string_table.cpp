/*
 * Looks up a text by id with a binary search, which only works because kStringTable is sorted by
 * id. An id that falls between entries gives nullptr.
 */
#include "res/string_table.h"

#include <algorithm>

namespace melder::res {

const char* FindString(int id) {
    const StringEntry* end = kStringTable + kStringTableSize;
    const StringEntry* it =
        std::lower_bound(kStringTable, end, id, [](const StringEntry& e, int key) { return e.id < key; });
    return (it != end && it->id == id) ? it->text : nullptr;
}

}  // namespace melder::res
