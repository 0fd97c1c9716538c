#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/system/SystemMemory.h"

TEST(SystemMemory, ArenaBlocksAreAlignedToTheirSizeAndUsableThroughout) {
    for (size_t size : {size_t(1) << 16, size_t(2) << 20}) {
        auto* block = static_cast<unsigned char*>(AllocateArenaBlock(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % size, 0u) << size;
        std::memset(block, 0xA5, size);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[size - 1], 0xA5);
        FreeArenaBlock(block);
    }
}
