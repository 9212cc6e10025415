// See FreedMemory.h.
#include "world/FreedMemory.h"

#if !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

// Adjusts the C library's allocator through two independent calls, both compiled to nothing under
// the address sanitizer.
void returnFreedMemory() {
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

void keepLargeBlocksApart() {
#if !defined(__SANITIZE_ADDRESS__)
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}
