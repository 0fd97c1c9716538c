/*
 * Runs the levels map: builds the location buttons, routes and bonuses from the map's scene, works
 * out from the profile what is open, playable or bought, and starts the chosen level. m_table
 * holds the location descriptions by name, and Refresh combines them with the profile into button
 * states and the player's totals. A start spans several frames: BeginZoom stores the pending name
 * and closes the global panel, Update plays the zoom and closes the form, and the last
 * DisappearStep fires the level-run event. Show ends any leftover zoom and enables the map again.
 */
#include "game/shell/LevelMapForm.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundResource.h"
#include "framework/dialogs/HintManager.h"
#include "framework/loading/FormResources.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ProgressLimits.h"
#include "game/shell/LevelCriteriaWindow.h"
#include "game/shell/LevelMapEffect.h"
#include "game/ui/GlobalPanel.h"
#include "engine/core/Saturating.h"
#include "game/ui/PlayerGate.h"

namespace {

// Indexed by the cup minus one, because cup 0 means not passed and has no mark: cup 2 shows
// "bronze".
constexpr const char* kCupNames[] = {"passed", "bronze", "silver", "gold"};
constexpr const char* kRunLevelFunction = "run_level";
constexpr const char* kApplyBonusFunction = "apply_bonus";
constexpr const char* kRemoveBonusFunction = "remove_bonus";
// The one location that never reports a click on its shadow copy.
constexpr const char* kSilentShadow = "location42";

// Negative figures become 0, so no location can lower a total.
void ClampFigure(int32_t& value) { value = std::clamp(value, 0, cLevelMapForm::kMaxFigure); }

// A figure read from the location's files, in the range the map adds up.
void ClampFigures(cLocationDesc& location) {
    for (int32_t& value : location.m_income)
        ClampFigure(value);
    for (int32_t& value : location.m_researchPoints)
        ClampFigure(value);
    ClampFigure(location.m_money);
    ClampFigure(location.m_needIncome);
    ClampFigure(location.m_tourists);
}

cGameObject* FindByName(const std::vector<cGameObject*>& objects, const std::string& name) {
    for (cGameObject* object : objects)
        if (object->GetName() == name)
            return object;
    return nullptr;
}

void PlayMotionAndClip(cGameObject* object, const std::string& name) {
    object->Motion().Play(name);
    object->Animator().PlayClip(name);
}

// The cup of a result as the map's tables are indexed by it.
int CupOf(const cLocationResult& result) { return std::clamp(result.m_cup, 0, 4); }

} // namespace

cLevelMapForm::cLevelMapForm(const std::string& name, cGameObject* parent)
    : cGameForm(name, nullptr), m_mainScript("main"), m_zoomSound(kZoomSound) {
    // The ground the global panel, the popups and every window stand on.
    SetBackdrop(true);
    cResourcePtr<cSceneResource> scene(kSceneName);
    if (scene && scene->GetRoot())
        Build(scene->GetRoot());
    else
        LOG_ERR("The levels map's scene is missing: %s\n", kSceneName);
    // The clouds manager and the unlock effect are their own objects.
    new cCloudsManager(this, m_hints);
    // Created after Build, because its constructor looks for the buildings under the map's zoom
    // parent.
    m_effect = new cLevelMapEffect(this);
    RegisterScriptFunctions(true);
    // The form starts without a parent and joins the given one through the scene manager's queue,
    // not inside this constructor.
    if (parent)
        cSceneManager::Instance()->QueueReparent(this, parent, cDelegatePtr());
}

cLevelMapForm::~cLevelMapForm() { RegisterScriptFunctions(false); }

// The hint manager comes first because the loops below attach hints to it. Without the zoom parent
// Build stops early and the lists of locations and routes stay empty, so a refresh has nothing to
// do for them. When the scene itself is missing Build does not run at all, which is why other
// methods test m_hints before using it.
void cLevelMapForm::Build(const cSceneNode* root) {
    BuildFromNode(root);
    m_hints = new cHintManager("manager", this);
    m_hints->SetDelay(0.0f);
    m_zoomParent = FindByPath(kZoomParent);
    if (!m_zoomParent) {
        LOG_ERR("The levels map has no %s\n", kZoomParent);
        return;
    }
    // Numbering starts at 1, so location1 sits at index 0; ShowLocationButtons counts its groups
    // by this order.
    m_zoomParent->FindNumbered(m_locations, "location", 1);
    m_zoomParent->FindNumbered(m_routes, "route_", 1);
    m_shadow = m_zoomParent->FindChild("shadow");
    // A route and its buy button are paired by name: route_2 is bought with buy_route_2.
    // OnBuyRouteClick takes the prefix off again.
    for (cGameObject* route : m_routes)
        if (cGameObject* buy = FindChild("buy_" + route->GetName())) {
            m_hints->AddObjectHint(buy, cHintWindowRef{new cRouteBubble(cRouteBubble::kFormName, route->GetName(), this),
                                                       nullptr});
            buy->BindEvent("on_click", MakeDelegate(this, &cLevelMapForm::OnBuyRouteClick));
        }
    // Both scenes are fetched once for all the buttons; if one is missing, the buttons simply go
    // without that decoration.
    cResourcePtr<cSceneResource> cup("cup");
    cResourcePtr<cSceneResource> sfx("level_sfx");
    for (cGameObject* button : m_locations)
        AddLocationButton(button, cup ? cup->GetRoot() : nullptr, sfx ? sfx->GetRoot() : nullptr);
    if (cGameObject* bonus = m_zoomParent->FindChild("bonus")) {
        AddBonusObjects(bonus);
        if (cGameObject* fake = bonus->FindChild("fake_final"))
            fake->BindEvent("on_click", MakeDelegate(this, &cLevelMapForm::OnFakeFinalClick));
    }
}

void cLevelMapForm::AddLocationButton(cGameObject* button, const cSceneNode* cup, const cSceneNode* sfx) {
    button->BindEvent("on_click", MakeDelegate(this, &cLevelMapForm::OnLocationClick));
    if (cup)
        CreateNamedObjectFromNode(cup, "cups", button);
    if (cGameObject* effect = sfx ? CreateNamedObjectFromNode(sfx, "sfx", button) : nullptr) {
        // Started once and hidden; from here on RefreshLocation just switches its visibility.
        PlayMotionAndClip(effect, "level_sfx");
        effect->SetVisible(false);
    }
    // This also creates the entry in m_table, which makes the location one of those that Refresh
    // goes through.
    LoadLocation(button->GetName());
    const std::string hint = button->Properties().GetString("hint");
    if (!hint.empty())
        m_hints->AddObjectHint(button, cHintWindowRef{new cLevelCriteriaWindow(hint, button, this), nullptr});
}

// Appends, so that the map's own bonuses and those of the global panel end up in one list.
// Duplicates are not looked for, so give each holder once.
void cLevelMapForm::AddBonusObjects(cGameObject* holder) {
    if (!holder)
        return;
    for (cGameObject* child : holder->GetChildren())
        m_bonuses.push_back(child);
}

bool cLevelMapForm::LoadLocation(const std::string& name) {
    // The entry is made before loading, so a location without a description still has one, and its
    // figures are clamped either way.
    cLocationDesc& location = m_table[name];
    const bool loaded = location.Load(name);
    if (!loaded)
        LOG_WARN("No description of the location %s\n", name.c_str());
    ClampFigures(location);
    return loaded;
}

// An unknown name gets an empty entry, which later refreshes visit too. Use FindLocation to look
// without adding.
cLocationDesc& cLevelMapForm::GetLocation(const std::string& name) { return m_table[name]; }

const cLocationDesc* cLevelMapForm::FindLocation(const std::string& name) const {
    auto it = m_table.find(name);
    return it == m_table.end() ? nullptr : &it->second;
}

cGameObject* cLevelMapForm::FindLocationButton(const std::string& name) const { return FindByName(m_locations, name); }

cGameObject* cLevelMapForm::FindRoute(const std::string& name) const { return FindByName(m_routes, name); }

cGameObject* cLevelMapForm::FindShadow(const std::string& name) const {
    return m_shadow ? m_shadow->FindChild(name) : nullptr;
}

// Two conditions apply. The location numbered m_level must have a cup above 0, unless m_level is
// negative, and the island's route must be researched, unless the island is 0. With m_level 4 and
// island 2, that means a cup at location4 and route_2 researched.
bool cLevelMapForm::IsLocationOpen(const cLocationDesc& location) const {
    if (location.m_level >= 0) {
        cGameProfile* profile = cGameProfile::s_current;
        if (!profile || profile->m_locationResults["location" + std::to_string(location.m_level)].m_cup <= 0)
            return false;
    }
    return location.m_island == 0 || IsResearched("route_" + std::to_string(location.m_island));
}

// Stricter than open: each listed building type must be researched and the player's figures must
// reach the location's. The limits are inclusive, so a requirement of 500 is met by exactly 500.
bool cLevelMapForm::IsLocationPlayable(const cLocationDesc& location) const {
    for (const std::string& type : location.m_buildingTypes)
        if (!IsResearched(type))
            return false;
    // Without a player every total is 0.
    const cGameProfile* profile = cGameProfile::s_current;
    const int32_t wealth = profile ? profile->m_wealth : 0;
    const int32_t tourists = profile ? profile->m_totalTourists : 0;
    const int32_t income = profile ? profile->m_totalIncome : 0;
    return location.m_money <= wealth && location.m_tourists <= tourists && location.m_needIncome <= income &&
           IsLocationOpen(location);
}

void cLevelMapForm::Refresh() {
    cGameProfile* profile = cGameProfile::s_current;
    if (profile) {
        // RefreshLocation adds each location's share to these totals, so without the reset each
        // refresh would count them again.
        profile->m_totalIncome = 0;
        profile->m_totalTourists = 0;
    }
    RefreshBonuses();
    for (const auto& [name, location] : m_table)
        RefreshLocation(name, location);
    RefreshRoutes();
    // Comes last because it sets the visibility of the shadow copies again: the rule of groups
    // overrides what RefreshLocation chose by openness.
    ShowLocationButtons();
}

void cLevelMapForm::RefreshBonuses() {
    const cGameProfile* profile = cGameProfile::s_current;
    for (cGameObject* bonus : m_bonuses) {
        const bool applied = profile && std::find(profile->m_appliedBonuses.begin(), profile->m_appliedBonuses.end(),
                                                  bonus->GetName()) != profile->m_appliedBonuses.end();
        // Switches at once when the bonus is applied, is already hidden or the map cannot be seen.
        // What is left is a visible bonus that was taken away, and that one fades.
        if (!bonus->IsVisible() || applied || !IsEffectivelyVisible()) {
            bonus->SetVisible(applied);
            continue;
        }
        // A bonus taken away while the player looks fades out first.
        if (bonus->Motion().GetCurrentAnimationName() != "hide")
            bonus->Motion().Play("hide");
        if (bonus->Animator().GetClipName() != "hide")
            bonus->Animator().PlayClip("hide");
        // A fade takes more than one refresh: one starts it, and a later one that finds both
        // animations stopped hides the bonus. The name checks above keep the refreshes in between
        // from starting it over.
        if (!bonus->Motion().IsPlaying() && !bonus->Animator().IsPlaying())
            bonus->SetVisible(false);
    }
}

void cLevelMapForm::RefreshLocation(const std::string& name, const cLocationDesc& location) {
    cGameProfile* profile = cGameProfile::s_current;
    const bool playable = IsLocationPlayable(location);
    const bool open = IsLocationOpen(location);
    cGameObject* button = FindLocationButton(name);
    if (button)
        button->SetEnabled(playable);
    if (button && m_hints)
        m_hints->SetHintEnabled(button, cLevelCriteriaWindow::IsHintEnabled(*this, name));
    if (cGameObject* shadow = FindShadow(name)) {
        // The technologies screen hides the buttons with their copies and
        // the groups of five are not shown again until it closes: a copy
        // brought back meanwhile would stand alone as a dark box.
        if (!cGlobalPanel::s_technologiesOpen)
            shadow->SetVisible(open);
        // Button and copy are enabled in opposition. While the location is not playable the copy
        // is the enabled one, and ReportDisabledClick picks up its clicks.
        shadow->SetEnabled(!playable);
    }
    // Has to be a named local, because the reference below may point to it until the method ends.
    cLocationResult none;
    const cLocationResult& result = profile ? profile->m_locationResults[name] : none;
    const int cup = CupOf(result);
    if (profile) {
        // The income table is indexed by the cup, 0 to 4. The saturating sum stops at the type's
        // limit where a plain one would overflow.
        profile->m_totalIncome = SaturatingAdd(profile->m_totalIncome, location.m_income[cup]);
        profile->m_totalTourists = SaturatingAdd(profile->m_totalTourists, std::max(result.m_tourists, 0));
    }
    // Tested after the totals are added, so a location without a button still counts towards them.
    if (!button)
        return;
    if (cGameObject* cups = button->FindChild("cups"))
        for (int c = 1; c <= 4; ++c)
            if (cGameObject* mark = cups->FindChild(kCupNames[c - 1]))
                mark->SetVisible(cup == c);
    // Marks the locations that are open but not yet passed.
    if (cGameObject* sfx = button->FindChild("sfx"))
        sfx->SetVisible(open && cup == 0);
    button->Properties().SetByName("passed", cup > 0 ? "true" : "false");
    if (cGameObject* route = button->FindChild("route")) {
        route->SetVisible(open);
        if (open) {
            if (cGameObject* available = route->FindChild("available"))
                available->SetVisible(cup == 0);
            if (cGameObject* complete = route->FindChild("complete"))
                complete->SetVisible(cup > 0);
        }
    }
}

void cLevelMapForm::RefreshRoutes() {
    const cGameProfile* profile = cGameProfile::s_current;
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    for (cGameObject* route : m_routes) {
        const bool bought = IsResearched(route->GetName());
        route->SetVisible(bought);
        cGameObject* buy = FindChild("buy_" + route->GetName());
        if (!buy)
            continue;
        buy->SetVisible(!bought);
        const ResearchRecord* research = catalogue ? catalogue->FindResearch(route->GetName()) : nullptr;
        // Without a catalogue entry there is no price to judge by, so the buy button keeps its
        // enabled state.
        if (bought || !research)
            continue;
        // Routes are paid in research points, so they are judged by them.
        bool enabled = profile && research->money_fast <= profile->m_researchPoints;
        // Besides the price, each listed requirement has to be researched, and a single missing
        // one disables the button. Without a profile it is disabled from the start.
        for (const std::string& requirement : research->buildings)
            enabled = enabled && IsResearched(requirement);
        buy->SetEnabled(enabled);
    }
}

void cLevelMapForm::ShowLocationButtons() {
    if (cGlobalPanel::s_technologiesOpen)
        return;
    const cGameProfile* profile = cGameProfile::s_current;
    const int highest = profile ? cGameProfile::GetHighestLocation(profile->m_locationResults) : 0;
    // Shows the completed groups and the one after them. With groups of five, a highest location
    // of 7 gives 7 / 5 * 5 + 5 = 10, so ten buttons are shown; without a profile it is 5.
    const size_t limit = static_cast<size_t>(highest / kGroupSize * kGroupSize + kGroupSize);
    for (size_t i = 0; i < m_locations.size(); ++i) {
        const bool shown = i < limit;
        m_locations[i]->SetVisible(shown);
        if (cGameObject* shadow = FindShadow(m_locations[i]->GetName()))
            shadow->SetVisible(shown);
    }
}

// A shadow copy is enabled only while its location is not playable, so a hit on one is a click on
// a locked location. The search ends at the first hit, even when that one is not reported, so
// overlapping copies give one event at most.
void cLevelMapForm::ReportDisabledClick() {
    if (!m_shadow)
        return;
    for (cGameObject* copy : m_shadow->GetChildren()) {
        if (!copy->IsEnabled() || !copy->IsEffectivelyVisible() || !pointer::HitsLocalBox(*copy))
            continue;
        if (cPlayerGate::AllowsInput() && copy->GetName() != kSilentShadow)
            FireWith(kDisabledLevelEvent, copy);
        return;
    }
}

// Locked locations are looked at before the base form gets the input. When the player gate holds
// input back, the method returns true without passing anything on to the buttons.
bool cLevelMapForm::OnInput() {
    if (pointer::LeftPressed())
        ReportDisabledClick();
    if (!cPlayerGate::AllowsInput())
        return true;
    return cGameForm::OnInput();
}

void cLevelMapForm::OnLocationClick(cGameObject* button) { StartLocation(button->GetName()); }

void cLevelMapForm::StartLocation(const std::string& name) {
    // A true answer means that the gate has taken over the start, so no zoom begins here.
    if (cPlayerGate::OfferLevelStart(name))
        return;
    BeginZoom(name);
}

// Does not ask the player gate, unlike StartLocation, but insists on a working map, no start
// already pending and an existing button, because the level-run event later carries that button.
// False means that nothing was begun.
bool cLevelMapForm::ZoomInto(const std::string& name) {
    if (GetState() != kWorking || !m_pendingLocation.empty() || !FindLocationButton(name))
        return false;
    BeginZoom(name);
    return true;
}

void cLevelMapForm::BeginZoom(const std::string& name) {
    m_pendingLocation = name;
    // The level's start builds its scene in the frame the zoom ends, with
    // its script's loading: what the scene reads from files comes now, and
    // its pictures decode on other threads while the zoom plays.
    m_levelAhead = std::make_unique<cSceneLoadAhead>(name);
    // The animation is chosen by island: a location on island 2 plays "zoom_2".
    m_zoom = "zoom_" + std::to_string(GetLocation(name).m_island);
    // This just requests the zoom. Update starts it once the global panel, closed below, is no
    // longer visible.
    m_zoomStart = true;
    if (m_globalPanel)
        m_globalPanel->Close();
    if (m_hints)
        m_hints->HideHint();
    cPlayerGate::HideMarkers();
    // Stays off until the next Show, so that no other location is chosen during the zoom.
    SetEnabled(false);
}

// Picks the profile's next location. If it is playable, this acts like a click on its button; if
// not, it fires the event that a click on a locked location's copy fires.
void cLevelMapForm::OnStartClick(cGameObject*) {
    const cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return;
    const std::string name = profile->GetNextLocationName();
    if (IsLocationPlayable(GetLocation(name)))
        StartLocation(name);
    else if (cGameObject* copy = FindShadow(name))
        FireWith(kDisabledLevelEvent, copy);
}

void cLevelMapForm::OnBuyRouteClick(cGameObject* button) {
    const std::string& name = button->GetName();
    // Drops the four characters of "buy_", so buy_route_2 becomes route_2. A name no longer than
    // the prefix is ignored.
    if (name.size() > 4)
        if (cGameObject* route = FindRoute(name.substr(4)))
            FireWith(kBuyRouteEvent, route);
    // The event's handler may have changed the profile, so the routes and locations are worked out
    // again.
    Refresh();
}

void cLevelMapForm::OnFakeFinalClick(cGameObject*) { CallMainScript("on_fake_button"); }

// Fires the level-run event at once, without the zoom or the closing of the map that ZoomInto
// leads to. False means that there is no such button.
bool cLevelMapForm::RunLevel(const std::string& name) {
    cGameObject* button = FindLocationButton(name);
    if (button)
        FireWith(kLevelRunEvent, button);
    return button != nullptr;
}

void cLevelMapForm::ApplyBonus(const std::string& name) {
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return;
    std::vector<std::string>& applied = profile->m_appliedBonuses;
    if (std::find(applied.begin(), applied.end(), name) != applied.end())
        return;
    // Saved with the player and looked through at every refresh: bounded.
    progress_limits::sStoreSize others{applied.size(), 0};
    for (const std::string& kept : applied)
        others.bytes += kept.size();
    // The limit is judged with the number of names already kept, their total length and the new
    // name's length. A refused name leaves the profile as it was.
    if (!progress_limits::Admit("apply_bonus", name, name.size(), others))
        return;
    applied.push_back(name);
    Refresh();
}

void cLevelMapForm::RemoveBonus(const std::string& name) {
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return;
    std::vector<std::string>& applied = profile->m_appliedBonuses;
    auto it = std::find(applied.begin(), applied.end(), name);
    if (it == applied.end())
        return;
    // ApplyBonus does not add a name twice, so erasing one entry is enough.
    applied.erase(it);
    Refresh();
}

void cLevelMapForm::Update(float dt) {
    // Hints are off from the moment a zoom is requested until it has ended.
    if (m_hints)
        m_hints->SetEnabled(m_zoom.empty());
    cGameForm::Update(dt);
    if (m_awardCheck)
        CheckAwards();
    // An empty name means that no zoom is wanted. Otherwise the zoom holds until the global panel
    // has finished closing.
    if (m_zoom.empty() || (m_globalPanel && m_globalPanel->IsVisible()))
        return;
    // The first pass starts the zoom and its sound, and later passes wait until neither the motion
    // nor the clip plays. The name is cleared before Close so that the next frames do not close
    // the form again.
    if (m_zoomStart) {
        PlayMotionAndClip(this, m_zoom);
        if (m_zoomSound)
            cSoundPlayer::Instance()->PlayEffect(m_zoomSound, false, 0.0f, 1.0f);
        m_zoomStart = false;
    } else if (!Motion().IsPlayingMotion(m_zoom) && !Animator().IsPlayingClip(m_zoom)) {
        m_zoom.clear();
        Close();
    }
}

void cLevelMapForm::DropLevelAhead() {
    // Leaving early also keeps the call below from dropping decodes when this map loaded nothing
    // ahead.
    if (!m_levelAhead)
        return;
    m_levelAhead.reset();
    // A level that did not start leaves its pictures untaken.
    cResourceImageTexture::DropUnclaimedDecodes();
}

bool cLevelMapForm::IsEffectAppearing() const { return m_effectForm && m_effectForm->GetState() == kAppear; }

// While the transition form is still appearing, the map is kept fully transparent and its own
// appearing does not advance. The global panel shows only after the map has fully appeared, and
// the unlock effect in turn waits for that panel.
bool cLevelMapForm::AppearStep(float dt) {
    if (IsEffectAppearing()) {
        GetTransform().SetColour(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    if (!cGameForm::AppearStep(dt))
        return false;
    GetTransform().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_globalPanel)
        m_globalPanel->Show();
    return true;
}

bool cLevelMapForm::DisappearStep(float dt) {
    if (IsEffectAppearing() || !cGameForm::DisappearStep(dt))
        return false;
    if (!m_pendingLocation.empty()) {
        // Copied and cleared before the event fires, so the handler already finds no start
        // pending.
        const std::string name = m_pendingLocation;
        m_pendingLocation.clear();
        if (cGameObject* button = FindLocationButton(name))
            FireWith(kLevelRunEvent, button);
    }
    // Dropped only after the event, because its handler builds the level and can still use the
    // pictures loaded ahead.
    DropLevelAhead();
    // The transition form was shown when the disappearing began; closing it now uncovers the
    // screen that comes next.
    if (m_effectForm)
        m_effectForm->Close();
    return true;
}

// The transition form starts together with the map's disappearing, and DisappearStep waits until
// it has appeared. The award check is just noted here and done in the next Update, outside the
// change of state.
void cLevelMapForm::OnStateChanged(int state) {
    if (state == kDisappear && m_effectForm)
        m_effectForm->Show();
    if (state == kWorking)
        m_awardCheck = true;
}

void cLevelMapForm::CheckAwards() {
    m_awardCheck = false;
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return;
    // The same rule as a completed level's: every location passed, every one gold.
    for (int32_t award : profile->AddCompletionAwards(cGameProfile::CountGameLocations()))
        if (iAwardWindow* window = cGameSide::Get().awards)
            window->ShowAward(award);
}

void cLevelMapForm::Show() {
    FireWith(kRunEvent, this);
    cPlayerGate::CloseDialogs();
    PlayMotionAndClip(this, "start");
    if (m_effect)
        m_effect->Reset();
    // Gives each research of the catalogue an entry set to false. Emplacing leaves existing
    // entries alone, so blueprints already marked keep their value.
    if (cGameProfile* profile = cGameProfile::s_current)
        if (const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated())
            for (const auto& [research, record] : catalogue->GetConfig().researches)
                profile->m_blueprints.emplace(research, false);
    // Refreshed before the base form shows, so the map appears in its current state. Bonuses on a
    // map that is still hidden switch at once and do not fade.
    Refresh();
    cGameForm::Show();
    // Clears what the last start left behind: the zoom, a level loaded ahead but not started, and
    // the disabling done by BeginZoom.
    m_zoom.clear();
    DropLevelAhead();
    SetEnabled(true);
}

void cLevelMapForm::Close() {
    cPlayerGate::CloseDialogs();
    cGameForm::Close();
    cPlayerGate::HideMarkers();
}

// The object travels as an integer holding its pointer. An event without a handler is ignored.
void cLevelMapForm::FireWith(const char* event, cGameObject* object) {
    if (cDelegatePtr handler = GetEventHandler(event))
        handler->Invoke(reinterpret_cast<intptr_t>(object));
}

void cLevelMapForm::CallMainScript(const char* function) {
    cScriptInterface* script = m_mainScript ? m_mainScript->GetInterface() : nullptr;
    if (!script) {
        LOG_WARN("No main script to call %s in\n", function);
        return;
    }
    script->Call(function);
}

// Serves both directions. When switching off, an empty delegate replaces each function, so scripts
// cannot call into a destroyed map, and a script server that does not exist is not created just
// for that.
void cLevelMapForm::RegisterScriptFunctions(bool on) {
    cScriptServer* server = on ? cScriptServer::Instance() : cScriptServer::InstanceIfCreated();
    if (!server)
        return;
    server->RegisterFunction(kRunLevelFunction, on ? MakeDelegate(this, &cLevelMapForm::ScriptRunLevel) : cDelegatePtr());
    server->RegisterFunction(kApplyBonusFunction,
                             on ? MakeDelegate(this, &cLevelMapForm::ScriptApplyBonus) : cDelegatePtr());
    server->RegisterFunction(kRemoveBonusFunction,
                             on ? MakeDelegate(this, &cLevelMapForm::ScriptRemoveBonus) : cDelegatePtr());
}

namespace {

std::string FirstString(cScriptArgs* args) {
    std::string name;
    args->GetString(1, name);
    return name;
}

} // namespace

// Not at once: a level that starts inside a script's call would run its
// script inside that call (and a level's own start could ask for itself
// without end), with the map and its panel still over it.
void cLevelMapForm::ScriptRunLevel(cScriptArgs* args) {
    // Goes through the shell and not through this form's RunLevel, which would fire the event
    // inside the script's call.
    if (iShell* shell = cGameSide::Get().shell)
        shell->RunLevel(FirstString(args));
}

void cLevelMapForm::ScriptApplyBonus(cScriptArgs* args) { ApplyBonus(FirstString(args)); }

void cLevelMapForm::ScriptRemoveBonus(cScriptArgs* args) { RemoveBonus(FirstString(args)); }
