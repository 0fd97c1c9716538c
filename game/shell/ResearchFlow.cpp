#include "game/shell/ResearchFlow.h"

#include "engine/core/Log.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelMapForm.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/ResearchLab.h"

bool AdvanceResearchTimer(cGameProfile& profile, float step) {
    if (!profile.m_researchRunning)
        return false;
    profile.m_researchElapsed += step;
    // Without the catalogue (not read yet) nothing can be judged.
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    if (!catalogue)
        return false;
    const ResearchRecord* research = catalogue->FindResearch(profile.m_researchName);
    if (!research) {
        LOG_MSG("The running research \"%s\" is not in the catalogue: it is cancelled\n",
                profile.m_researchName.c_str());
        profile.m_researchRunning = false;
        return false;
    }
    if (research->time > profile.m_researchElapsed)
        return false;
    profile.m_researchRunning = false;
    profile.m_blueprints[profile.m_researchName] = true;
    LOG_MSG("%s%s\n", cResearchLabForm::kResearchDoneLine, profile.m_researchName.c_str());
    return true;
}

// The lab goes between the map and its panel under the transition form; the
// map's route purchases are paid in the lab, and a click on a closed location
// points the panel's arrow at the research it lacks.
void cGameApplication::ConnectResearchScreens() {
    if (m_researchConnected || !m_researchLab || !m_levelMap || !m_globalPanel)
        return;
    m_researchConnected = true;
    m_researchLab->SetScreens(m_effect, m_levelMap, m_globalPanel);
    m_levelMap->BindEvent(cLevelMapForm::kBuyRouteEvent, MakeDelegate(m_researchLab, &cResearchLabForm::OnBuyRoute));
    m_levelMap->BindEvent(cLevelMapForm::kDisabledLevelEvent,
                          MakeDelegate(m_globalPanel, &cGlobalPanel::OnDisabledLevelClick));
    cLevelMapForm* map = m_levelMap;
    m_globalPanel->SetLocationTest([map](const std::string& name) { return map->FindLocation(name) != nullptr; });
}
