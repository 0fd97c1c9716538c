// The game's own script functions: what every script (levels and quests)
// may read and change of the level being played, the goals window, the
// player's location results and the objects it was given handles of.
#include <algorithm>

#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"
#include "game/level/ScriptArgReaders.h"
#include "game/level/WorkerCar.h"
#include "game/progress/GameProfile.h"

namespace {

// The workers' total after a change: never below 0 nor past what the car
// pool may hold.
int ClampWorkers(long long workers) { return static_cast<int>(std::clamp<long long>(workers, 0, cGameLevel::kMaxWorkers)); }

void MarkPagesForRefresh() {
    if (iGamePanel* panel = cGameSide::Get().panel)
        panel->MarkPagesForRefresh();
}

// The guest places of the working hotels on the current level, whoever owns them.
int CountHotelPlaces() {
    cGameLevel* level = cGameScriptAPI::Instance()->GetLevel();
    if (!level)
        return 0;
    int places = 0;
    const cMapGrid& grid = level->GetGrid();
    for (size_t i = 0; i < grid.GetBuildingCount(); ++i)
        if (auto* building = dynamic_cast<cBuilding*>(grid.GetBuilding(i)); building && building->GetState() == cBuilding::kWorking)
            places += building->GetGuestPlaces();
    return places;
}

void QuitGame() {
    if (cWin32Application* application = cWin32Application::InstanceIfCreated())
        application->Quit();
}

} // namespace

std::span<const std::pair<const char*, cGameScriptAPI::Handler>> cGameScriptAPI::Functions() {
    static constexpr std::pair<const char*, Handler> kFunctions[] = {
        {"add_param", &cGameScriptAPI::AddParam},
        {"get_param", &cGameScriptAPI::GetParam},
        {"set_task", &cGameScriptAPI::SetTask},
        {"modify_task", &cGameScriptAPI::ModifyTask},
        {"get_text", &cGameScriptAPI::GetText},
        {"is_level_completed", &cGameScriptAPI::IsLevelCompleted},
        {"set_level_complete", &cGameScriptAPI::SetLevelComplete},
        {"load_level", &cGameScriptAPI::LoadLevel},
        {"add_people", &cGameScriptAPI::AddPeople},
        {"set_var", &cGameScriptAPI::SetVar},
        {"beta_window", &cGameScriptAPI::BetaWindow},
        {"add_building", &cGameScriptAPI::AddBuilding},
        {"worker_speed", &cGameScriptAPI::WorkerSpeed},
    };
    return kFunctions;
}

void cGameScriptAPI::AddParam(cScriptArgs* args) {
    const std::string key = scriptarg::Text(args, 1);
    const int value = scriptarg::Int(args, 2);
    const cGameSide& side = cGameSide::Get();
    cGameProfile* profile = side.profile;
    if (key == "money") {
        if (side.hud)
            side.hud->ChangeMoney(value, false);
    } else if (key == "workers") {
        if (!profile)
            return;
        profile->m_workers = ClampWorkers(static_cast<long long>(profile->m_workers) + value);
        if (side.hud)
            side.hud->SetWorkers(profile->m_workers, profile->m_busyWorkers);
        MarkPagesForRefresh();
    } else if (key == "materials") {
        if (!profile)
            return;
        profile->m_materials = SaturatingAdd(profile->m_materials, value);
        if (side.hud)
            side.hud->SetMaterials(profile->m_materials);
        MarkPagesForRefresh();
    } else if (key == "wealth") {
        if (profile)
            profile->m_wealth = SaturatingAdd(profile->m_wealth, value);
    } else if (key == "tourists") {
        if (side.hud)
            side.hud->AddTouristCapacity(value);
    }
}

void cGameScriptAPI::GetParam(cScriptArgs* args) {
    const std::string key = scriptarg::Text(args, 1);
    const cGameSide& side = cGameSide::Get();
    const cGameProfile* profile = side.profile;
    int value = 0;
    if (key == "money")
        value = side.hud ? side.hud->GetMoney() : profile ? profile->m_money : 0;
    else if (key == "workers")
        value = profile ? profile->m_workers : 0;
    else if (key == "materials")
        value = profile ? profile->m_materials : 0;
    else if (key == "wealth")
        value = profile ? profile->m_wealth : 0;
    else if (key == "income")
        value = side.panel ? side.panel->GetIncomeTotal() : 0;
    else if (key == "cur_tourist")
        value = side.panel ? side.panel->GetTourists() : 0;
    else if (key == "max_tourist")
        value = CountHotelPlaces();
    args->PushInt(value);
}

void cGameScriptAPI::SetTask(cScriptArgs* args) {
    if (iGoalsPanel* goals = cGameSide::Get().goals)
        goals->SetTask(scriptarg::Text(args, 1), scriptarg::Text(args, 2), scriptarg::Int(args, 3),
                       scriptarg::Int(args, 4), scriptarg::Text(args, 5));
}

void cGameScriptAPI::ModifyTask(cScriptArgs* args) {
    if (iGoalsPanel* goals = cGameSide::Get().goals)
        goals->ModifyTask(scriptarg::Int(args, 2), scriptarg::Text(args, 1));
}

void cGameScriptAPI::GetText(cScriptArgs* args) {
    const std::string key = scriptarg::Text(args, 1);
    const TextManager* texts = TextManager::InstanceIfCreated();
    args->PushString(texts ? ToUtf8(texts->GetText(key)) : std::string());
}

void cGameScriptAPI::IsLevelCompleted(cScriptArgs* args) {
    const cGameSide& side = cGameSide::Get();
    if (args->GetCount() < 1) {
        args->PushBool(side.goals && side.goals->AreTasksDone());
        return;
    }
    // Asking about a location records it (cup 0), as the saved results always
    // have; only a number a location can have, so that asking is no store
    // without end.
    const int number = scriptarg::Int(args, 1);
    if (number < 1 || number > cGameProfile::kMaxLocationNumber) {
        LOG_ERR("is_level_completed: %d is no location number (1 to %d)", number, cGameProfile::kMaxLocationNumber);
        args->PushBool(false);
        return;
    }
    args->PushBool(side.profile && side.profile->LocationResult(number).m_cup > cLocationResult::kNoCup);
}

void cGameScriptAPI::SetLevelComplete(cScriptArgs* args) {
    cGameProfile* profile = cGameSide::Get().profile;
    if (!profile)
        return;
    // Only a number a location can have, as is_level_completed takes: the
    // results are saved with the player, and marking without end must not
    // grow them without end.
    const int number = scriptarg::Int(args, 1);
    if (number < 1 || number > cGameProfile::kMaxLocationNumber) {
        LOG_ERR("set_level_complete: %d is no location number (1 to %d)", number, cGameProfile::kMaxLocationNumber);
        return;
    }
    // Marks a location passed; a cup already won stays (the map pays its
    // income by the cup).
    cLocationResult& result = profile->LocationResult(number);
    result.m_cup = std::max(result.m_cup, cLocationResult::kPassed);
}

void cGameScriptAPI::LoadLevel(cScriptArgs* args) {
    // The shell runs the level at its next frame as the levels map does: it
    // binds the new level's "on_level_stop", shows it with the panel and
    // lets the old one go.
    if (iShell* shell = cGameSide::Get().shell)
        shell->RunLevel(scriptarg::Text(args, 1));
}

void cGameScriptAPI::AddPeople(cScriptArgs* args) {
    const int n = scriptarg::Int(args, 1);
    const cGameSide& side = cGameSide::Get();
    if (side.profile)
        side.profile->m_people = std::max(0, SaturatingAdd(side.profile->m_people, n));
    if (side.hud)
        side.hud->AddTouristCapacity(n);
}

void cGameScriptAPI::SetVar(cScriptArgs* args) {
    const int handle = scriptarg::Int(args, 1);
    const std::string name = scriptarg::Text(args, 2);
    const std::string value = scriptarg::Text(args, 3);
    cGameObject* object = ObjectHandles::Find(handle);
    if (!object) {
        LOG_ERR("set_var: no object has the handle %i", handle);
        return;
    }
    if (args->GetCount() >= 4) {
        const std::string path = scriptarg::Text(args, 4);
        object = object->FindByPath(path);
        if (!object) {
            LOG_ERR("set_var: the object %i has nothing at \"%s\"", handle, path.c_str());
            return;
        }
    }
    object->Properties().SetByName(name, value);
}

void cGameScriptAPI::BetaWindow(cScriptArgs*) {
    const TextManager* texts = TextManager::Instance();
    ShowOkBoxWithHandler(texts->GetText("exit_title"), texts->GetText("beta_test"), MakeFunctionDelegate(&QuitGame));
}

void cGameScriptAPI::AddBuilding(cScriptArgs* args) { cBuildingManager::Instance()->AddKindModel(scriptarg::Text(args, 1)); }

void cGameScriptAPI::WorkerSpeed(cScriptArgs* args) { cWorkerCar::SetDefaultSpeed(scriptarg::Float(args, 1)); }
