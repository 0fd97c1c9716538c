/*
 * Hands out integer ids for names through a hash table with linear probing. GetId and FindId probe
 * the current table without m_lock; on a miss GetId takes the lock, probes again and lets Insert
 * add the name. Insert has Grow double the table before it is more than half full, copies the text
 * into m_names and then publishes the slot. m_usedIds records the ids taken, because SetId may
 * claim one ahead of the running count.
 */
#include "engine/core/NameRegistry.h"

#include <cstring>

#include "engine/core/Log.h"

namespace {

// The index in this list is the name's id, so the order must match eFixedId: "sort" is 0 and
// "on_input" is 12.
const char* const kFixedNames[cNameRegistry::kFixedCount] = {
    "sort",   "visible", "opaque",    "light_rec",   "collision", "3d",       "shader",
    "filter", "model",   "intensive", "alpha_blend", "on_delete", "on_input",
};

// Guards only the first creation; look-ups after it never touch this.
std::mutex g_createLock;

// Must be a power of two: the mask is size - 1 and picks a slot by the low bits of the hash.
// Doubling in Grow keeps it so.
constexpr size_t kInitialSlots = 64;

// Unaligned word loads; the hash and the compare read names by whole words.
inline uint64_t Load64(const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
}

inline uint32_t Load32(const char* at) {
    uint32_t w;
    std::memcpy(&w, at, 4);
    return w;
}

} // namespace

cNameRegistry* cNameRegistry::Instance() {
    if (cNameRegistry* existing = InstanceIfCreated())
        return existing;
    return Create();
}

cNameRegistry* cNameRegistry::Create() {
    // A lock outside the registry, since m_lock does not exist until the registry does.
    std::lock_guard<std::mutex> guard(g_createLock);
    return Singletone<cNameRegistry>::Instance();
}

cNameRegistry::cNameRegistry() {
    // Insert reads m_table, so a table has to be in place before the first name goes in.
    m_tables.push_back(std::make_unique<sTable>(kInitialSlots));
    m_table.store(m_tables.back().get(), std::memory_order_release);
    std::lock_guard<std::mutex> guard(m_lock);
    // Inserted directly with chosen ids; GetId on an empty registry would start at 1.
    for (int id = 0; id < kFixedCount; ++id) {
        const std::string_view name(kFixedNames[id]);
        Insert(name, Hash(name), id);
    }
}

const char* cNameRegistry::FixedName(int id) {
    return id >= 0 && id < kFixedCount ? kFixedNames[id] : nullptr;
}

uint64_t cNameRegistry::Hash(std::string_view name) {
    // Multiply-xor over 8-byte words; the last bytes are read as whole
    // (possibly overlapping) words, never assembled byte by byte. Names are
    // short, so this beats a general-purpose string hash.
    const char* p = name.data();
    const size_t length = name.size();
    // The length goes into the seed because short tails can coincide: "a", "aa" and "aaa" all give
    // the same three tail bytes.
    uint64_t h = 0x9e3779b97f4a7c15ull ^ (length * 0xff51afd7ed558ccdull);
    uint64_t tail;
    if (length >= 8) {
        // The loop stops short of the last 8 bytes, which the tail covers. For length 20 it reads
        // at 0 and 8, and the tail reads 12 to 19.
        const char* last = p + length - 8;
        for (; p < last; p += 8) {
            h = (h ^ Load64(p)) * 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
        }
        tail = Load64(last);
    } else if (length >= 4) {
        // Length 6 reads bytes 0 to 3 and 2 to 5, so none is missed.
        tail = (static_cast<uint64_t>(Load32(p)) << 32) | Load32(p + length - 4);
    } else if (length > 0) {
        // First, middle and last byte cover lengths 1 to 3; for length 2 the last byte counts
        // twice.
        tail = (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
               (static_cast<uint64_t>(static_cast<unsigned char>(p[length / 2])) << 8) |
               static_cast<unsigned char>(p[length - 1]);
    } else {
        tail = 0;
    }
    // Multiplying carries bits only upwards; the shifts bring the high bits down to the low ones,
    // which choose the slot.
    h = (h ^ tail) * 0x94d049bb133111ebull;
    h ^= h >> 32;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 29;
    return h;
}

namespace {

// Equality of two texts of the same length by whole words; names are short
// and a call to memcmp costs more than the compare itself.
inline bool SameText(const char* a, const char* b, size_t length) {
    if (length >= 8) {
        // Overlapping last word as in Hash. Both texts must have this length, which Find checks
        // before calling.
        const size_t last = length - 8;
        for (size_t i = 0; i < last; i += 8)
            if (Load64(a + i) != Load64(b + i))
                return false;
        return Load64(a + last) == Load64(b + last);
    }
    if (length >= 4)
        return Load32(a) == Load32(b) && Load32(a + length - 4) == Load32(b + length - 4);
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

const cNameRegistry::sSlot* cNameRegistry::Find(const sTable& table, std::string_view name, uint64_t hash) {
    // Probing ends at the first empty slot. This is sound because entries are never removed, and
    // it terminates because Insert keeps at least half of the slots empty.
    size_t i = static_cast<size_t>(hash) & table.mask;
    for (;;) {
        const sSlot& slot = table.slots[i];
        // Pairs with the release store in Insert: once the pointer is seen, hash, length and id
        // are complete.
        const char* chars = slot.chars.load(std::memory_order_acquire);
        if (!chars)
            return nullptr;
        if (slot.hash == hash && slot.length == name.size() && SameText(chars, name.data(), name.size()))
            return &slot;
        i = (i + 1) & table.mask;
    }
}

void cNameRegistry::Insert(std::string_view name, uint64_t hash, int id) {
    // With 64 slots the 32nd name still fits (32 * 2 = 64); the 33rd makes 66 and doubles the
    // table first.
    if ((m_names.size() + 1) * 2 > m_table.load(std::memory_order_relaxed)->mask + 1)
        Grow();
    // Loaded again, since Grow may have replaced the table.
    const sTable& table = *m_table.load(std::memory_order_relaxed);
    size_t i = static_cast<size_t>(hash) & table.mask;
    while (table.slots[i].chars.load(std::memory_order_relaxed))
        i = (i + 1) & table.mask;
    const std::string& stored = m_names.emplace_back(name);
    sSlot& slot = table.slots[i];
    slot.hash = hash;
    slot.length = static_cast<uint32_t>(stored.size());
    slot.id = id;
    // From here on readers without the lock can match the slot, so its fields must not change
    // afterwards.
    slot.chars.store(stored.c_str(), std::memory_order_release);
    MarkIdUsed(id);
}

void cNameRegistry::Grow() {
    const sTable& old = *m_table.load(std::memory_order_relaxed);
    auto grown = std::make_unique<sTable>((old.mask + 1) * 2);
    for (size_t k = 0; k <= old.mask; ++k) {
        const sSlot& from = old.slots[k];
        const char* chars = from.chars.load(std::memory_order_relaxed);
        if (!chars)
            continue;
        // The stored hash is reused, but the wider mask can give the entry another place.
        size_t i = static_cast<size_t>(from.hash) & grown->mask;
        while (grown->slots[i].chars.load(std::memory_order_relaxed))
            i = (i + 1) & grown->mask;
        sSlot& to = grown->slots[i];
        to.hash = from.hash;
        to.length = from.length;
        to.id = from.id;
        // Relaxed is enough: no reader can reach this table before the release store of m_table
        // below.
        to.chars.store(chars, std::memory_order_relaxed);
    }
    // Readers may still walk the old table; it stays until the registry goes.
    m_tables.push_back(std::move(grown));
    m_table.store(m_tables.back().get(), std::memory_order_release);
}

bool cNameRegistry::IdInUse(int id) const {
    return id >= 0 && static_cast<size_t>(id) < m_usedIds.size() && m_usedIds[static_cast<size_t>(id)];
}

// id must not be negative; SetId refuses such ids before they get here.
void cNameRegistry::MarkIdUsed(int id) {
    if (static_cast<size_t>(id) >= m_usedIds.size())
        m_usedIds.resize(static_cast<size_t>(id) + 1, false);
    m_usedIds[static_cast<size_t>(id)] = true;
}

// Ends at the latest just past m_usedIds. With only the 13 fixed names held, GetId starts at 14;
// if SetId has taken 14, the new name gets 15.
int cNameRegistry::NextFreeId(int from) const {
    while (IdInUse(from))
        ++from;
    return from;
}

int cNameRegistry::GetId(std::string_view name) {
    const uint64_t hash = Hash(name);
    if (const sSlot* slot = Find(*m_table.load(std::memory_order_acquire), name, hash))
        return slot->id;
    std::lock_guard<std::mutex> guard(m_lock);
    // Another thread may have entered it since the look-up above.
    if (const sSlot* slot = Find(*m_table.load(std::memory_order_relaxed), name, hash))
        return slot->id;
    // The id is the number of names held, the new one counted; an id taken
    // earlier through SetId moves the new name on to the next free one.
    const int id = NextFreeId(static_cast<int>(m_names.size() + 1));
    Insert(name, hash, id);
    return id;
}

bool cNameRegistry::SetId(std::string_view name, int id) {
    const uint64_t hash = Hash(name);
    const char* refusal = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const sSlot* found = Find(*m_table.load(std::memory_order_relaxed), name, hash);
        // Tested before the refusals, so that repeating an assignment succeeds quietly instead of
        // being logged.
        if (found && found->id == id)
            return true;
        if (id < 0)
            refusal = "negative id";
        else if (found)
            refusal = "the name already has an id"; // ids never change once given
        else if (IdInUse(id))
            refusal = "the id belongs to another name";
        else {
            Insert(name, hash, id);
            return true;
        }
    }
    // Logged after the lock is released, so other threads do not wait for the output.
    LOG_WARN("Name registry: \"%.*s\" keeps its id, %i refused (%s)\n", static_cast<int>(name.size()),
             name.data(), id, refusal);
    return false;
}

int cNameRegistry::FindId(std::string_view name) {
    // No second look under the lock: a name being entered by another thread at this moment may
    // still be reported as unassigned.
    const sSlot* slot = Find(*m_table.load(std::memory_order_acquire), name, Hash(name));
    return slot ? slot->id : kUnassigned;
}

std::string cNameRegistry::GetName(int id) {
    std::lock_guard<std::mutex> guard(m_lock);
    const sTable& table = *m_table.load(std::memory_order_relaxed);
    for (size_t i = 0; i <= table.mask; ++i) {
        const sSlot& slot = table.slots[i];
        const char* chars = slot.chars.load(std::memory_order_relaxed);
        // The chars test matters for id -1, which empty slots carry as well.
        if (chars && slot.id == id)
            return std::string(chars, slot.length);
    }
    return std::string();
}

size_t cNameRegistry::Count() {
    // The deque may be growing in another thread, so even its size is read under the lock.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_names.size();
}
