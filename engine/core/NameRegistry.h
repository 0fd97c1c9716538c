#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Singleton.h"

// Process-wide map from a name (property, event, configuration key) to an
// integer id. The base property and event names hold fixed ids from the
// start; every other name gets the next id on its first look-up. Ids never
// change once given and are never stored in files.
//
// The main and the loading thread use it at once. Look-ups are hot (every
// property access by name comes here), so a name already entered is found
// without taking the lock: the open-addressing table only ever gains
// entries, each published by an atomic store after it is complete, and a
// table outgrown is kept until the registry goes, since a reader may still
// be walking it. Entering a name, and everything else, takes the lock.
class cNameRegistry : public Singletone<cNameRegistry> {
public:
    enum eFixedId {
        kSort = 0,
        kVisible = 1,
        kOpaque = 2,
        kLightRec = 3,
        kCollision = 4,
        k3d = 5,
        kShader = 6,
        kFilter = 7,
        kModel = 8,
        kIntensive = 9,
        kAlphaBlend = 10,
        kOnDelete = 11,
        kOnInput = 12,
        kFixedCount = 13,
    };
    static constexpr int kUnassigned = -1;

    // Thread-safe first creation: the loading thread and the main thread may
    // both be the first to ask for an id.
    static cNameRegistry* Instance();
    // Creates the registry unless it exists already; answers the instance.
    static cNameRegistry* Create();

    // The name's id; a new name is entered with the next id.
    int GetId(std::string_view name);
    int GetId(const std::string& name) { return GetId(std::string_view(name)); }
    int GetId(const char* name) { return GetId(std::string_view(name ? name : "")); }

    // Gives a new name a chosen id. Setting a name to the id it holds
    // already does nothing; a name that has an id keeps it and an id held by
    // another name (the fixed ones included) is refused, so ids stay unique
    // and never change. Refusals are logged and answer false.
    bool SetId(std::string_view name, int id);

    // The id of a name already entered, or kUnassigned; never inserts.
    int FindId(std::string_view name);
    // The name holding an id, or "" when no name holds it (for diagnostics).
    std::string GetName(int id);
    // How many names are entered, the fixed ones included.
    size_t Count();

    static const char* FixedName(int id);

private:
    friend class Singletone<cNameRegistry>;
    cNameRegistry();

    struct sSlot {
        // The name's text in m_names; null while the slot is empty. Stored
        // last, with release order, so a reader that sees it sees the rest.
        std::atomic<const char*> chars{nullptr};
        uint64_t hash = 0;
        uint32_t length = 0;
        int32_t id = kUnassigned;
    };
    struct sTable {
        explicit sTable(size_t size) : mask(size - 1), slots(new sSlot[size]) {}
        size_t mask;
        std::unique_ptr<sSlot[]> slots;
    };

    static uint64_t Hash(std::string_view name);
    // The slot holding the name, or null; safe without the lock.
    static const sSlot* Find(const sTable& table, std::string_view name, uint64_t hash);
    // Under the lock: enters a name that is not in the table yet.
    void Insert(std::string_view name, uint64_t hash, int id);
    void Grow();
    bool IdInUse(int id) const;
    void MarkIdUsed(int id);
    int NextFreeId(int from) const;

    std::mutex m_lock;
    std::atomic<sTable*> m_table{nullptr};
    std::vector<std::unique_ptr<sTable>> m_tables; // the current one last; older ones retired
    std::deque<std::string> m_names;               // a deque: slots point into its strings
    std::vector<bool> m_usedIds;
};
