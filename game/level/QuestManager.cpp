/*
 * Runs the quest scripts and gives them their functions. One update loads queued quests, drops
 * removed ones, reports a completed level, tests the awaited click and runs the timer, in that
 * order. quest_add and quest_remove change the player's profile at once but only queue the name in
 * m_pending or m_removals, so loading and unloading wait for Update. The profile holds what has to
 * last, such as active quests, progress texts and startup functions, and Reset fills the pending
 * list from it.
 */
#include "game/level/QuestManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/GameSide.h"
#include "game/level/ScriptArgReaders.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ProgressLimits.h"

namespace {

// The arrow made a second time from the one arrow scene.
constexpr const char* kSecondArrow = "super_arrow2";
constexpr const char* kArrowScene = "super_arrow";

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Sets a name's text in a store of the profile, within the stores' bounds.
void KeepText(std::map<std::string, std::string>& store, const char* function, const std::string& name,
              std::string text) {
    // The name's own old entry is left out of the sum, so a rewrite is charged for its new text
    // alone: with a=12 and b=345 stored, setting a to 9 gives others as 1 entry of 4 bytes and a
    // size of 2. A refusal keeps the old text.
    progress_limits::sStoreSize others;
    for (const auto& [key, kept] : store)
        if (key != name) {
            ++others.entries;
            others.bytes += key.size() + kept.size();
        }
    if (progress_limits::Admit(function, name, name.size() + text.size(), others))
        store[name] = std::move(text);
}

// Moves the form to the point's x and y (a pure translation), then shows it.
void PlaceFormAt(cGameForm* form, const cGameObject* at) {
    // m41 and m42 are the x and y of the world translation; the object's depth, rotation and scale
    // are dropped. The form is moved before it is shown, so it does not first appear at its last
    // place.
    const cMatrix& world = at->GetTransform().GetWorldMatrix();
    form->GetTransform().SetWorldMatrix(MatrixTranslation(world.m41, world.m42, 0.0f));
    form->Show();
}

} // namespace

// The functions in the order the quests have always been given them.
std::span<const std::pair<const char*, cQuestManager::Handler>> cQuestManager::Functions() {
    // The constructor and the destructor both walk this table, so an entry added here is
    // registered and withdrawn without another change.
    static constexpr std::pair<const char*, Handler> kQuestFunctions[] = {
    {"add_dialog_form", &cQuestManager::AddDialogForm},
    {"add_scene", &cQuestManager::AddScene},
    {"quest_add", &cQuestManager::QuestAdd},
    {"quest_check", &cQuestManager::QuestCheck},
    {"quest_get_progress", &cQuestManager::QuestGetProgress},
    {"quest_progress", &cQuestManager::QuestProgress},
    {"quest_remove", &cQuestManager::QuestRemove},
    {"quest_startup", &cQuestManager::QuestStartup},
    {"quest_get_param", &cQuestManager::QuestGetParam},
    {"quest_display_dlg", &cQuestManager::QuestDisplayDialog},
    {"dlg_manual_stop", &cQuestManager::DialogManualStop},
    {"dlg_close", &cQuestManager::DialogClose},
    {"show_form", &cQuestManager::ShowForm},
    {"hide_form", &cQuestManager::HideForm},
    {"check_click", &cQuestManager::CheckClick},
    {"allow_control", &cQuestManager::AllowControl},
    {"char_enable", &cQuestManager::CharEnable},
    {"char_quest", &cQuestManager::CharQuest},
    {"release_build", &cQuestManager::ReleaseBuild},
    };
    return kQuestFunctions;
}

cQuestManager::cQuestManager() {
    cScriptServer* server = cScriptServer::Instance();
    for (const auto& [name, handler] : Functions())
        server->RegisterFunction(name, MakeDelegate(this, handler));
}

// The registered delegates point at this object, so each name gets an empty one before the object
// goes. InstanceIfCreated avoids making a server just to unregister from it.
cQuestManager::~cQuestManager() {
    if (cScriptServer* server = cScriptServer::InstanceIfCreated())
        for (const auto& [name, handler] : Functions())
            server->RegisterFunction(name, cDelegatePtr());
}

// The level's player while one plays; on the levels map and in the main
// menu (a new player's first quest is added there) the current player.
cGameProfile* cQuestManager::Profile() {
    cGameProfile* level = cGameSide::Get().profile;
    return level ? level : cGameProfile::s_current;
}

void cQuestManager::HideCurrentHint() {
    iGamePanel* panel = cGameSide::Get().panel;
    if (auto* hints = dynamic_cast<cHintManager*>(panel ? panel->GetHintLayer() : nullptr))
        hints->HideHint();
}

// The frame.

void cQuestManager::Update(float dt) {
    // The order matters: a quest loaded now already hears this update's level end and timer, while
    // one whose removal was queued before UnloadRemoved hears neither.
    LoadPending();
    UnloadRemoved();
    SendLevelEnd();
    RunClickCheck();
    m_timer -= dt;
    if (m_timer < 0.0f) {
        // Refilled before the calls, since a quest_add made from on_timer sets the timer to 0 to
        // get another round at the following update. Overshoot is dropped: 0.01 left and a dt of
        // 0.05 give -0.04, then 1.0 again, not 0.96.
        m_timer = kTimerPeriod;
        CallEveryQuest("on_timer", nullptr);
    }
}

void cQuestManager::LoadPending() {
    // Taken first: a startup function may add further quests for the next update.
    std::vector<std::string> pending;
    pending.swap(m_pending);
    for (const std::string& name : pending) {
        if (IsLoaded(name))
            continue;
        cResourcePtr<cScriptResource> script(name);
        cScriptInterface* state = script ? script->GetInterface() : nullptr;
        if (!state)
            continue; // stays in the profile, tried again at the next reset
        // Listed before its startup function runs, so that function can already reach the quest by
        // name, as quest_check does through FindQuestScript.
        m_active.push_back({name, script});
        std::string startup = "on_init";
        if (cGameProfile* profile = Profile()) {
            auto it = profile->m_questStartup.find(name);
            if (it != profile->m_questStartup.end())
                startup = it->second;
        }
        state->Call(startup);
    }
}

void cQuestManager::UnloadRemoved() {
    if (m_removals.empty())
        return;
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!Contains(m_removals, it->name)) {
            ++it;
            continue;
        }
        // m_clickScript is a bare pointer to the interface of the script being dropped, so it is
        // compared and cleared before the erase.
        if (it->script && it->script->GetInterface() == m_clickScript)
            m_clickScript = nullptr; // its click function goes with it
        it = m_active.erase(it);
    }
    m_removals.clear();
}

void cQuestManager::SendLevelEnd() {
    cGameProfile* profile = Profile();
    if (!profile || profile->m_completedLevel.empty())
        return;
    // Copied and cleared before the calls: the quests still need the name after the profile's own
    // text is emptied, and the event goes out once per completed level, not at every update.
    const std::string level = profile->m_completedLevel;
    profile->m_completedLevel.clear();
    CallEveryQuest("on_level_complete", &level);
}

void cQuestManager::RunClickCheck() {
    cGameObject* target = GetClickTarget();
    if (!target) {
        m_clickTarget = 0;
        return;
    }
    // A target without a model cannot be hit: it waits, armed, for the next check.
    if (!pointer::LeftPressed() || !pointer::HitsOwnModel(*target))
        return;
    if (cSceneManager* scene = cSceneManager::Existing())
        scene->ProcessInputTree(target, false);
    target->FireEvent("on_click");
    m_clickTarget = 0;
    // The click is disarmed before the script runs, so a check_click made inside the called
    // function arms the next click and is not wiped afterwards.
    cScriptInterface* script = m_clickScript;
    m_clickScript = nullptr;
    if (cScriptServer::Instance()->IsInterfaceLive(script))
        script->Call(m_clickFunction);
}

void cQuestManager::CallEveryQuest(const std::string& function, const std::string* argument) {
    // By index: a quest's call may not change the list, but stays safe if it does.
    for (size_t i = 0; i < m_active.size(); ++i) {
        cScriptInterface* state = m_active[i].script ? m_active[i].script->GetInterface() : nullptr;
        if (!state)
            continue;
        if (argument)
            state->PushArg(*argument);
        state->Call(function);
    }
}

cScriptInterface* cQuestManager::FindQuestScript(const std::string& quest) const {
    for (const sQuest& loaded : m_active)
        if (loaded.name == quest)
            return loaded.script ? loaded.script->GetInterface() : nullptr;
    return nullptr;
}

// Operations for the game.

bool cQuestManager::OnLevelStart(const std::string& level) {
    // With three loaded quests of which the second answers true, the third does not get the event
    // at all.
    for (size_t i = 0; i < m_active.size(); ++i) {
        cScriptInterface* state = m_active[i].script ? m_active[i].script->GetInterface() : nullptr;
        if (!state)
            continue;
        state->PushArg(level);
        state->Call("on_level_start");
        // A quest without the function leaves nothing that reads as true.
        if (state->PopBool())
            return true;
    }
    return false;
}

void cQuestManager::OnCharacterClick(const std::string& character) {
    cGameProfile* profile = Profile();
    if (!profile)
        return;
    // A copy, because a quest's answer may call char_quest, which can grow this very list and move
    // its storage during the loop.
    const std::vector<std::string> quests = profile->m_characterQuests[character];
    for (const std::string& quest : quests)
        if (cScriptInterface* state = FindQuestScript(quest)) {
            state->PushArg(character);
            state->Call("on_character_click");
        }
}

void cQuestManager::ShowWorkingArrow(const std::string& scene, cGameObject* object) {
    cGameForm* arrow = FindScene(scene);
    if (!object || !arrow)
        return;
    PlaceFormAt(arrow, object);
    arrow->Motion().Play(kArrowMotion);
}

void cQuestManager::HideWorkingArrow(const std::string& scene) {
    if (cGameForm* arrow = FindScene(scene)) {
        arrow->Motion().StopMotion(kArrowMotion);
        arrow->Close();
    }
}

void cQuestManager::HideMarkers() {
    for (const auto* forms : {&m_dialogs, &m_scenes})
        for (const auto& [name, handle] : *forms)
            if (cGameObject* form = ObjectHandles::Find(handle))
                form->SetVisible(false);
    m_clickTarget = 0;
    m_clickScript = nullptr;
}

void cQuestManager::Reset() {
    // The script states go here, and with them any values a quest kept only in Lua. After a reset
    // a quest begins at its startup function again, so what must survive has to be in the profile.
    // Without a profile nothing is queued.
    m_active.clear();
    m_pending.clear();
    m_removals.clear();
    m_clickScript = nullptr;
    if (cGameProfile* profile = Profile())
        m_pending = profile->m_activeQuests;
}

cGameObject* cQuestManager::GetClickTarget() const { return ObjectHandles::Find(m_clickTarget); }

bool cQuestManager::IsLoaded(const std::string& quest) const {
    return std::any_of(m_active.begin(), m_active.end(), [&](const sQuest& q) { return q.name == quest; });
}

std::vector<std::string> cQuestManager::GetLoadedQuests() const {
    std::vector<std::string> names;
    for (const sQuest& quest : m_active)
        names.push_back(quest.name);
    return names;
}

cGameForm* cQuestManager::FindForm(const std::map<std::string, int32_t>& forms, const std::string& name) {
    auto it = forms.find(name);
    // Null covers three cases: the name is unknown, the object behind the handle is gone, or it is
    // not a cGameForm.
    return it == forms.end() ? nullptr : dynamic_cast<cGameForm*>(ObjectHandles::Find(it->second));
}

cGameForm* cQuestManager::FindDialog(const std::string& name) const { return FindForm(m_dialogs, name); }
cGameForm* cQuestManager::FindScene(const std::string& name) const { return FindForm(m_scenes, name); }

cGameObject* cQuestManager::FindMarker(cGameObject* from, const std::string& name) {
    if (!from)
        return nullptr;
    // The object passed in is not tested itself. A child is tested before its own children, and
    // those before the next sibling, so of two objects with the same marker the one met first in
    // that order wins.
    for (cGameObject* child : from->GetChildren()) {
        if (child->Properties().GetString("marker") == name)
            return child;
        if (cGameObject* found = FindMarker(child, name))
            return found;
    }
    return nullptr;
}

void cQuestManager::Attach(cGameForm* form, std::map<std::string, int32_t>& forms, const std::string& name) {
    // An older form of the name stays in the scene; the map names the newest.
    forms[name] = ObjectHandles::Get(form);
    cSceneManager* scene = cSceneManager::Instance();
    cGameObject* parent = scene->GetFormParent();
    scene->QueueReparent(form, parent, cDelegatePtr());
}

// The script functions.

void cQuestManager::AddDialogForm(cScriptArgs* args) {
    const std::string name = scriptarg::Text(args, 1);
    iShell* shell = cGameSide::Get().shell;
    cGameForm* form = shell ? shell->CreateQuestDialogForm(name) : nullptr;
    if (form)
        Attach(form, m_dialogs, name);
}

void cQuestManager::AddScene(cScriptArgs* args) {
    const std::string name = scriptarg::Text(args, 1);
    auto* form = new cGameForm(name, nullptr);
    // super_arrow2 is built from the super_arrow scene but keeps its own name in m_scenes, so two
    // arrows can stand at two markers at once. Any other name is also the name of its scene.
    cResourcePtr<cSceneResource> scene(name == kSecondArrow ? std::string(kArrowScene) : name);
    if (scene && scene->GetRoot())
        form->BuildFromNode(scene->GetRoot());
    // Recorded even when the scene could not be loaded: the form then has nothing built into it,
    // yet show_form and hide_form still find it.
    Attach(form, m_scenes, name);
}

void cQuestManager::QuestAdd(cScriptArgs* args) {
    const std::string quest = scriptarg::Text(args, 1);
    // Zero makes the next update with a positive dt send on_timer. Loading comes first there, so a
    // new quest whose script loads has had its startup function called by then.
    m_timer = 0.0f;
    cGameProfile* profile = Profile();
    if (!profile)
        return;
    if (Contains(profile->m_activeQuests, quest)) {
        // Adding a quest that is already active queues nothing; besides the timer, it just hands
        // control back to the player.
        m_allowControl = true;
        return;
    }
    profile->m_activeQuests.push_back(quest);
    m_pending.push_back(quest);
}

void cQuestManager::QuestCheck(cScriptArgs* args) {
    const std::string quest = scriptarg::Text(args, 1);
    cScriptInterface* state = FindQuestScript(quest);
    if (!state)
        return;
    // Quests that check each other would nest until the stack ran out, each
    // level catching the overflow and carrying on: work growing
    // exponentially. A quest is checked once at a time, and only so deep.
    if (Contains(m_checking, quest) || m_checking.size() >= kMaxCheckDepth) {
        LOG_ERR("quest_check: %.64s is not checked: it is being checked already, or %u quests are, one inside "
                "another",
                quest.c_str(), static_cast<unsigned>(kMaxCheckDepth));
        return;
    }
    // The name must stay listed for the whole call, because nested quest_check calls look for it
    // here. Calls end in the reverse order of their start, so the name popped is the one pushed.
    // With eight checks running, a ninth inside them is refused.
    m_checking.push_back(quest);
    state->PushArg(quest);
    state->Call("on_demand");
    m_checking.pop_back();
}

void cQuestManager::QuestGetProgress(cScriptArgs* args) {
    cGameProfile* profile = Profile();
    args->PushString(profile ? profile->m_questProgress[scriptarg::Text(args, 1)] : std::string());
}

// What a script keeps here is saved with the player: bounded (see
// progress_limits).
void cQuestManager::QuestProgress(cScriptArgs* args) {
    if (cGameProfile* profile = Profile())
        KeepText(profile->m_questProgress, "quest_progress", scriptarg::Text(args, 1), scriptarg::Text(args, 2));
}

void cQuestManager::QuestRemove(cScriptArgs* args) {
    const std::string quest = scriptarg::Text(args, 1);
    cGameProfile* profile = Profile();
    if (!profile)
        return;
    auto it = std::find(profile->m_activeQuests.begin(), profile->m_activeQuests.end(), quest);
    if (it == profile->m_activeQuests.end())
        return;
    // The profile forgets the quest at once, but its script is only queued for UnloadRemoved: a
    // quest may remove itself, and its script must not be dropped while it is running.
    profile->m_activeQuests.erase(it);
    m_removals.push_back(quest);
}

void cQuestManager::QuestStartup(cScriptArgs* args) {
    if (cGameProfile* profile = Profile())
        KeepText(profile->m_questStartup, "quest_startup", scriptarg::Text(args, 1), scriptarg::Text(args, 2));
}

void cQuestManager::QuestGetParam(cScriptArgs* args) {
    const std::string key = scriptarg::Text(args, 1);
    const std::string filter = scriptarg::Text(args, 2);
    cGameProfile* profile = Profile();
    if (!profile)
        return;
    // For any other key, as without a profile, nothing is pushed, unlike quest_get_progress, which
    // pushes an empty text when it has no profile.
    if (key != "blueprints")
        return;
    // With blueprints a and b done and c not, an empty filter gives 2, the filter a gives 1 and
    // the filter c gives 0.
    int count = 0;
    for (const auto& [name, done] : profile->m_blueprints)
        if (done && (filter.empty() || name == filter))
            ++count;
    args->PushInt(count);
}

void cQuestManager::QuestDisplayDialog(cScriptArgs* args) {
    const std::string character = scriptarg::Text(args, 1);
    const std::string dialog = scriptarg::Text(args, 2);
    const std::string textKey = scriptarg::Text(args, 3);
    iGlobalPanel* panel = cGameSide::Get().globalPanel;
    // The panel's side text is appended to the form's name: dialog "talk" with a side "_left"
    // would look up "talk_left", so each variant needs its own add_dialog_form. With the panel
    // missing or hidden the plain name is used.
    const bool panelShown = panel && panel->IsVisible();
    const std::string side = panelShown ? panel->GetCharacterSide(character) : std::string();
    cGameForm* form = FindDialog(dialog + side);
    if (!form)
        return;
    HideCurrentHint();
    // Each display starts with manual stop off, so a script that wants it on must call
    // dlg_manual_stop after quest_display_dlg, not before.
    m_dialogManualStop = false;
    auto* bubble = dynamic_cast<iQuestDialog*>(form);
    if (bubble)
        bubble->SetManualStop(false);
    if (panelShown && !side.empty())
        panel->ShowCharacterBubble(form, character);
    else
        form->Show();
    if (!bubble)
        return;
    bubble->SetMessage(textKey, cScriptServer::Instance()->FindInterface(*args));
    LOG_MSG("%s%s\n", kSaysLine, textKey.c_str());
    // Arguments 1 to 3 are used above, so the answers begin at 4: a call with six arguments adds
    // three answers.
    for (int i = 4; i <= args->GetCount(); ++i)
        bubble->AddAnswer(scriptarg::Text(args, i));
}

void cQuestManager::DialogManualStop(cScriptArgs* args) {
    m_dialogManualStop = scriptarg::Bool(args, 1);
    // Every bubble asks this flag when it is answered.
    for (const auto& [name, handle] : m_dialogs)
        if (auto* bubble = dynamic_cast<iQuestDialog*>(ObjectHandles::Find(handle)))
            bubble->SetManualStop(m_dialogManualStop);
}

void cQuestManager::DialogClose(cScriptArgs*) {
    for (const auto& [name, handle] : m_dialogs)
        if (auto* form = dynamic_cast<cGameForm*>(ObjectHandles::Find(handle)); form && form->IsVisible())
            form->Close();
}

void cQuestManager::ShowForm(cScriptArgs* args) {
    const std::string formName = scriptarg::Text(args, 1);
    cSceneManager* scene = cSceneManager::Existing();
    cGameObject* marker = scene ? FindMarker(scene->GetRoot(), scriptarg::Text(args, 2)) : nullptr;
    cGameForm* form = FindScene(formName);
    if (!marker || !form)
        return;
    PlaceFormAt(form, marker);
    LOG_MSG("%s%s\n", kPointsAtLine, scriptarg::Text(args, 2).c_str());
}

void cQuestManager::HideForm(cScriptArgs* args) {
    if (cGameForm* form = FindScene(scriptarg::Text(args, 1)))
        form->Close();
}

void cQuestManager::CheckClick(cScriptArgs* args) {
    const std::string marker = scriptarg::Text(args, 1);
    // One click is awaited at a time: a new call overwrites the function and script of an earlier
    // one even if its marker is not found. The handle is then 0, and RunClickCheck calls nothing.
    m_clickFunction = scriptarg::Text(args, 2);
    m_clickScript = cScriptServer::Instance()->FindInterface(*args);
    cSceneManager* scene = cSceneManager::Existing();
    cGameObject* target = scene ? FindMarker(scene->GetRoot(), marker) : nullptr;
    m_clickTarget = target ? ObjectHandles::Get(target) : 0;
    if (!target) {
        LOG_ERR("Check object ['%s'] not found", marker.c_str());
        return;
    }
    // A target without a collision shape is reported but stays armed, and the current hint is left
    // alone.
    if (!target->GetTransform().GetCollisionShape()) {
        LOG_ERR("Check object ['%s'] hasn't model object", marker.c_str());
        return;
    }
    HideCurrentHint();
}

void cQuestManager::AllowControl(cScriptArgs* args) {
    m_allowControl = scriptarg::Bool(args, 1);
    if (!m_allowControl)
        HideCurrentHint();
}

void cQuestManager::CharEnable(cScriptArgs* args) {
    // False sends a character whose part is over away from the map; without
    // the flag the character comes, as every call before it had it so.
    const std::string character = scriptarg::Text(args, 1);
    const bool enabled = args->GetCount() < 2 || scriptarg::Bool(args, 2);
    if (cGameProfile* profile = Profile()) {
        std::vector<std::string>& shown = profile->m_enabledCharacters;
        // remove moves the kept names forward and erase cuts off the tail, so a name that is not
        // listed changes nothing. Adding looks first, so this call does not list a character
        // twice.
        if (!enabled)
            shown.erase(std::remove(shown.begin(), shown.end(), character), shown.end());
        else if (!Contains(shown, character))
            shown.push_back(character);
    }
    if (iGlobalPanel* panel = cGameSide::Get().globalPanel)
        panel->RefreshCharacters();
}

void cQuestManager::CharQuest(cScriptArgs* args) {
    cGameProfile* profile = Profile();
    if (!profile)
        return;
    const std::string character = scriptarg::Text(args, 1);
    const std::string quest = scriptarg::Text(args, 2);
    // Looked up with find, not the index operator, so a quest refused below leaves no empty entry
    // for its character.
    auto it = profile->m_characterQuests.find(character);
    if (it != profile->m_characterQuests.end() && Contains(it->second, quest))
        return;
    // Each quest of a character counts the character's name too.
    progress_limits::sStoreSize others;
    // A character "fox" with the quests "q1" and "q2" gives 2 entries and (3 + 2) + (3 + 2) = 10
    // bytes.
    for (const auto& [name, quests] : profile->m_characterQuests)
        for (const std::string& kept : quests) {
            ++others.entries;
            others.bytes += name.size() + kept.size();
        }
    if (progress_limits::Admit("char_quest", quest, character.size() + quest.size(), others))
        profile->m_characterQuests[character].push_back(quest);
}

void cQuestManager::ReleaseBuild(cScriptArgs*) {
    if (iBuildMode* buildMode = cGameSide::Get().buildMode)
        buildMode->Stop();
}
