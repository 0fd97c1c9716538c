/*
 * Wires the technologies form to the level map and the global panel, and switches between the map
 * and that form. Forms are handed in one at a time, so a call keeps what it recognises and the
 * binding waits until all the parts are there. Opening hides the map's buttons, shadows and level
 * line and closes the panel; closing brings them back. A static flag on the panel marks the time
 * in between.
 */
#include "engine/core/Log.h"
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
    // The bindings below run once, on the first call that finds all three forms, in whatever order
    // they came; later calls leave here.
    if (m_technologiesConnected || !m_technologies || !m_levelMap || !m_globalPanel)
        return;
    m_technologiesConnected = true;
    m_technologies->SetBuildParent(
        m_levelMap->FindByPath(std::string(cLevelMapForm::kZoomParent) + "/build_parent"));
    m_technologies->CreateUpgradeEffect();
    m_levelMap->BindEvent(cLevelMapForm::kRunEvent, MakeDelegate(m_technologies, &cTechnologiesForm::OnRun));
    m_globalPanel->FindAndBind("line/build", "on_click", MakeDelegate(this, &cGameApplication::OnOpenTechnologies));
    m_technologies->FindAndBind("close", "on_click", MakeDelegate(this, &cGameApplication::OnCloseTechnologies));
    // The cabinet on the map's panel leads to the same award room as the main menu.
    m_globalPanel->FindAndBind("line/cab", "on_click", MakeDelegate(this, &cGameApplication::OnShowAwards));
}

namespace {

constexpr const char* kLevelLine = "zoom_parent/zoom_parent_scale/map/level_line";

void ShowLevelLine(cLevelMapForm* map, bool shown) {
    // A missing map and a map without the line both end as a null pointer and change nothing.
    if (cGameObject* line = map ? map->FindByPath(kLevelLine) : nullptr)
        line->SetVisible(shown);
}

} // namespace

void cGameApplication::OnOpenTechnologies(cGameObject*) {
    if (!m_technologies || !m_levelMap || !m_globalPanel)
        return;
    // Raised before anything else: the map must not bring its buttons back meanwhile.
    cGlobalPanel::s_technologiesOpen = true;
    for (cGameObject* button : m_levelMap->GetLocationButtons()) {
        button->SetVisible(false);
        if (cGameObject* shadow = m_levelMap->FindShadow(button->GetName()))
            shadow->SetVisible(false);
    }
    ShowLevelLine(m_levelMap, false);
    m_globalPanel->Close();
    if (cGameObject* arrow = m_globalPanel->FindByPath("line/arrow"))
        arrow->SetVisible(false);
    m_technologies->Show();
    LOG_MSG("%s\n", kTechnologiesShownLine);
}

void cGameApplication::OnCloseTechnologies(cGameObject*) {
    if (!m_technologies)
        return;
    // Lowered before the map is asked for its buttons, since the flag is what keeps them away.
    cGlobalPanel::s_technologiesOpen = false;
    // Unlike opening, closing goes on without the map or the panel and skips just their part.
    if (m_levelMap) {
        m_levelMap->ShowLocationButtons();
        ShowLevelLine(m_levelMap, true);
    }
    m_technologies->Close();
    if (m_globalPanel)
        m_globalPanel->Show();
    LOG_MSG("%s\n", kTechnologiesClosedLine);
}
