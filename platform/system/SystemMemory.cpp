#include "platform/system/SystemMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

// Has the kernel fault in the block's whole pages for writing in one call
// (Linux 5.14 on): a page costs it about a microsecond, where a fault taken
// from the program costs 10 to 15 in a virtual machine. False where the
// call is not known.
bool PopulateForWriting(void* block, size_t size) {
#if defined(MADV_POPULATE_WRITE)
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    return end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)block;
    (void)size;
    return false;
#endif
}

} // namespace

cHeapHeadStart::cHeapHeadStart(size_t bytes) {
    static_assert(kBlock < kHeapMapThreshold, "head-start blocks must come from the heap, not their own mappings");
    for (size_t taken = 0; taken < bytes; taken += kBlock)
        if (void* block = std::malloc(kBlock))
            m_blocks.push_back(block);
    bool populated = !m_blocks.empty();
    for (void* block : m_blocks)
        populated = populated && PopulateForWriting(block, kBlock);
    if (m_blocks.empty() || populated)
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
