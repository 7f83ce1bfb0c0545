// Blocks for pictures: every size round the point where blocks become mappings of their own is
// usable to its last byte, the large ones come zeroed, and a vector on them keeps its contents
// through growth and copies.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Memory.h"

using namespace petal;

TEST(MemoryTest, BlocksOfEverySizeAreUsableAndLargeOnesComeZeroed) {
    const size_t sizes[] = {1, 4096, kHugeBlockBytes - 1, kHugeBlockBytes, kHugeBlockBytes + 1,
                            size_t(1080) * 1920 * 4, 5 * kHugeBlockBytes};
    for (size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        // Twice: a large block made after one of the same size was written and freed is still zero.
        for (int round = 0; round < 2; ++round) {
            auto* p = static_cast<unsigned char*>(allocateBlock(bytes));
            ASSERT_NE(p, nullptr);
            if (blockComesZeroed(bytes)) {
                size_t nonZero = 0;
                for (size_t i = 0; i < bytes; ++i) nonZero += p[i] != 0;
                EXPECT_EQ(nonZero, 0u);
            }
            std::memset(p, 0xab, bytes);
            EXPECT_EQ(p[bytes - 1], 0xab);
            freeBlock(p, bytes);
        }
    }
    EXPECT_FALSE(blockComesZeroed(kHugeBlockBytes - 1));
    EXPECT_TRUE(blockComesZeroed(kHugeBlockBytes));
}

TEST(MemoryTest, PixelBytesKeepTheirContentsThroughGrowthAndCopies) {
    PixelBytes v;
    for (size_t i = 0; i < 3 * kHugeBlockBytes; ++i) v.push_back(static_cast<unsigned char>(i * 7));
    PixelBytes copy = v;
    PixelBytes moved = std::move(v);
    ASSERT_EQ(copy.size(), 3 * kHugeBlockBytes);
    ASSERT_EQ(moved.size(), copy.size());
    size_t wrong = 0;
    for (size_t i = 0; i < copy.size(); ++i) wrong += copy[i] != static_cast<unsigned char>(i * 7) || moved[i] != copy[i];
    EXPECT_EQ(wrong, 0u);
    PixelBytes filled(100, 9);
    EXPECT_EQ(filled[99], 9);
}
