#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>
#include <vector>

class cGameLevel;

// A process-wide list of the live buildings of one class, in construction
// order (a purchase may move one to the end). Constructors add, destructors
// remove. While the game changes levels two levels live at once, so readers
// ask for the buildings of one level only, and each level keeps its own
// list: a reader run every frame then touches only its level's buildings,
// never the other level's.
//
// A building's level is the one it was made in (cBuilding::GetLevel never
// changes).
//
// Threads: main thread only.
template <class T>
class cBuildingRegistry {
public:
    // A level placed from its file adds its buildings one by one: the
    // membership set keeps that linear in the number of buildings.
    void Add(T* building) {
        if (m_members.insert(building).second) {
            ListOf(building->GetLevel()).push_back(building);
            ++m_version;
        }
    }
    void Remove(T* building) {
        if (m_members.erase(building) == 0)
            return;
        const auto level = FindLevel(building->GetLevel());
        std::vector<T*>& items = level->items;
        // Levels tear down newest first, so search from the back.
        auto found = std::find(items.rbegin(), items.rend(), building);
        items.erase(std::next(found).base());
        if (items.empty())
            m_levels.erase(level);
        ++m_version;
    }
    void MoveToEnd(T* building) {
        Remove(building);
        Add(building);
    }
    // Changes with every addition, removal or move: readers that keep
    // something worked out from the list know when to work it out again.
    uint64_t GetVersion() const { return m_version; }
    // The level's buildings, in list order (a copy: callers may delete).
    // One taken off the map waits for its deletion until the next update,
    // and a restart clears the map before it builds it again: such a
    // building is no longer in play, and no tourist may move into it.
    std::vector<T*> ForLevel(const cGameLevel* level) const {
        std::vector<T*> out;
        ForEachInLevel(level, [&out](T* item) {
            out.push_back(item);
            return true;
        });
        return out;
    }
    // The same buildings walked in place, for readers that run every frame
    // and change nothing; visit answers false to stop. True when it ran to
    // the end.
    template <class Visit>
    bool ForEachInLevel(const cGameLevel* level, Visit&& visit) const {
        const auto found = FindLevel(level);
        if (found == m_levels.end())
            return true;
        for (T* item : found->items)
            if (!item->IsMarkedForDeletion() && !visit(item))
                return false;
        return true;
    }

private:
    struct LevelList {
        const cGameLevel* level;
        std::vector<T*> items;
    };
    // Few levels live at once (two while the game changes levels): a walk
    // over them finds the list.
    typename std::vector<LevelList>::iterator FindLevel(const cGameLevel* level) {
        return std::find_if(m_levels.begin(), m_levels.end(), [level](const LevelList& l) { return l.level == level; });
    }
    typename std::vector<LevelList>::const_iterator FindLevel(const cGameLevel* level) const {
        return std::find_if(m_levels.begin(), m_levels.end(), [level](const LevelList& l) { return l.level == level; });
    }
    std::vector<T*>& ListOf(const cGameLevel* level) {
        const auto found = FindLevel(level);
        if (found != m_levels.end())
            return found->items;
        m_levels.push_back({level, {}});
        return m_levels.back().items;
    }

    std::vector<LevelList> m_levels;
    std::unordered_set<const T*> m_members;
    uint64_t m_version = 0;
};
