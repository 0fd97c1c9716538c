#pragma once
#include <string>

#include "game/level/Building.h"

// A building that draws tourists: while owned and working it adds its kind's
// "people" (default 1) to the level's tourist capacity, once; a sale or a
// demolition takes them out again. It earns nothing, never breaks and has
// no upgrades.
//
// Threads: main thread only.
class cRatingBuilding : public cBuilding {
public:
    // No kind may add more capacity than this.
    static constexpr int kMaxPeople = 10000;

    cRatingBuilding(const std::string& name, cGameObject* owner);
    static cBuilding* Create(const std::string& kind, cGameObject* owner);

    void Update(float dt) override;
    void OnProcessComplete() override;
    void BindPanelActions() override;
    int GetButtonIndex() const override;
    void FillInfo() override;

    int GetPeople() const { return m_people; }
    // Its people are not in the capacity (added at the next owned, working update).
    bool IsCapacityPending() const { return m_capacityPending; }

private:
    int m_people = 1;
    bool m_capacityPending = true;
};
