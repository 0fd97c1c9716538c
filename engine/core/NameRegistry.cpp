#include "NameRegistry.h"

#include <cstring>

#include "Log.h"

namespace {

const char* const kFixedNames[cNameRegistry::kFixedCount] = {
    "sort",   "visible", "opaque",    "light_rec",   "collision", "3d",       "shader",
    "filter", "model",   "intensive", "alpha_blend", "on_delete", "on_input",
};

// Guards only the first creation; look-ups after it never touch this.
std::mutex g_createLock;

constexpr size_t kInitialSlots = 64;

} // namespace

cNameRegistry* cNameRegistry::Instance() {
    if (cNameRegistry* existing = InstanceIfCreated())
        return existing;
    return Create();
}

cNameRegistry* cNameRegistry::Create() {
    std::lock_guard<std::mutex> guard(g_createLock);
    return Singletone<cNameRegistry>::Instance();
}

cNameRegistry::cNameRegistry() : m_slots(kInitialSlots) {
    for (int id = 0; id < kFixedCount; ++id) {
        const std::string_view name(kFixedNames[id]);
        sSlot& slot = Insert(name, Hash(name));
        slot.id = id;
        MarkIdUsed(id);
    }
}

const char* cNameRegistry::FixedName(int id) {
    return id >= 0 && id < kFixedCount ? kFixedNames[id] : nullptr;
}

uint64_t cNameRegistry::Hash(std::string_view name) {
    // 64-bit FNV-1a over 8-byte words, then a final mix; names are short
    // (a few to a few dozen bytes), so this beats a general-purpose hash.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
    size_t n = name.size();
    uint64_t h = 0xcbf29ce484222325ull ^ n;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    uint64_t tail = 0;
    if (n)
        std::memcpy(&tail, p, n);
    h = (h ^ tail) * 0x100000001b3ull;
    h ^= h >> 32;
    h *= 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
    return h;
}

cNameRegistry::sSlot& cNameRegistry::Probe(std::string_view name, uint64_t hash) {
    const size_t mask = m_slots.size() - 1;
    size_t i = static_cast<size_t>(hash) & mask;
    for (;;) {
        sSlot& slot = m_slots[i];
        if (slot.name < 0)
            return slot;
        if (slot.hash == hash) {
            const std::string& stored = m_names[static_cast<size_t>(slot.name)];
            if (stored.size() == name.size() &&
                (name.empty() || std::memcmp(stored.data(), name.data(), name.size()) == 0))
                return slot;
        }
        i = (i + 1) & mask;
    }
}

cNameRegistry::sSlot& cNameRegistry::Insert(std::string_view name, uint64_t hash) {
    if ((m_names.size() + 1) * 2 > m_slots.size())
        Grow();
    sSlot& slot = Probe(name, hash);
    if (slot.name < 0) {
        slot.hash = hash;
        slot.name = static_cast<int32_t>(m_names.size());
        slot.id = kUnassigned;
        m_names.emplace_back(name);
    }
    return slot;
}

void cNameRegistry::Grow() {
    std::vector<sSlot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const sSlot& slot : old) {
        if (slot.name < 0)
            continue;
        size_t i = static_cast<size_t>(slot.hash) & mask;
        while (m_slots[i].name >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

bool cNameRegistry::IdInUse(int id) const {
    return id >= 0 && static_cast<size_t>(id) < m_usedIds.size() && m_usedIds[static_cast<size_t>(id)];
}

void cNameRegistry::MarkIdUsed(int id) {
    if (static_cast<size_t>(id) >= m_usedIds.size())
        m_usedIds.resize(static_cast<size_t>(id) + 1, false);
    m_usedIds[static_cast<size_t>(id)] = true;
}

int cNameRegistry::NextFreeId(int from) const {
    while (IdInUse(from))
        ++from;
    return from;
}

int cNameRegistry::GetId(std::string_view name) {
    const uint64_t hash = Hash(name);
    std::lock_guard<std::mutex> guard(m_lock);
    sSlot* slot = &Probe(name, hash);
    if (slot->name >= 0 && slot->id != kUnassigned)
        return slot->id;
    if (slot->name < 0)
        slot = &Insert(name, hash);
    // The id is the number of names held, the new one counted; an id taken
    // earlier through SetId moves the new name on to the next free one.
    slot->id = NextFreeId(static_cast<int>(m_names.size()));
    MarkIdUsed(slot->id);
    return slot->id;
}

bool cNameRegistry::SetId(std::string_view name, int id) {
    const uint64_t hash = Hash(name);
    const char* refusal = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sSlot& found = Probe(name, hash);
        if (found.name >= 0 && found.id == id)
            return true;
        if (id < 0)
            refusal = "negative id";
        else if (found.name >= 0 && found.id != kUnassigned)
            refusal = "the name already has an id"; // ids never change once given
        else if (IdInUse(id))
            refusal = "the id belongs to another name";
        else {
            sSlot& slot = found.name >= 0 ? found : Insert(name, hash);
            slot.id = id;
            MarkIdUsed(id);
            return true;
        }
    }
    LOG_WARN("Name registry: \"%.*s\" keeps its id, %i refused (%s)\n", static_cast<int>(name.size()),
             name.data(), id, refusal);
    return false;
}

int cNameRegistry::FindId(std::string_view name) {
    const uint64_t hash = Hash(name);
    std::lock_guard<std::mutex> guard(m_lock);
    const sSlot& slot = Probe(name, hash);
    return slot.name >= 0 ? slot.id : kUnassigned;
}

std::string cNameRegistry::GetName(int id) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const sSlot& slot : m_slots)
        if (slot.name >= 0 && slot.id == id)
            return m_names[static_cast<size_t>(slot.name)];
    return std::string();
}

size_t cNameRegistry::Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_names.size();
}
