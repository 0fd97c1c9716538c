#include "game/level/GameSide.h"
#include "game/shell/AwardWindow.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelMapForm.h"
#include "game/shell/TechnologiesForm.h"
#include "game/ui/GlobalPanel.h"

void cGameApplication::ConnectAwardsAndTechnologies(cGameObject* form) {
    // The level announces its awards through the window once it is in the scene.
    if (auto* window = dynamic_cast<cAwardWindow*>(form))
        cGameSide::Get().awards = window;
    if (auto* technologies = dynamic_cast<cTechnologiesForm*>(form))
        m_technologies = technologies;
    if (m_technologiesConnected || !m_technologies || !m_levelMap || !m_globalPanel)
        return;
    m_technologiesConnected = true;
    m_technologies->SetBuildParent(
        m_levelMap->FindByPath(std::string(cLevelMapForm::kZoomParent) + "/build_parent"));
    m_technologies->CreateUpgradeEffect();
    m_levelMap->BindEvent(cLevelMapForm::kRunEvent, MakeDelegate(m_technologies, &cTechnologiesForm::OnRun));
    m_globalPanel->FindAndBind("line/build", "on_click", MakeDelegate(m_technologies, &cTechnologiesForm::OnOpenClick));
}
