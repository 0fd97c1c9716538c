#include "game/ui/PopupFactory.h"

#include "engine/core/Log.h"
#include "game/level/Building.h"
#include "game/ui/ActionPopup.h"
#include "game/ui/InfoBubbles.h"

namespace {

// Called from the building's constructor: its own class is built by then,
// so the cast reaches the facts it tells.
const iBubbleFacts* FactsOf(cBuilding* building) {
    const auto* facts = dynamic_cast<const iBubbleFacts*>(building);
    if (!facts)
        LOG_ERR("Building \"%s\" tells no bubble facts: it gets no bubble", building->GetName().c_str());
    return facts;
}

} // namespace

std::unique_ptr<iActionPopup> cActionPopupFactory::InitRepair(const std::string& formName, cGameObject* parent) {
    return std::make_unique<cOwnedActionPopup>(cBuildingActionPopup::InitRepair(formName, parent));
}

std::unique_ptr<iInfoBubble> cActionPopupFactory::CreateHotelBubble(cBuilding* building) {
    const iBubbleFacts* facts = building ? FactsOf(building) : nullptr;
    return facts ? MakeHotelInfoBubble(building, facts) : nullptr;
}

std::unique_ptr<iInfoBubble> cActionPopupFactory::CreateIncomeBubble(cBuilding* building) {
    const iBubbleFacts* facts = building ? FactsOf(building) : nullptr;
    return facts ? MakeIncomeInfoBubble(building, facts) : nullptr;
}

std::unique_ptr<iActionPopup> cActionPopupFactory::CreateSellHint(cBuilding* building) {
    if (!building)
        return nullptr;
    return std::make_unique<cOwnedActionPopup>(cBuildingActionPopup::InitBuy("buy", building));
}
