#pragma once
#include <memory>
#include <string>

#include "game/level/GameSide.h"

// The popups the level's buildings make for themselves. The hotel and
// income bubbles live under their building and read it through its
// iBubbleFacts; a building that tells none gets no bubble.
class cActionPopupFactory : public iPopupFactory {
public:
    std::unique_ptr<iActionPopup> InitRepair(const std::string& formName, cGameObject* parent) override;
    std::unique_ptr<iInfoBubble> CreateHotelBubble(cBuilding* building) override;
    std::unique_ptr<iInfoBubble> CreateIncomeBubble(cBuilding* building) override;
    // The buy popup beside a sale sign, under the building.
    std::unique_ptr<iActionPopup> CreateSellHint(cBuilding* building) override;
};
