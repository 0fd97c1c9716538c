#pragma once
#include <algorithm>
#include <vector>

class cGameLevel;

// A process-wide list of the live buildings of one class, in construction
// order (a purchase may move one to the end). Constructors add, destructors
// remove. While the game changes levels two levels live at once, so readers
// ask for the buildings of one level only.
//
// Threads: main thread only.
template <class T>
class cBuildingRegistry {
public:
    void Add(T* building) {
        if (std::find(m_items.begin(), m_items.end(), building) == m_items.end())
            m_items.push_back(building);
    }
    void Remove(T* building) { m_items.erase(std::remove(m_items.begin(), m_items.end(), building), m_items.end()); }
    void MoveToEnd(T* building) {
        Remove(building);
        m_items.push_back(building);
    }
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
        for (T* item : m_items)
            if (item->GetLevel() == level && !item->IsMarkedForDeletion() && !visit(item))
                return false;
        return true;
    }

private:
    std::vector<T*> m_items;
};
