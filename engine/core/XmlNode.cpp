#include "engine/core/XmlNode.h"

#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/PropertyValue.h"
#include "platform/system/SystemMemory.h"

// Under AddressSanitizer nodes come from the general allocator, so a use of
// a freed node is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define PELLORIN_XML_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLORIN_XML_NODE_POOL 0
#endif
#endif
#ifndef PELLORIN_XML_NODE_POOL
#define PELLORIN_XML_NODE_POOL 1
#endif

namespace {

#if PELLORIN_XML_NODE_POOL
struct sFreeSlot {
    sFreeSlot* next;
};

constexpr size_t kSlotSize = (sizeof(cXmlNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                             alignof(std::max_align_t);
constexpr size_t kBatch = 256;
// Slabs past the heap ones below are large-page blocks: a large document's nodes
// then cost few misses of the address-translation caches.
constexpr size_t kSlabBytes = 2 * 1024 * 1024;
constexpr size_t kSlabBatches = kSlabBytes / (kSlotSize * kBatch);
// The first two slabs are ordinary heap blocks, under the size the heap maps
// on its own: a small one for a program's first few documents (the game's
// settings), then one of nearly that size, taken when a larger document
// comes (the game's resource lists). Programs that read only small
// documents take no mapping at all.
constexpr size_t kHeapSlabBatches[] = {4, (kHeapMapThreshold - (64u << 10)) / (kSlotSize * kBatch)};
static_assert(kHeapSlabBatches[1] > kHeapSlabBatches[0] && kHeapSlabBatches[1] < kSlabBatches);

// Batches of exactly kBatch free slots, shared by all threads, and the slabs
// they were cut from. Batches move whole, so no list is ever walked.
class cNodePool {
public:
    sFreeSlot* TakeBatch() {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_batches.empty()) {
            sFreeSlot* batch = m_batches.back();
            m_batches.pop_back();
            return batch;
        }
        // Batches are cut from the newest slab one at a time, so a program
        // that reads a few small documents touches only the memory it uses.
        if (m_cut == m_newestBatches) {
            const size_t index = m_slabs.size();
            const bool heap = index < std::size(kHeapSlabBatches);
            m_newestBatches = heap ? kHeapSlabBatches[index] : kSlabBatches;
            char* slab = static_cast<char*>(heap ? std::malloc(m_newestBatches * kBatch * kSlotSize)
                                                 : AllocateArenaBlock(kSlabBytes));
            if (!slab)
                throw std::bad_alloc();
            m_slabs.push_back(slab);
            m_cut = 0;
            // Large pages only for documents that outgrew the heap slabs: a
            // large page is resident whole, used or not.
            if (!heap)
                AdviseLargePages(slab, kSlabBytes);
        }
        char* first = m_slabs.back() + m_cut++ * kBatch * kSlotSize;
        for (size_t i = 0; i < kBatch; ++i)
            reinterpret_cast<sFreeSlot*>(first + i * kSlotSize)->next =
                i + 1 < kBatch ? reinterpret_cast<sFreeSlot*>(first + (i + 1) * kSlotSize) : nullptr;
        return reinterpret_cast<sFreeSlot*>(first);
    }

    void GiveBatch(sFreeSlot* batch) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_batches.push_back(batch);
    }

private:
    std::mutex m_lock;
    std::vector<sFreeSlot*> m_batches;
    std::vector<char*> m_slabs;
    // Batches already cut from the newest slab, and how many it holds.
    size_t m_cut = 0;
    size_t m_newestBatches = 0;
};

// Never destroyed: nodes may be freed during the program's exit.
cNodePool& Pool() {
    static cNodePool* pool = new cNodePool;
    return *pool;
}

// Per thread: the list being used and at most one full batch in reserve.
// Plain data without a destructor, so it stays usable at any point of a
// thread's end; what a finished thread still caches is simply not reused.
struct sLocalCache {
    sFreeSlot* current;
    size_t count;
    sFreeSlot* reserve;
};
thread_local sLocalCache t_cache = {nullptr, 0, nullptr};
#endif

} // namespace

void* cXmlNode::operator new(size_t size) {
#if PELLORIN_XML_NODE_POOL
    if (size == sizeof(cXmlNode)) {
        sLocalCache& cache = t_cache;
        if (!cache.current) {
            if (cache.reserve) {
                cache.current = cache.reserve;
                cache.reserve = nullptr;
            } else {
                cache.current = Pool().TakeBatch();
            }
            cache.count = kBatch;
        }
        sFreeSlot* slot = cache.current;
        cache.current = slot->next;
        --cache.count;
        return slot;
    }
#endif
    return ::operator new(size);
}

void cXmlNode::operator delete(void* node, [[maybe_unused]] size_t size) {
    if (!node)
        return;
#if PELLORIN_XML_NODE_POOL
    if (size == sizeof(cXmlNode)) {
        sLocalCache& cache = t_cache;
        if (cache.count == kBatch) {
            // A full list becomes the reserve; an older reserve goes back to
            // the pool so memory freed on one thread serves the others.
            if (cache.reserve)
                Pool().GiveBatch(cache.reserve);
            cache.reserve = cache.current;
            cache.current = nullptr;
            cache.count = 0;
        }
        auto* slot = static_cast<sFreeSlot*>(node);
        slot->next = cache.current;
        cache.current = slot;
        ++cache.count;
        return;
    }
#endif
    ::operator delete(node);
}

static_assert(sizeof(cXmlNode) <= 104, "nodes are many: each byte counts in a large document");

cXmlNode::cXmlNode(std::string_view name, std::string_view value) : m_name(name), m_value(value) {}

cXmlNode::~cXmlNode() {
    if (m_firstChild || m_firstAttribute)
        Clear();
}

void cXmlNode::Clear() {
    // The nodes still to delete form one list through their next links:
    // each node's attributes and children are spliced in front before it
    // goes. Nodes go in the order a parse creates them (an element, its
    // attributes, then its children), so the pool hands the slots out again
    // in address order, which the next parse walks fastest.
    cXmlNode* pending = nullptr;
    auto splice = [&pending](cXmlNode* first) {
        if (first) {
            first->m_prev->m_next = pending;
            pending = first;
        }
    };
    splice(m_firstChild);
    splice(m_firstAttribute);
    m_firstChild = m_firstAttribute = nullptr;
    while (pending) {
        cXmlNode* n = pending;
        pending = n->m_next;
        splice(n->m_firstChild);
        splice(n->m_firstAttribute);
        n->m_firstChild = n->m_firstAttribute = nullptr;
        delete n;
    }
}

cXmlNode* cXmlNode::FindAttribute(const std::string& name) const {
    for (cXmlNode* a = m_firstAttribute; a; a = a->m_next)
        if (a->m_name == name)
            return a;
    return nullptr;
}

cXmlNode* cXmlNode::FindChild(const std::string& path) const {
    const cXmlNode* node = this;
    size_t start = 0;
    for (;;) {
        if (start == path.size())
            return node->m_firstChild;
        const size_t sep = path.find('\\', start);
        const size_t len = (sep == std::string::npos ? path.size() : sep) - start;
        cXmlNode* found = nullptr;
        for (cXmlNode* c = node->m_firstChild; c; c = c->m_next) {
            if (c->m_name.size() == len && path.compare(start, len, c->m_name) == 0) {
                found = c;
                break;
            }
        }
        if (!found || sep == std::string::npos)
            return found;
        node = found;
        start = sep + 1;
    }
}

cXmlNode* cXmlNode::GetOrCreateChild(const std::string& path) {
    cXmlNode* node = this;
    size_t start = 0;
    for (;;) {
        const size_t sep = path.find('\\', start);
        if (sep == std::string::npos)
            return node->AddChild(path.substr(start));
        const size_t len = sep - start;
        cXmlNode* found = nullptr;
        for (cXmlNode* c = node->m_firstChild; c; c = c->m_next) {
            if (c->m_name.size() == len && path.compare(start, len, c->m_name) == 0) {
                found = c;
                break;
            }
        }
        node = found ? found : node->AddChild(path.substr(start, len));
        start = sep + 1;
    }
}

bool cXmlNode::IsAttribute() const {
    if (!m_parent)
        return false;
    for (const cXmlNode* a = m_parent->m_firstAttribute; a; a = a->m_next)
        if (a == this)
            return true;
    return false;
}

void cXmlNode::Adopt(cXmlNode* node, bool attribute) {
    node->m_parent = this;
    node->m_next = nullptr;
    cXmlNode*& first = attribute ? m_firstAttribute : m_firstChild;
    if (first) {
        cXmlNode* last = first->m_prev;
        last->m_next = node;
        node->m_prev = last;
        first->m_prev = node;
    } else {
        first = node;
        node->m_prev = node;
    }
}

cXmlNode* cXmlNode::AddChild(std::string_view name) {
    cXmlNode* node = new cXmlNode(name);
    Adopt(node, false);
    return node;
}

cXmlNode* cXmlNode::AddAttribute(std::string_view name, std::string_view value) {
    cXmlNode* node = new cXmlNode(name, value);
    Adopt(node, true);
    return node;
}

void cXmlNode::Unlink() {
    if (!m_parent)
        return;
    cXmlNode*& first = IsAttribute() ? m_parent->m_firstAttribute : m_parent->m_firstChild;
    if (first == this) {
        first = m_next;
        if (m_next)
            m_next->m_prev = m_prev; // the last one
    } else {
        m_prev->m_next = m_next;
        if (m_next)
            m_next->m_prev = m_prev;
        else
            first->m_prev = m_prev; // this was the last one
    }
    m_parent = m_next = m_prev = nullptr;
}

bool cXmlNode::AppendChild(cXmlNode* node) {
    if (!node)
        return false;
    for (const cXmlNode* a = this; a; a = a->m_parent)
        if (a == node)
            return false;
    node->Unlink();
    Adopt(node, false);
    return true;
}

void cXmlNode::Swap(cXmlNode& other) {
    if (&other == this)
        return;
    std::swap(m_name, other.m_name);
    std::swap(m_value, other.m_value);
    std::swap(m_firstChild, other.m_firstChild);
    std::swap(m_firstAttribute, other.m_firstAttribute);
    for (cXmlNode* n : {this, &other}) {
        for (cXmlNode* c = n->m_firstChild; c; c = c->m_next)
            c->m_parent = n;
        for (cXmlNode* a = n->m_firstAttribute; a; a = a->m_next)
            a->m_parent = n;
    }
}

int cXmlNode::GetAttributeCount() const {
    int n = 0;
    for (cXmlNode* a = m_firstAttribute; a; a = a->m_next)
        ++n;
    return n;
}

int cXmlNode::GetChildCount() const {
    int n = 0;
    for (cXmlNode* c = m_firstChild; c; c = c->m_next)
        ++n;
    return n;
}

// One reading of numbers for the whole engine: values in documents and in
// the settings store convert alike.
int cXmlNode::ParseInt(const std::string& text) { return TextToInt(text); }

float cXmlNode::ParseFloat(const std::string& text) { return TextToFloat(text); }

void GetXmlAttribute(std::string& out, const cXmlNode* node, const std::string& name, const std::string& defaultValue) {
    const cXmlNode* a = node ? node->FindAttribute(name) : nullptr;
    out = a ? a->m_value : defaultValue;
}
