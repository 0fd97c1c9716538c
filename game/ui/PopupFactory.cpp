#include "game/ui/PopupFactory.h"

#include "game/level/Building.h"
#include "game/ui/ActionPopup.h"

std::unique_ptr<iActionPopup> cActionPopupFactory::InitRepair(const std::string& formName, cGameObject* parent) {
    return std::make_unique<cOwnedActionPopup>(cBuildingActionPopup::InitRepair(formName, parent));
}

std::unique_ptr<iInfoBubble> cActionPopupFactory::CreateHotelBubble(cBuilding*) {
    return nullptr;
}

std::unique_ptr<iInfoBubble> cActionPopupFactory::CreateIncomeBubble(cBuilding*) {
    return nullptr;
}

std::unique_ptr<iActionPopup> cActionPopupFactory::CreateSellHint(cBuilding* building) {
    if (!building)
        return nullptr;
    return std::make_unique<cOwnedActionPopup>(cBuildingActionPopup::InitBuy("buy", building));
}
