#include "engine/scene/ObjectPool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/system/SystemMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free and not yet handed out pool memory stays poisoned, so a use after
// delete is reported as it is for the general heap.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#define POOL_LEAK_WITNESSES 1
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kGrain = 16;
// One large page: the size the system can back with a single translation.
constexpr size_t kChunkSize = 2 << 20;
// Larger objects are rare (forms with big members); they come from the heap.
constexpr size_t kLargest = 4096;

#ifdef POOL_LEAK_WITNESSES
// The chunks stay reachable, so the leak checker would never see an object
// that nobody deletes. Every block handed out therefore has a one-byte heap
// witness, allocated on the block's own call stack and held only under a
// disguised pointer: a block not given back by the end of the process is
// reported as that witness's leak, with the stack that made the object.
class cLeakWitnesses {
public:
    void Add(void* block) { m_live[block] = ~reinterpret_cast<uintptr_t>(new char); }
    void Remove(void* block) {
        auto it = m_live.find(block);
        if (it == m_live.end())
            return;
        delete reinterpret_cast<char*>(~it->second);
        m_live.erase(it);
    }

private:
    std::unordered_map<void*, uintptr_t> m_live;
};
#else
class cLeakWitnesses {
public:
    void Add(void*) {}
    void Remove(void*) {}
};
#endif

class cPool {
public:
    void* Allocate(size_t size) {
        const size_t rounded = Round(size);
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<void*>& reuse = m_free[rounded / kGrain];
        if (!reuse.empty()) {
            void* block = reuse.back();
            reuse.pop_back();
            POOL_UNPOISON(block, rounded);
            m_witnesses.Add(block);
            return block;
        }
        if (m_left < rounded) {
            // The tail of the old chunk is too small for this size; it is
            // left unused rather than split into blocks of other sizes.
            m_next = static_cast<char*>(AllocateArenaBlock(kChunkSize));
            if (!m_next)
                throw std::bad_alloc();
            m_left = kChunkSize;
            m_chunks.push_back(m_next);
            // A scene that outgrew one chunk is walked over megabytes: from
            // then on every chunk, the full first one too, is worth large pages.
            if (m_chunks.size() == 2)
                AdviseLargePages(m_chunks.front(), kChunkSize);
            if (m_chunks.size() >= 2)
                AdviseLargePages(m_next, kChunkSize);
            POOL_POISON(m_next, kChunkSize);
        }
        void* block = m_next;
        m_next += rounded;
        m_left -= rounded;
        POOL_UNPOISON(block, rounded);
        m_witnesses.Add(block);
        return block;
    }

    void Free(void* p, size_t size) {
        const size_t rounded = Round(size);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free[rounded / kGrain].push_back(p);
        POOL_POISON(p, rounded);
        m_witnesses.Remove(p);
    }

private:
    static size_t Round(size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

    std::mutex m_mutex;
    // Kept apart from the blocks, so a freed block is poisoned whole.
    std::vector<void*> m_free[kLargest / kGrain + 1];
    char* m_next = nullptr;
    size_t m_left = 0;
    // Kept reachable for the leak checker; chunks live as long as the process.
    std::vector<char*> m_chunks;
    cLeakWitnesses m_witnesses;
};

// Never destroyed: objects owned by other statics may be deleted after
// these functions' statics would be.
cPool& ObjectArena() {
    static cPool* pool = new cPool;
    return *pool;
}

cPool& DetailArena() {
    static cPool* pool = new cPool;
    return *pool;
}

void* AllocateFrom(cPool& pool, size_t size) {
    if (size == 0 || size > kLargest)
        return ::operator new(size);
    return pool.Allocate(size);
}

void FreeTo(cPool& pool, void* block, size_t size) {
    if (!block)
        return;
    if (size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    pool.Free(block, size);
}

} // namespace

void* ObjectPool::Allocate(size_t size) { return AllocateFrom(ObjectArena(), size); }

void ObjectPool::Free(void* block, size_t size) { FreeTo(ObjectArena(), block, size); }

void* ObjectPool::AllocateDetails(size_t size) { return AllocateFrom(DetailArena(), size); }

void ObjectPool::FreeDetails(void* block, size_t size) { FreeTo(DetailArena(), block, size); }
