#pragma once
#include <string>

#include "game/level/Building.h"

// A plot of land standing on the map until the player buys it: never
// owned, offered for sale like any building, and once bought it plays its
// "buy" animation, takes the price and leaves the grid, so its cells become
// free land. The catalogue makes one for every kind named "ground_W_H"; the
// object is named "ground".
//
// Threads: main thread only.
class cGroundBuilding : public cBuilding {
public:
    static constexpr const char* kObjectName = "ground";

    explicit cGroundBuilding(cGameObject* owner) : cBuilding(kObjectName, owner) {}
    // The catalogue's ground factory.
    static cBuilding* Create(const std::string& kind, cGameObject* owner);

    void OnCreated() override;
    void Update(float dt) override;
    // Refused while the money does not cover the price, and once bought.
    void Buy() override;
    bool CanOfferForSale() const override { return !m_bought && cBuilding::CanOfferForSale(); }

    bool IsBought() const { return m_bought; }
    // Taken off its level once its "buy" animation ended.
    bool IsCleared() const { return m_cleared; }

private:
    bool m_bought = false;
    bool m_cleared = false;
};
