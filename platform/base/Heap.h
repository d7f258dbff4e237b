#pragma once
// The process's heap policy.

namespace base::heap {

// Keeps freed memory in the process for reuse (up to 16 MB at the top of each
// heap) instead of handing it back to the system at every large free. A list
// page allocates and frees about a megabyte of small objects; handing that
// back after each page and faulting it in again for the next costs more than
// reading the page. Called once at start by the client program.
void keepFreedMemory();

}  // namespace base::heap
