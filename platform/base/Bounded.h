#pragma once
// Records that grow for as long as the process runs (logs kept for tests and
// the shell) keep only their newest entries, so that a long session runs in
// flat memory.

#include <cstddef>
#include <iterator>

namespace base {

// Once the record holds twice `keep` entries, the older ones go and the
// newest `keep` stay: constant work per entry on average, and never more
// than twice `keep` entries.
template <class Record>
void keepNewest(Record& record, std::size_t keep) {
    if (keep == 0 || record.size() < 2 * keep) return;
    record.erase(record.begin(), std::prev(record.end(), static_cast<std::ptrdiff_t>(keep)));
}

}  // namespace base
