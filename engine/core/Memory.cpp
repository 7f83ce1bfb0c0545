#include "core/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace petal {

void keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    // Setting the threshold at all turns off its growth; 128 KiB is the library's own start value,
    // so small blocks are served exactly as before.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void releaseFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace petal
