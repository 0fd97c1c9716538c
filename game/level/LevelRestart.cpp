#include <algorithm>

#include "engine/scene/ObjectHandles.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/LevelEvent.h"
#include "game/level/TouristWaitBuilding.h"
#include "game/progress/GameProfile.h"

// Restart: the level's starting state, the research bonuses and the
// opening drop of the player's buildings.

namespace {

bool Researched(const std::string& requirement) {
    iShell* shell = cGameSide::Get().shell;
    return shell && shell->IsResearched(requirement);
}

float FactorFor(const char* research) { return Researched(research) ? 0.75f : 1.0f; }

} // namespace

void cGameLevel::Restart() {
    const cGameSide& side = cGameSide::Get();
    for (cGameObject* tourist : m_touristTemplates)
        tourist->SetVisible(false);
    m_helicopter->SetVisible(false);
    // A rescue cut short here would never end: the hidden helicopter no
    // longer flies, and no tourist falls while one is under way.
    m_rescueState = kRescueIdle;
    m_sinking = false;
    m_incomePopup->SetVisible(false);
    if (side.panel) {
        side.panel->SetFrozen(true);
        PlayOnLevel("start");
        side.panel->SelectFirstPage();
    } else {
        PlayOnLevel("start");
    }
    m_levelElapsed = 0.0f;
    m_ambientSounds.clear();
    cBuilding::DeselectBuilding();
    m_busyBuildings.clear();
    if (cGameProfile* profile = side.profile) {
        profile->m_levelTime = 0.0f;
        profile->m_money = profile->m_workers = profile->m_busyWorkers = profile->m_materials = 0;
        profile->m_tasks.clear();
    }
    m_grid.Init(nullptr, nullptr, nullptr);
    if (side.hud)
        side.hud->Reset();
    if (side.panel)
        side.panel->ResetForLevel();
    CallStartFunction("Initialize");
    if (cTouristWaitBuilding* arrivals = cTouristWaitBuilding::ForLevel(this))
        arrivals->ClearWalkers();
    if (side.panel) {
        if (side.profile)
            side.panel->SetCapacity(side.profile->m_people);
        if (side.hud)
            side.hud->SetBags(side.panel->GetCapacity() - side.panel->GetTourists());
    }
    m_pendingEvents.clear();
    for (const auto& event : m_timedEvents)
        m_pendingEvents.push_back(event.get());
    ApplyResearchBonuses();
    m_fallEnabled = false;
    m_gameStarted = false;
    PrepareOpeningDrop();
    m_initialTourists = true;
}

void cGameLevel::ApplyResearchBonuses() {
    const cGameSide& side = cGameSide::Get();
    m_repairTimeFactor = FactorFor("str_1");
    m_upgradeTimeFactor = FactorFor("str_2");
    m_buildTimeFactor = FactorFor("str_3");
    m_touristLevel = Researched("tour_3") ? 4 : Researched("tour_2") ? 3 : Researched("tour_1") ? 2 : 1;
    if (Researched("dop_1") && side.profile) {
        side.profile->m_money += kResearchMoneyBonus;
        if (side.hud)
            side.hud->SetMoneyText(side.profile->m_money);
        if (side.panel)
            side.panel->MarkPagesForRefresh();
    }
    if (Researched("dop_2") && side.panel)
        side.panel->SetCapacity(std::max(0, side.panel->GetCapacity() + 2));
    if (Researched("dop_3") && side.panel)
        side.panel->SetMedalTimes(side.panel->GetMedalTime(0) + 30.0f, side.panel->GetMedalTime(1) + 30.0f,
                                  side.panel->GetMedalTime(2) + 30.0f);
}

void cGameLevel::PrepareOpeningDrop() {
    std::vector<cBuilding*> falling;
    for (size_t i = 0; i < m_grid.GetBuildingCount(); ++i) {
        auto* building = dynamic_cast<cBuilding*>(m_grid.GetBuilding(i));
        if (!building || !building->IsOwned() || building->GetButtonIndex() == 0)
            continue;
        falling.push_back(building);
        // Posed at the start of the fall until its turn comes.
        building->Motion().Play("fall");
        building->Motion().StopMotion("fall");
        building->Animator().PlayClip("fall");
        building->Animator().PauseClip("fall");
    }
    m_fallTimer = 0.0f;
    std::stable_sort(falling.begin(), falling.end(),
                     [](const cBuilding* a, const cBuilding* b) { return a->GetButtonIndex() < b->GetButtonIndex(); });
    m_fallingBuildings.clear();
    for (cBuilding* building : falling)
        m_fallingBuildings.push_back(ObjectHandles::Get(building));
}

void cGameLevel::OnRestart() {
    cBuildingManager::Instance()->LoadConfig();
    // A fresh state of our own: whoever else holds the script keeps theirs.
    // It is judged afresh too: only what it does now can fail this start.
    m_script.Load(GetName());
    m_startFailed = m_script.HasFailed();
    Restart();
    PlayOnLevel("start");
    // A restart the script failed has no goals to read: the shell takes the
    // player back to the map instead.
    if (!m_startFailed)
        OpenGoals();
    PlayOnLevel("working");
}
