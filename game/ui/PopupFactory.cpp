#include "game/ui/PopupFactory.h"

#include "engine/core/Log.h"
#include "framework/dialogs/DialogForm.h"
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

// The buildings make their popups in play, after the loader's pass that
// gives every form's texts their fonts and localised texts: without this
// pass of their own the popups' texts would draw nothing.
template <class Popup>
std::unique_ptr<Popup> Prepared(std::unique_ptr<Popup> popup) {
    if (cGameObject* window = popup ? popup->GetWindow() : nullptr)
        ReloadDialogResources(window);
    return popup;
}

} // namespace

std::unique_ptr<iActionPopup> cActionPopupFactory::InitRepair(const std::string& formName, cGameObject* parent) {
    auto popup = std::make_unique<cOwnedActionPopup>(cBuildingActionPopup::InitRepair(formName, parent));
    return Prepared<iActionPopup>(std::move(popup));
}

std::unique_ptr<iInfoBubble> cActionPopupFactory::CreateHotelBubble(cBuilding* building) {
    const iBubbleFacts* facts = building ? FactsOf(building) : nullptr;
    return facts ? Prepared(MakeHotelInfoBubble(building, facts)) : nullptr;
}

std::unique_ptr<iInfoBubble> cActionPopupFactory::CreateIncomeBubble(cBuilding* building) {
    const iBubbleFacts* facts = building ? FactsOf(building) : nullptr;
    return facts ? Prepared(MakeIncomeInfoBubble(building, facts)) : nullptr;
}

std::unique_ptr<iActionPopup> cActionPopupFactory::CreateSellHint(cBuilding* building) {
    if (!building)
        return nullptr;
    auto popup = std::make_unique<cOwnedActionPopup>(cBuildingActionPopup::InitBuy("buy", building));
    return Prepared<iActionPopup>(std::move(popup));
}
