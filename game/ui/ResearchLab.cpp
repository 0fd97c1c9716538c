/*
 * Runs the research lab's screen on top of the profile, which holds the points, the bought
 * blueprints and the one running research. The constructor builds the scene and binds the clicks;
 * a purchase changes the profile first and then calls RefreshItems, which derives the look of the
 * items from it. Update compares the profile with what is shown and calls ShowRunning or
 * HideRunning, so a research that ends elsewhere is noticed too. Show and Close start the
 * transition form, and AppearStep and DisappearStep wait for its state before the lab itself
 * appears or goes.
 */
#include "game/ui/ResearchLab.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/math/Matrix.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/PlayerGate.h"
#include "game/ui/ResearchPopups.h"
#include "game/ui/TimeText.h"

namespace {

constexpr const char* kLabProgressClip = "income";
// The bar's own keyframes: a flat bar has no clip to pose, so it follows the
// research through its motion of the same name.
constexpr const char* kLabProgressMotion = "income";
constexpr const char* kLabMainAnimation = "main";
constexpr const char* kLabBuyAnimation = "research_buy";
constexpr const char* kItemEffectScene = "research_sfx";
constexpr int kEffectSortKey = 10;
constexpr const char* kLabTemplates[] = {"raiting_info", "hotel_info", "bonus_info", "income_info"};

// May be null, so callers test it; ShowRunning does not, because Update calls it only with a
// profile present.
cGameProfile* LabProfile() { return cGameProfile::s_current; }

void ShowLabChild(cGameObject* parent, const char* name, bool shown) {
    if (cGameObject* child = parent ? parent->FindChild(name) : nullptr)
        child->SetVisible(shown);
}

void ShowIf(cGameObject* object, bool shown) {
    if (object)
        object->SetVisible(shown);
}

void SetLabText(cGameObject* object, const char* property, const std::string& value) {
    if (object)
        object->Properties().SetByName(property, value);
}

// A child built from a scene under the item (a plain object without the scene).
cGameObject* AddSceneChild(cGameObject* item, const char* name, const std::string& scene) {
    cResourcePtr<cSceneResource> resource(scene);
    cGameObject* child = CreateNamedObjectFromNode(resource ? resource->GetRoot() : nullptr, name, item);
    // The fallback object means the result is not null, which lets BuildItem chain calls on it
    // without a test.
    return child ? child : new cGameObject(name, item);
}

} // namespace

// The window starts without a parent and only queues its move under the real one as the last step,
// so the tree receives it fully built.
cResearchLabForm::cResearchLabForm(const std::string& name, cGameObject* parent) : cGameWindow(name, nullptr) {
    cResourcePtr<cSceneResource> scene(kSceneName);
    if (scene && scene->GetRoot())
        BuildFromNode(scene->GetRoot());
    else
        LOG_ERR("The research lab's scene is missing: %s\n", kSceneName);
    // Must exist before the loop over the items below, since BuildItem registers their popups with
    // it.
    m_hints = new cHintManager("hints", this);
    m_hints->SetDelay(0.0f);
    m_back = FindChild("back");
    m_left = FindByPath("back/left");
    m_timeText = FindByPath("back/time");
    m_pointsText = FindByPath("back/rp");
    m_nameText = FindByPath("back/name");
    m_finish = FindChild("buy");
    m_progress = FindByPath("back/research_progress");
    m_finishPopup = new cResearchTimePopup(cResearchTimePopup::kSceneName, this);
    m_finishPopup->SetArea(FindChild("board"));
    for (const char* hidden : kLabTemplates)
        ShowLabChild(this, hidden, false);
    // The texts and the back button are children of "back" as well and pass through BuildItem; a
    // click on them does nothing in OnBuy, which ignores names without a research record.
    // BuildItem parents its new objects to the item or to the lab, not to "back", whose list is
    // being walked.
    if (m_back)
        for (cGameObject* item : m_back->GetChildren())
            BuildItem(item);
    if (m_finish) {
        m_finish->BindEvent("on_click", MakeDelegate(this, &cResearchLabForm::OnFinishNow));
        m_hints->AddObjectHint(m_finish, {m_finishPopup, cDelegatePtr()});
    }
    GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, kDepth));
    FindAndBind("back/back", "on_click", MakeDelegate(this, &cResearchLabForm::OnBack));
    if (cGameObject* pictures = FindChild("pictures"))
        for (cGameObject* picture : pictures->GetChildren())
            m_pictures.push_back(picture);
    if (parent)
        cSceneManager::Instance()->QueueReparent(this, parent, cDelegatePtr());
}

cResearchLabForm::~cResearchLabForm() = default;

void cResearchLabForm::BuildItem(cGameObject* item) {
    // The children added below are not items.
    if (item == m_hints)
        return;
    item->BindEvent("on_click", MakeDelegate(this, &cResearchLabForm::OnBuy));
    AddSceneChild(item, "effect", kItemEffectScene)->SetSortKeyTree(kEffectSortKey);
    const std::string hint = item->Properties().GetString("hint");
    // An item without a hint still has its click and its effect, but gets no marks and no popup.
    // RefreshItem copes with that, as ShowLabChild skips children that are not there.
    if (hint.empty())
        return;
    const bool small = hint == "bonus";
    AddSceneChild(item, "no_stars", small ? "no_stars" : "no_stars_big")->SetVisible(false);
    AddSceneChild(item, "avail", small ? "research_available_sfx" : "research_available_big_sfx")->SetVisible(false);
    if (cResearchPopup* popup = cResearchPopup::Create(hint, item->GetName(), this))
        m_hints->AddObjectHint(item, {popup, cDelegatePtr()});
}

// Plain pointers are kept and not deleted here, so the forms must live as long as the lab may use
// them.
void cResearchLabForm::SetScreens(cGameForm* effect, cGameForm* levelMap, cGameForm* globalPanel) {
    m_effect = effect;
    m_levelMap = levelMap;
    m_globalPanel = globalPanel;
}

void cResearchLabForm::RefreshItems() {
    const cGameProfile* profile = LabProfile();
    const int32_t points = profile ? profile->m_researchPoints : 0;
    // m_shownPoints starts at -1, so the first call writes the text even for 0 points. It is
    // updated before the catalogue test; otherwise Update would see a difference and call this
    // again on each frame while there is no catalogue.
    if (points != m_shownPoints) {
        m_shownPoints = points;
        SetLabText(m_pointsText, "text", IntToText(points));
    }
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    if (!catalogue || !m_back)
        return;
    // Goes by the research table, so a research without an item of its name in "back" is passed
    // over.
    for (const auto& [name, record] : catalogue->GetConfig().researches)
        if (cGameObject* item = m_back->FindChild(name))
            RefreshItem(item, name, record);
}

// Leaves the item in one of three states: hidden while its requirements are open, done, or on
// sale. Both marks are switched off first so that the two early returns cannot leave an old one
// showing.
void cResearchLabForm::RefreshItem(cGameObject* item, const std::string& name, const ResearchRecord& record) {
    const cGameProfile* profile = LabProfile();
    ShowLabChild(item, "no_stars", false);
    ShowLabChild(item, "avail", false);
    if (!AreRequirementsDone(record)) {
        item->SetVisible(false);
        return;
    }
    item->SetVisible(true);
    if (IsResearched(name)) {
        item->SetEnabled(false);
        ShowLabChild(item, "cost", false);
        ShowLabChild(item, "done", true);
        m_hints->SetHintEnabled(item, false);
        return;
    }
    m_hints->SetHintEnabled(item, true);
    ShowLabChild(item, "cost", true);
    if (cGameObject* cost = item->FindChild("cost"))
        cost->Properties().SetByName("text", IntToText(record.money_time));
    ShowLabChild(item, "done", false);
    // With 50 points a price of 50 is affordable and 51 is not. While a research runs, an
    // affordable item with a time is disabled but does not show "no_stars", as that mark speaks of
    // points alone.
    const bool affordable = profile && record.money_time <= profile->m_researchPoints;
    // One timed research at a time; those done at once stay on sale.
    const bool enabled = affordable && !(profile->m_researchRunning && record.time > 0.0f);
    item->SetEnabled(enabled);
    ShowLabChild(item, "avail", enabled);
    ShowLabChild(item, "no_stars", !affordable);
}

// Takes money_time from the points and then either records the research as running in the profile
// or, for time 0, marks the blueprint as bought at once. The checks come before the first change,
// so a refused click leaves the profile untouched.
void cResearchLabForm::OnBuy(cGameObject* item) {
    cGameProfile* profile = LabProfile();
    const ResearchRecord* record = item ? FindResearchRecord(item->GetName()) : nullptr;
    if (!profile || !record || IsResearched(item->GetName()))
        return;
    const std::string& name = item->GetName();
    // A disabled item takes no click; one that comes anyway neither goes
    // into debt nor replaces the running research.
    if (record->money_time > profile->m_researchPoints || (record->time > 0.0f && profile->m_researchRunning)) {
        LOG_MSG("The research \"%s\" cannot start now\n", name.c_str());
        return;
    }
    profile->m_researchPoints -= record->money_time;
    if (record->time > 0.0f) {
        profile->m_researchName = name;
        profile->m_researchElapsed = 0.0f;
        profile->m_researchRunning = true;
        // Set here and not left to ShowRunning: if the research ends before the next Update,
        // HideRunning still gets its turn.
        m_runningShown = true;
        LOG_MSG("%s%s\n", kResearchStartedLine, name.c_str());
    } else {
        profile->m_blueprints[name] = true;
        LOG_MSG("%s%s\n", kResearchDoneLine, name.c_str());
    }
    item->Motion().Play(kLabBuyAnimation);
    item->Animator().PlayClip(kLabBuyAnimation);
    RefreshItems();
}

// Charges the full money_fast however far the research has come, on top of the money_time paid at
// the start: 80 points with a money_fast of 60 leave 20. The running parts stay on screen until
// the next Update finds the flag cleared and calls HideRunning.
void cResearchLabForm::OnFinishNow(cGameObject*) {
    cGameProfile* profile = LabProfile();
    if (!profile || !profile->m_researchRunning)
        return;
    const std::string name = profile->m_researchName;
    const ResearchRecord* record = FindResearchRecord(name);
    if (!record || IsResearched(name) || record->money_fast > profile->m_researchPoints)
        return;
    profile->m_researchPoints -= record->money_fast;
    profile->m_researchRunning = false;
    profile->m_blueprints[name] = true;
    LOG_MSG("%s%s\n", kResearchDoneLine, name.c_str());
    RefreshItems();
}

// Checks only money_fast and ignores the record's time, so a route can be bought while a research
// runs.
void cResearchLabForm::OnBuyRoute(cGameObject* route) {
    cGameProfile* profile = LabProfile();
    const ResearchRecord* record = route ? FindResearchRecord(route->GetName()) : nullptr;
    if (!profile || !record || IsResearched(route->GetName()))
        return;
    if (record->money_fast > profile->m_researchPoints) {
        LOG_MSG("The route \"%s\" costs more research points than there are\n", route->GetName().c_str());
        return;
    }
    // Bought outright: a running research goes on as it was.
    profile->m_researchPoints -= record->money_fast;
    profile->m_blueprints[route->GetName()] = true;
    LOG_MSG("%s%s\n", kResearchDoneLine, route->GetName().c_str());
    RefreshItems();
}

void cResearchLabForm::Update(float dt) {
    cGameWindow::Update(dt);
    const cGameProfile* profile = LabProfile();
    // Catches points that changed outside the lab's own handlers, which could make items
    // affordable or too dear.
    if (profile && profile->m_researchPoints != m_shownPoints)
        RefreshItems();
    if (profile && profile->m_researchRunning)
        ShowRunning();
    else if (m_runningShown)
        HideRunning();
}

// Called on each Update while a research runs, so the costlier steps are tied to a change: the
// popup is given its research when "buy" turns visible, and the name is written when it differs
// from m_shownName.
void cResearchLabForm::ShowRunning() {
    const cGameProfile& profile = *LabProfile();
    const std::string& name = profile.m_researchName;
    ShowIf(m_progress, true);
    if (m_finish && !m_finish->IsVisible()) {
        m_finish->SetVisible(true);
        m_finishPopup->SetResearch(name);
    }
    for (cGameObject* picture : m_pictures)
        picture->SetVisible(picture->GetName() == name);
    if (name != m_shownName) {
        m_shownName = name;
        SetLabText(m_nameText, "text_id", name);
    }
    ShowIf(m_left, true);
    m_runningShown = true;
    const ResearchRecord* record = FindResearchRecord(name);
    // Without a record there is no time or price to show; the time text, the button's state and
    // the bar stay as they were.
    if (!record)
        return;
    if (m_finish)
        m_finish->SetEnabled(profile.m_researchPoints >= record->money_fast);
    SetTimeText(record->time - profile.m_researchElapsed, m_timeText);
    // At 30 of 120 the text gets the remaining 90 and the bar stands at 0.25. A time of 0 counts
    // as complete, which avoids dividing by zero, and the clamp holds the bar at 1 when the
    // elapsed time runs past the end.
    const float progress = record->time > 0.0f ? profile.m_researchElapsed / record->time : 1.0f;
    PoseProgress(std::clamp(progress, 0.0f, 1.0f));
}

void cResearchLabForm::PoseProgress(float fraction) {
    Animator().SetClipTimeNormalizedFor(kLabProgressClip, fraction);
    if (m_progress)
        m_progress->Motion().SeekMotionNormalized(kLabProgressMotion, fraction);
}

void cResearchLabForm::ShowRunningParts(bool shown) {
    ShowIf(m_progress, shown);
    ShowIf(m_finish, shown);
    ShowIf(m_left, shown);
    for (cGameObject* picture : m_pictures)
        picture->SetVisible(shown);
}

void cResearchLabForm::HideRunning() {
    ShowRunningParts(false);
    SetLabText(m_timeText, "text", std::string());
    SetLabText(m_nameText, "text", std::string());
    // Forgetting the name makes ShowRunning write it again even if the same research is shown
    // next.
    m_shownName.clear();
    PoseProgress(0.0f);
    m_runningShown = false;
    // The end of a timed research lets the other affordable timed ones go on sale again, so the
    // items need a new pass.
    RefreshItems();
}

void cResearchLabForm::Show() {
    cGameWindow::Show();
    RefreshItems();
    // The running parts start hidden even if a research is under way; the next Update brings them
    // back. Hiding "buy" also makes ShowRunning hand its popup the current research again.
    ShowIf(m_progress, false);
    ShowIf(m_finish, false);
    ShowIf(m_left, false);
    // Started and paused at once so that the clip does not run by itself: its position comes from
    // PoseProgress alone.
    Animator().PlayClip(kLabProgressClip);
    Animator().PauseClip(kLabProgressClip);
    if (m_progress) {
        m_progress->Motion().Play(kLabProgressMotion);
        m_progress->Motion().Stop();
    }
    PoseProgress(0.0f);
    for (cGameObject* picture : m_pictures)
        picture->SetVisible(false);
    if (m_effect)
        m_effect->Show();
    Animator().PlayClip(kLabMainAnimation);
    Motion().Play(kLabMainAnimation);
}

// The transition form is shown for leaving as it was for entering, and DisappearStep then follows
// it.
void cResearchLabForm::Close() {
    cGameWindow::Close();
    if (m_effect)
        m_effect->Show();
}

bool cResearchLabForm::IsEffect(int state) const { return m_effect && m_effect->GetState() == state; }

// Keeps the lab fully transparent while the transition form is still appearing, and returns false
// without the base step. Once that form is working it is told to close, the global panel is hidden
// and the lab turns opaque in the same call. Without a transition form the base step runs from the
// start.
bool cResearchLabForm::AppearStep(float dt) {
    if (IsEffect(kAppear)) {
        GetTransform().SetColour(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    if (IsEffect(kWorking)) {
        m_effect->Close();
        if (m_globalPanel)
            m_globalPanel->SetVisible(false);
    }
    GetTransform().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    return cGameWindow::AppearStep(dt);
}

// The mirror of AppearStep: the lab stays opaque until the transition form has finished appearing,
// and only then turns transparent and lets the base step run.
bool cResearchLabForm::DisappearStep(float dt) {
    if (IsEffect(kAppear)) {
        GetTransform().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        return false;
    }
    if (IsEffect(kWorking))
        m_effect->Close();
    GetTransform().SetColour(0.0f, 0.0f, 0.0f, 0.0f);
    return cGameWindow::DisappearStep(dt);
}

void cResearchLabForm::OnBack(cGameObject*) {
    Close();
    if (m_levelMap)
        m_levelMap->Show();
    if (m_globalPanel)
        m_globalPanel->SetVisible(true);
}

bool cResearchLabForm::OnInput() {
    // Returning true here keeps the input from the window's own handling, so no item or button of
    // the lab gets it.
    if (!cPlayerGate::AllowsInput())
        return true;
    return cGameWindow::OnInput();
}
