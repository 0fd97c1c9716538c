#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Singleton.h"

// Process-wide map from a name (property, event, configuration key) to an
// integer id. The base property and event names hold fixed ids from the
// start; every other name gets the next id on its first look-up. Ids never
// change once given and are never stored in files.
//
// Used from the main and the loading thread at once, so every access is
// under the registry's lock. Look-ups are hot (every property access by
// name goes through here), hence the registry's own open-addressing table
// with the hash kept beside each slot.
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
        uint64_t hash = 0;
        int32_t id = kUnassigned;
        int32_t name = -1; // index into m_names; -1 = empty slot
    };

    static uint64_t Hash(std::string_view name);
    // The slot holding the name, or the empty slot where it belongs.
    sSlot& Probe(std::string_view name, uint64_t hash);
    sSlot& Insert(std::string_view name, uint64_t hash);
    void Grow();
    bool IdInUse(int id) const;
    void MarkIdUsed(int id);
    int NextFreeId(int from) const;

    std::mutex m_lock;
    std::vector<sSlot> m_slots; // power-of-two size, at most half full
    std::deque<std::string> m_names;
    std::vector<bool> m_usedIds;
};
