/*
 * Moves the player between the main menu, the levels map and a running level by answering the
 * events of those forms. Connect stores each form's script handle and binds the handlers, which
 * look the form up again when they run and skip what is no longer there. A chosen location arrives
 * from the map's level-run event in OnLevelRun, which builds the level and listens for its stop
 * event; OnLevelStop then records the result and brings the map back. Update has to run each
 * frame, because it forgets closed levels and carries out the map's delayed return.
 */
#include "game/shell/LevelFlow.h"

#include "engine/core/Log.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "framework/loading/FormResources.h"
#include "game/progress/GameProfile.h"
#include "game/shell/LevelMapForm.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PlayerGate.h"

namespace {

// The level until the level simulation's form takes its place: the
// location's scene, left with a click anywhere.
class cStandInLevel : public cGameForm {
public:
    // The flow keeps just a handle to the level, so the form has to free itself: closing it also
    // deletes it.
    explicit cStandInLevel(const std::string& name) : cGameForm(name, nullptr) { SetDeleteOnClose(true); }

    // A press counts only in the working state; while the level still appears or already closes,
    // input goes to the base form and cannot stop the level.
    bool OnInput() override {
        if (GetState() == kWorking && pointer::LeftPressed()) {
            FireEvent(cLevelFlow::kLevelStopEvent);
            return true;
        }
        return cGameForm::OnInput();
    }
};

// Handle 0 stands for no form. The cast also turns an object of another type into null, so callers
// need a single check.
template <class Form>
Form* FindForm(int32_t handle) {
    return handle ? dynamic_cast<Form*>(ObjectHandles::Find(handle)) : nullptr;
}

int32_t HandleOf(cGameObject* object) { return object ? ObjectHandles::Get(object) : 0; }

} // namespace

cLevelFlow::cLevelFlow() : m_onLevelStop(MakeDelegate(this, &cLevelFlow::OnLevelStop)) {}

cLevelFlow::~cLevelFlow() = default;

cLevelMapForm* cLevelFlow::GetMap() const { return FindForm<cLevelMapForm>(m_map); }
cGlobalPanel* cLevelFlow::GetPanel() const { return FindForm<cGlobalPanel>(m_panel); }
cGameForm* cLevelFlow::GetLevel() const { return FindForm<cGameForm>(m_level); }
cGameForm* cLevelFlow::GetEffect() const { return FindForm<cGameForm>(m_effect); }
cGameForm* cLevelFlow::GetMainMenu() const { return FindForm<cGameForm>(m_menu); }

// A null form is stored as handle 0. The start button lives in the panel but is bound straight to
// the map, so that binding needs both forms. The panel's bonus objects join the map's own, since
// the map decides when they are visible.
void cLevelFlow::Connect(cLevelMapForm* map, cGlobalPanel* panel, cGameForm* effect, cGameForm* mainMenu) {
    m_map = HandleOf(map);
    m_panel = HandleOf(panel);
    m_effect = HandleOf(effect);
    m_menu = HandleOf(mainMenu);
    if (map) {
        map->SetGlobalPanel(panel);
        map->SetEffectForm(effect);
        map->BindEvent(cLevelMapForm::kLevelRunEvent, MakeDelegate(this, &cLevelFlow::OnLevelRun));
        map->FindAndBind(kBuyHousePath, "on_click", MakeDelegate(this, &cLevelFlow::OnBuyHouseClick));
        map->FindAndBind(kTryHousePath, "on_click", MakeDelegate(this, &cLevelFlow::OnTryHouseClick));
    }
    if (panel) {
        panel->BindEvent(cGlobalPanel::kIncreaseIncomeEvent, MakeDelegate(this, &cLevelFlow::OnIncreaseIncome));
        panel->FindAndBind("menu", "on_click", MakeDelegate(this, &cLevelFlow::OnMainMenu));
        if (map) {
            panel->FindAndBind("line/start", "on_click", MakeDelegate(map, &cLevelMapForm::OnStartClick));
            map->AddBonusObjects(panel->FindByPath("line/bonus"));
        }
    }
}

bool cLevelFlow::BuildScreens(cGameForm* mainMenu) {
    // Checked before any form is created, so a false return leaves nothing half built.
    cResourcePtr<cSceneResource> mapScene(cLevelMapForm::kSceneName);
    if (!mapScene || !mapScene->GetRoot())
        return false;
    cGameObject* camera = cSceneManager::Instance()->GetCamera();
    auto* effect = new cGameForm("effect", camera);
    // The transition scene is optional: without it the form is empty but still exists, and the map
    // can show and close it as usual.
    if (cResourcePtr<cSceneResource> shadow(kEffectScene); shadow && shadow->GetRoot())
        effect->BuildFromNode(shadow->GetRoot());
    auto* map = new cLevelMapForm(cLevelMapForm::kFormName, nullptr);
    // The parent is set here and not passed to the constructor, which would queue the move; this
    // way the map is under the camera before its resources are loaded.
    map->SetParent(camera, false);
    auto* panel = new cGlobalPanel(cGlobalPanel::kFormName, nullptr);
    panel->SetParent(camera, false);
    // The transition form covers the others.
    effect->MoveInParent(true);
    for (cGameObject* form : {static_cast<cGameObject*>(map), static_cast<cGameObject*>(panel),
                              static_cast<cGameObject*>(effect)}) {
        ReloadResourcesTree(form);
        cSceneManager::Instance()->UpdateObject(form);
    }
    Connect(map, panel, effect, mainMenu);
    return true;
}

void cLevelFlow::Update(float seconds) {
    // A level that deleted itself is no longer found by its handle, and one that is merely hidden
    // counts as gone too.
    if (cGameForm* level = GetLevel(); !level || !level->IsVisible())
        m_level = 0;
    // Waits until the map is no longer visible, so that its closing has finished before Show
    // starts it again.
    if (cLevelMapForm* map = GetMap(); m_showMapAgain && map && !map->IsVisible()) {
        m_showMapAgain = false;
        map->Show();
    }
    if (cGlobalPanel* panel = GetPanel())
        panel->UpdateIncome(seconds);
}

void cLevelFlow::SaveProfile() {
    if (cGameProfile* profile = cGameProfile::s_current)
        profile->Save();
}

void cLevelFlow::OnPlay(cGameObject*) {
    SaveProfile();
    if (cGameForm* menu = GetMainMenu())
        menu->Close();
    if (cLevelMapForm* map = GetMap()) {
        map->Show();
        LOG_MSG("%s\n", kMapShownLine);
    }
}

void cLevelFlow::OnMainMenu(cGameObject*) {
    cPlayerGate::HideMarkers();
    if (cGameForm* level = GetLevel())
        level->Close();
    if (cLevelMapForm* map = GetMap())
        map->Close();
    // The map's zoom may have closed the panel already, so it is closed only while visible.
    if (cGlobalPanel* panel = GetPanel(); panel && panel->IsVisible())
        panel->Close();
    if (cGameForm* menu = GetMainMenu())
        menu->Show();
    // Forgotten at once and not at the next Update, so that a level started in between does not
    // take this one for its predecessor.
    m_level = 0;
    SaveProfile();
}

// The form takes the location's name, which OnLevelStop reads back as the completed level. It has
// no parent yet; OnLevelRun queues that move.
cGameForm* cLevelFlow::MakeLevel(const std::string& name, const cLocationDesc&, cSceneResource* scene) {
    auto* level = new cStandInLevel(name);
    level->BuildFromNode(scene->GetRoot());
    ReloadResourcesTree(level);
    return level;
}

// The button's name does three jobs: it is the scene to load, the key of the location's
// description and the name of the new level form. For location7 all three are "location7".
void cLevelFlow::OnLevelRun(cGameObject* button) {
    const std::string name = button->GetName();
    cLevelMapForm* map = GetMap();
    cResourcePtr<cSceneResource> scene(name);
    if (!scene || !scene->GetRoot()) {
        // The map closed itself for the zoom: bring it (and with it the
        // panel) back rather than leave the player on an empty screen.
        // This runs inside the map's last disappear step, so the map shows
        // again at the next frame, once it has closed.
        LOG_ERR("The level %s has no scene; back to the levels map\n", name.c_str());
        m_showMapAgain = map != nullptr;
        return;
    }
    const cLocationDesc location = map ? map->GetLocation(name) : cLocationDesc();
    cGameForm* level = MakeLevel(name, location, scene.Get());
    // The previous level goes at its parent's next update, never here:
    // this may run inside the map's own update.
    if (cGameForm* previous = GetLevel())
        previous->MarkForDeletion();
    // Replaced only after the previous level was looked up; the other way round, the new level
    // would be marked for deletion.
    m_level = ObjectHandles::Get(level);
    level->BindEvent(kLevelStopEvent, m_onLevelStop);
    level->Show();
    LOG_MSG("%s%s\n", kLevelShownLine, name.c_str());
    cSceneManager* manager = cSceneManager::Instance();
    // The move under the camera is queued because the scene tree may be in the middle of an
    // update. OnLevelArrived shows the form again once it is there.
    manager->QueueReparent(level, manager->GetCamera(), MakeDelegate(this, &cLevelFlow::OnLevelArrived));
}

void cLevelFlow::OnLevelArrived(cGameObject* level) {
    if (auto* form = dynamic_cast<cGameForm*>(level))
        form->Show();
}

// The order matters. Researches are unlocked before the map shows, because Show refreshes the map
// from the profile. The save comes last so that it also holds what Show changes there, such as new
// blueprint entries and a first completion that was used up.
void cLevelFlow::OnLevelStop(cGameObject*) {
    cGameProfile* profile = cGameProfile::s_current;
    if (cGameForm* level = GetLevel()) {
        if (profile)
            profile->m_completedLevel = level->GetName();
        level->Close();
    }
    if (profile)
        profile->UnlockResearches();
    if (cLevelMapForm* map = GetMap()) {
        map->Show();
        LOG_MSG("%s\n", kMapShownLine);
    }
    SaveProfile();
}

// The refresh recomputes the map from the profile, so whatever the payment changed shows at once.
void cLevelFlow::OnIncreaseIncome(cGameObject*) {
    if (cLevelMapForm* map = GetMap())
        map->Refresh();
}

// The script is looked up on the first call and then kept; if the lookup fails, the next call
// tries again.
void cLevelFlow::CallMainScript(const char* function) {
    if (!m_mainScript)
        m_mainScript.SetByName("main");
    cScriptInterface* script = m_mainScript ? m_mainScript->GetInterface() : nullptr;
    if (!script) {
        LOG_WARN("No main script to call %s in\n", function);
        return;
    }
    script->Call(function);
}

void cLevelFlow::OnBuyHouseClick(cGameObject*) { CallMainScript("OnBuyHouse"); }

void cLevelFlow::OnTryHouseClick(cGameObject*) { CallMainScript("OnTryHouse"); }
