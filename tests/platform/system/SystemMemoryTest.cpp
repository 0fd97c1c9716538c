#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

// Sanitizers bring their own allocator, which these settings do not reach.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_IS_THE_C_LIBRARYS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HEAP_IS_THE_C_LIBRARYS 0
#endif
#endif
#ifndef HEAP_IS_THE_C_LIBRARYS
#define HEAP_IS_THE_C_LIBRARYS 1
#endif

#if HEAP_IS_THE_C_LIBRARYS && defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>

#include <vector>

namespace {

// Keeps the compiler from dropping an allocation that is never read.
void* Escape(void* p) {
    asm volatile("" : : "g"(p) : "memory");
    return p;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Frames of a driver's working memory: many small blocks, all freed at the
// end of each. Exits 0 when, after the first frame, the frames reuse that
// memory instead of handing it back and faulting in fresh pages each time.
[[noreturn]] void FrameChurnKeepsItsMemory() {
    SetUpProcessHeap();
    constexpr size_t kBlock = 64u << 10;
    constexpr int kBlocks = 96; // 6 MB a frame: 1,536 pages to fault in when the heap gave them back
    long faultsAfterFirst = 0;
    for (int frame = 0; frame < 4; ++frame) {
        std::vector<void*> blocks;
        blocks.reserve(kBlocks);
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(Escape(std::malloc(kBlock)));
            std::memset(blocks.back(), frame + 1, kBlock);
        }
        for (void* b : blocks)
            std::free(b);
        if (frame == 0)
            faultsAfterFirst = MinorFaults();
    }
    const long refaulted = MinorFaults() - faultsAfterFirst;
    std::fprintf(stderr, "pages faulted in again over three frames: %ld\n", refaulted);
    std::_Exit(refaulted < 200 ? 0 : 1);
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4096;
}

// A level's worth of small blocks freed beneath one that stays (so the free
// memory lies in the middle of the heap, where no threshold trims it):
// exits 0 when the resident memory then fell by most of what was freed.
[[noreturn]] void FreedMemoryGoesBack(bool giveBack) {
    SetUpProcessHeap();
    constexpr size_t kBlock = 64u << 10;
    constexpr int kBlocks = 128; // 8 MB
    std::vector<void*> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(Escape(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    void* stays = Escape(std::malloc(kBlock));
    std::memset(stays, 1, kBlock);
    for (void* b : blocks)
        std::free(b);
    const long before = ResidentBytes();
    if (giveBack)
        ReturnFreeHeapPages();
    const long fell = before - ResidentBytes();
    std::fprintf(stderr, "resident memory fell by %ld KB of %zu KB freed\n", fell / 1024, kBlocks * kBlock / 1024);
    std::_Exit(fell > static_cast<long>(kBlocks * kBlock * 3 / 4) ? 0 : 1);
}

} // namespace

// The heap keeps freed memory by itself (the per-frame case above); asked,
// it gives it back.
TEST(SystemMemoryDeathTest, FreedHeapPagesGoBackWhenAsked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FreedMemoryGoesBack(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(FreedMemoryGoesBack(false), ::testing::ExitedWithCode(1), "");
}

TEST(SystemMemoryDeathTest, HeapKeepsPerFrameMemory) {
    // In a child of its own: the settings are process-wide.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FrameChurnKeepsItsMemory(), ::testing::ExitedWithCode(0), "");
}
#endif
