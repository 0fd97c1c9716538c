/*
 * Builds the pages of the game panel and decides what they offer. Refresh walks a page's children
 * and works out m_hasItems afresh, which the panel reads through HasItems. A building page also
 * asks the panel for the state of its buttons and sets their look from it, while clicks bound in
 * OnCreated go to the panel's build mode. RegisterPanelPageTypes ties the type names to the Create
 * functions, so it has to run before a scene that uses them is built.
 */
#include "game/ui/PanelPages.h"

#include "engine/scene/SceneManager.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/ui/DeliveryPages.h"
#include "game/ui/GamePanel.h"

cGameObject* cConstructionPage::Create(const std::string& name, cGameObject* parent) {
    return new cConstructionPage(name, parent);
}

void cConstructionPage::Refresh() {
    static const std::string kInfoSuffix = "_info";
    m_hasItems = false;
    for (cGameObject* child : GetChildren()) {
        const std::string& name = child->GetName();
        // The size test comes first because the subtraction would wrap for a shorter name: "abc"
        // has 3 characters against the suffix's 5, while "hotel_info" is compared from position 5.
        const bool info = name.size() >= kInfoSuffix.size() &&
                          name.compare(name.size() - kInfoSuffix.size(), kInfoSuffix.size(), kInfoSuffix) == 0;
        if (child->IsVisible() && !info && child->Properties().GetString("ignore") != "true")
            m_hasItems = true;
    }
}

cGameObject* cBuildingPage::Create(const std::string& name, cGameObject* parent) {
    return new cBuildingPage(name, parent);
}

void cBuildingPage::OnCreated() {
    cPanelPage::OnCreated();
    const cBuildingManager* catalogue = cBuildingManager::Instance();
    for (cGameObject* child : GetChildren()) {
        // A child whose name the catalogue does not know gets no click, though Refresh still sets
        // its state unless it is marked to be ignored.
        if (catalogue->FindKind(child->GetName()))
            child->BindEvent("on_click", MakeDelegate(this, &cBuildingPage::OnBuildButtonClick));
        if (cGameObject* push = child->FindChild("push"))
            push->SetVisible(false);
    }
}

void cBuildingPage::OnBuildButtonClick(cGameObject* button) {
    cGamePanel* panel = cGamePanel::GetInstance();
    if (!panel)
        return;
    cBuildMode& buildMode = panel->GetBuildMode();
    // This has to return before Start, or the second click would begin placing again.
    if (buildMode.GetPressedButton() == button) {
        buildMode.Stop();
        return;
    }
    cBuilding::DeselectBuilding();
    buildMode.Start(button, eBuildTool::kPlaceBuilding);
    SetEnabled(true);
}

void cBuildingPage::Refresh() {
    m_hasItems = false;
    cGamePanel* panel = cGamePanel::GetInstance();
    auto* hints = panel ? dynamic_cast<cHintManager*>(panel->GetHintLayer()) : nullptr;
    for (cGameObject* child : GetChildren()) {
        if (child->Properties().GetString("ignore") == "true")
            continue;
        if (IsEnabled())
            if (cGameObject* push = child->FindChild("push"))
                push->SetVisible(false);
        child->LoadMaterials();
        // Without a panel each button handled here counts as unavailable: it is hidden and the
        // page ends up without items.
        const int state = panel ? panel->GetBuildButtonState(child->GetName()) : cGamePanel::kButtonUnavailable;
        if (state != cGamePanel::kButtonUnavailable)
            m_hasItems = true;
        child->SetVisible(state != cGamePanel::kButtonUnavailable);
        // An unavailable button keeps its enabled flag as it was; only a shown one switches
        // between ready and greyed.
        if (state != cGamePanel::kButtonUnavailable)
            child->SetEnabled(state == cGamePanel::kButtonReady);
        // A button's popup (its cost and yield) only for kinds the level offers.
        if (hints)
            hints->SetHintEnabled(child, state != cGamePanel::kButtonUnavailable);
        if (cGameObject* lock = child->FindChild("lock"))
            lock->SetVisible(state == cGamePanel::kButtonUnavailable);
    }
}

void RegisterPanelPageTypes() {
    RegisterObjectType("building_page", &cBuildingPage::Create);
    RegisterObjectType("construction_page", &cConstructionPage::Create);
    RegisterObjectType(cMaterialPage::kTypeName, &cMaterialPage::Create);
    RegisterObjectType(cWorkerPage::kTypeName, &cWorkerPage::Create);
}
