#include "platform/system/SystemMemory.h"

#include <cstdlib>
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
