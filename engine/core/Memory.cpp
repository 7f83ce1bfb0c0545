#include "core/Memory.h"

#include <cstdint>
#include <cstring>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace petal {

void keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    // Setting the threshold at all turns off its growth; 128 KiB is the library's own start value,
    // so small blocks are served exactly as before.
    mallopt(M_MMAP_THRESHOLD, int(kLargeBlockBytes));
#endif
}

void releaseFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

#if defined(__linux__)
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocateBlock(size_t bytes) {
    if (!blockComesZeroed(bytes)) return std::malloc(bytes ? bytes : 1);
    // Mapped one huge page larger than needed and cut to a huge-page boundary, so that whole huge
    // pages cover the block.
    size_t size = mappedSize(bytes);
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start) munmap(raw, aligned - start);
    size_t tail = start + size + kHugePage - (aligned + size);
    if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void freeBlock(void* p, size_t bytes) {
    if (!p) return;
    if (!blockComesZeroed(bytes)) {
        std::free(p);
        return;
    }
    munmap(p, mappedSize(bytes));
}
#else
void* allocateBlock(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (p && blockComesZeroed(bytes)) std::memset(p, 0, bytes);
    return p;
}

void freeBlock(void* p, size_t) { std::free(p); }
#endif

}  // namespace petal
