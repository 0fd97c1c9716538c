#include "game/ui/PanelPages.h"

#include "engine/scene/SceneManager.h"
#include "game/ui/GamePanel.h"

cGameObject* cConstructionPage::Create(const std::string& name, cGameObject* parent) {
    return new cConstructionPage(name, parent);
}

cGameObject* cBuildingPage::Create(const std::string& name, cGameObject* parent) {
    return new cBuildingPage(name, parent);
}

void cBuildingPage::Refresh() {
    m_hasItems = false;
    const cGamePanel* panel = cGamePanel::GetInstance();
    for (cGameObject* child : GetChildren()) {
        if (child->Properties().GetString("ignore") == "true")
            continue;
        if (IsEnabled())
            if (cGameObject* push = child->FindChild("push"))
                push->SetVisible(false);
        child->LoadMaterials();
        const int state = panel ? panel->GetBuildButtonState(child->GetName()) : cGamePanel::kButtonUnavailable;
        if (state != cGamePanel::kButtonUnavailable)
            m_hasItems = true;
        child->SetVisible(state != cGamePanel::kButtonUnavailable);
        if (state != cGamePanel::kButtonUnavailable)
            child->SetEnabled(state == cGamePanel::kButtonReady);
        if (cGameObject* lock = child->FindChild("lock"))
            lock->SetVisible(state == cGamePanel::kButtonUnavailable);
    }
}

void RegisterPanelPageTypes() {
    RegisterObjectType("building_page", &cBuildingPage::Create);
    RegisterObjectType("construction_page", &cConstructionPage::Create);
}
