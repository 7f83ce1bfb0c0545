// The process heap's policy for a game that makes and drops many large blocks (decoded pictures,
// a software GL driver's copies of textures and window-sized targets).
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace petal {

// Blocks from this size on are mappings of their own (see keepLargeBlocksReturnable): taking and
// freeing one faults its pages in afresh every time.
constexpr size_t kLargeBlockBytes = 128 * 1024;

// Makes every large block a mapping of its own, given back to the system as soon as it is freed,
// instead of heap space that a long-lived small block above it can pin. Without this the C
// library raises its threshold after the first large block is freed, and from then on pictures
// dropped by a scene switch stay resident. Idempotent; done by the director on its creation.
void keepLargeBlocksReturnable();
// Hands back to the system the free pages the heap still holds (after a purge of cached data).
void releaseFreeHeap();

// Blocks for pictures and other buffers of a few megabytes. From kHugeBlockBytes on, a block is a
// mapping of its own with huge pages asked for where the system offers them on request: a
// window-sized picture is some 2,000 page faults in small pages, each zeroing a page, and each
// slowed by the lock a busy process's threads contend for; in huge pages it is four. Such blocks
// come zeroed; smaller ones come from the heap as they are. Null when there is no memory.
constexpr size_t kHugeBlockBytes = size_t(2) << 20;
void* allocateBlock(size_t bytes);
void freeBlock(void* p, size_t bytes);
// Whether a block of this size comes zeroed from allocateBlock.
inline bool blockComesZeroed(size_t bytes) { return bytes >= kHugeBlockBytes; }

// A vector element allocator on allocateBlock that leaves elements made without a value
// uninitialised (resize() fills nothing: the caller writes every element, or the block came zeroed).
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = allocateBlock(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) { freeBlock(p, n * sizeof(T)); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const BlockAllocator<U>&) const { return false; }
};
using PixelBytes = std::vector<unsigned char, BlockAllocator<unsigned char>>;

}  // namespace petal
