#include "platform/system/SystemMemory.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <malloc.h>
#include <sys/mman.h>

void* AllocateArenaBlock(size_t size) { return std::aligned_alloc(size, size); }

void AdviseLargePages(void* block, size_t size) {
    // Only advice: where large pages are off the block works as it is.
    if (block)
        madvise(block, size, MADV_HUGEPAGE);
}

void FreeArenaBlock(void* block) { std::free(block); }

void SetUpProcessHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMapThreshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimThreshold));
#endif
}

void ReturnFreeHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

cHeapHeadStart::cHeapHeadStart(size_t bytes) {
    static_assert(kBlock < kHeapMapThreshold, "head-start blocks must come from the heap, not their own mappings");
    for (size_t taken = 0; taken < bytes; taken += kBlock)
        if (void* block = std::malloc(kBlock))
            m_blocks.push_back(block);
    if (m_blocks.empty())
        return;
    try {
        m_toucher = std::thread([this] {
            for (void* block : m_blocks)
                std::memset(block, 0, kBlock);
        });
    } catch (const std::system_error&) {
        // No thread: the blocks go back untouched, as if never taken.
    }
}

cHeapHeadStart::~cHeapHeadStart() { Release(); }

void cHeapHeadStart::Release() {
    if (m_toucher.joinable())
        m_toucher.join();
    for (void* block : m_blocks)
        std::free(block);
    m_blocks.clear();
}
