/*
 * Raises glibc's trim threshold to 16 MB where mallopt supports it.
 */
#include "base/Heap.h"

#include <malloc.h>

namespace base::heap {

void keepFreedMemory() {
#ifdef M_TRIM_THRESHOLD
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

}  // namespace base::heap
