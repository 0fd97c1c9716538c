/*
 * Shows the current group of researches as buttons and turns clicks into bought levels. Refresh is
 * the centre: it may move the profile to the next group, takes that group's names and sets up
 * button i for name i, a pairing that hover, click and arrow rely on. A click pays from the
 * profile, raises the level there, refreshes the tree and then runs the purchase callback. Hiding
 * is a flag that Refresh obeys, so a refresh in the meantime does not bring the buttons back.
 */
#include "game/ui/ResearchTree.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/math/Matrix.h"
#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/Resource.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/Visual.h"
#include "framework/profile/ProfileManager.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ResearchList.h"

namespace {

constexpr const char* kTreeStarMotion = "progress";
constexpr const char* kTreeProgressClip = "upgrade_progress";
constexpr const char* kTreeArrowMotion = "arrow";
// The states as used below: -1 hides the button, 0 to 2 have a level left to buy, 3 and above is
// complete.
constexpr int32_t kTreeComplete = 3;

// The profile of the current player, or null.
cGameProfile* TreeProfile() {
    // The current profile counts only while the manager names a player; s_current alone is not
    // enough.
    cProfileManager* profiles = cProfileManager::InstanceIfCreated();
    if (!profiles || profiles->GetCurrentName().empty())
        return nullptr;
    return cGameProfile::s_current;
}

void ShowChild(cGameObject* parent, const char* name, bool shown) {
    if (cGameObject* child = parent->FindChild(name))
        child->SetVisible(shown);
}

void SetChildProperty(cGameObject* parent, const char* name, const char* property, const std::string& value) {
    if (cGameObject* child = parent ? parent->FindChild(name) : nullptr)
        child->Properties().SetByName(property, value);
}

// The button's picture: the first texture of its model's first part.
void SetPicture(cGameObject* button, const std::string& texture) {
    // A missing visual, model, part, material or texture leaves the old picture in place.
    cModelInstance* model = button->GetVisual() ? button->GetVisual()->GetModel() : nullptr;
    if (!model || model->GetParts().empty() || !model->GetParts().front().GetMaterial())
        return;
    cResourcePtr<cResourceTexture> picture(texture);
    if (picture)
        model->GetParts().front().GetMaterial()->SetTexture(0, picture.Get());
}

// The price of the level after state (level 1 for an available research).
int32_t NextLevelCost(const std::string& name, int32_t state) {
    if (state >= kTreeComplete)
        return 0;
    // The state serves as the index of the next level: 0 asks for the first level's price, 2 for
    // the third's. An unavailable research (-1) is raised to 0 and so gets the first price too.
    return cResearchList::Instance()->GetCost(name, std::max(state, 0));
}

std::vector<std::string> GroupNames(int group) {
    std::vector<std::string> names;
    cResearchList::Instance()->GetGroupNames(group, names);
    return names;
}

// The requirement a closed location's "checkN" text holds: what follows its
// first blank; "" when there is none.
std::string RequirementOf(const std::string& check) {
    const size_t blank = check.find(' ');
    return blank == std::string::npos ? std::string() : check.substr(blank + 1);
}

} // namespace

cResearchTree::cResearchTree(cGameForm& panel, std::function<void()> onPurchase)
    : m_panel(panel), m_onPurchase(std::move(onPurchase)) {
    // This only finds and binds the children. The buttons get their names, prices and visibility
    // from the first Refresh, which the owner has to call.
    Build();
}

void cResearchTree::Build() {
    m_arrow = m_panel.FindByPath("line/arrow");
    m_bubble = m_panel.FindByPath("line/bubble");
    for (cGameObject* hidden : {m_arrow, m_bubble})
        if (hidden)
            hidden->SetVisible(false);
    cGameObject* line = m_panel.FindChild("line");
    // Without "line" the button list stays empty and m_effect null, and the other methods then
    // find nothing to work on.
    if (!line)
        return;
    cResourcePtr<cSceneResource> effect(kEffectScene);
    m_effect = CreateNamedObjectFromNode(effect ? effect->GetRoot() : nullptr, kEffectScene, line);
    // An empty object stands in when the scene gives none, so m_effect is null only for a panel
    // without "line".
    if (!m_effect)
        m_effect = new cGameObject(kEffectScene, line);
    m_effect->SetVisible(false);
    line->FindNumbered(m_buttons, kButtonPrefix, 0);
    for (cGameObject* button : m_buttons) {
        // SetPicture needs a material on the model's first part and skips a button without one, so
        // the materials are loaded before any refresh.
        button->LoadMaterials();
        // The delegates hold this, so the tree has to live as long as its buttons can send events.
        button->BindEvent("on_click", MakeDelegate(this, &cResearchTree::OnResearchClick));
        button->BindEvent("on_mouse_over", MakeDelegate(this, &cResearchTree::OnResearchOver));
        button->BindEvent("on_mouse_out", MakeDelegate(this, &cResearchTree::OnResearchOut));
    }
}

// Const for the tree only: the group is changed in the profile passed in.
void cResearchTree::OpenNextGroup(cGameProfile& profile) const {
    const int group = profile.GetResearchGroup();
    const cResearchList* list = cResearchList::Instance();
    if (group + 1 >= list->GetGroupCount() || !profile.AreResearchesDone(GroupNames(group)))
        return;
    const int highest = cGameProfile::GetHighestLocation(profile.m_locationResults);
    const auto& next = list->GetGroups()[static_cast<size_t>(group + 1)];
    // One item within reach opens the whole group: with items opening after 5 and 8, a highest
    // location of 5 is enough. A group without items stays closed, as any_of is false for an empty
    // list.
    if (std::any_of(next.begin(), next.end(), [&](const cResearchItem& item) { return highest >= item.m_opensAfter; }))
        profile.m_researchGroup = group + 1;
}

void cResearchTree::Refresh() {
    cGameProfile* profile = TreeProfile();
    if (!profile)
        return;
    // Has to come before the names are read, or the tree would show the finished group until the
    // next refresh.
    OpenNextGroup(*profile);
    if (m_bubble)
        m_bubble->SetVisible(false);
    // An empty group (an empty research list) shows no button.
    m_names = GroupNames(profile->GetResearchGroup());
    if (m_hidden)
        HideArrow();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (i < m_names.size() && !m_hidden)
            RefreshButton(m_buttons[i], m_names[i], *profile);
        else
            m_buttons[i]->SetVisible(false);
    }
}

// With a price of 4 at level 1, 3 points disable the button and show "no_stars", while 4 points
// enable it. At level 3 the price is 0: "done" shows, the button is disabled and the cost text is
// empty.
void cResearchTree::RefreshButton(cGameObject* button, const std::string& name, const cGameProfile& profile) {
    const int32_t state = profile.GetResearchState(name);
    const int32_t cost = NextLevelCost(name, state);
    const bool complete = state >= kTreeComplete;
    const bool affordable = complete || cost <= profile.m_researchPoints;
    SetPicture(button, kPicturePrefix + name);
    button->SetVisible(state != -1);
    ShowChild(button, "done", complete);
    button->SetEnabled(affordable && !complete);
    ShowChild(button, "no_stars", !affordable);
    if (cGameObject* star = button->FindChild("star")) {
        // Play selects the motion, Stop halts it and the seek then sets the pose, so the seek must
        // come last. Level 2 is posed at 2.0, and an unavailable research at 0.0.
        star->Motion().Play(kTreeStarMotion);
        star->Motion().Stop();
        star->Motion().SeekMotion(kTreeStarMotion, static_cast<float>(std::clamp(state, 0, kTreeComplete)));
    }
    if (cGameObject* bar = button->FindChild("progress_bar")) {
        bar->Animator().PlayClip(kTreeProgressClip);
        bar->Animator().PauseClip(kTreeProgressClip);
        // Level 2 gives 2 / 3, about 0.67 of the clip. The divisor is the number of levels and has
        // to change together with kTreeComplete.
        bar->Animator().SetClipTimeNormalizedFor(kTreeProgressClip, static_cast<float>(std::max(state, 0)) / 3.0f);
    }
    SetChildProperty(button, "title", "text_id", name);
    SetChildProperty(button, "cost", "text", cost > 0 ? IntToText(cost) : std::string());
}

int cResearchTree::IndexOf(const cGameObject* button) const {
    auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    return it == m_buttons.end() ? -1 : static_cast<int>(it - m_buttons.begin());
}

std::string cResearchTree::NameAt(const cGameObject* button) const {
    const int index = IndexOf(button);
    return index >= 0 && static_cast<size_t>(index) < m_names.size() ? m_names[static_cast<size_t>(index)]
                                                                      : std::string();
}

void cResearchTree::OnResearchClick(cGameObject* button) {
    cGameProfile* profile = TreeProfile();
    // The name comes from the last refresh, so the level bought belongs to the research the button
    // was showing.
    const std::string name = NameAt(button);
    if (!profile || name.empty())
        return;
    const int32_t state = profile->GetResearchState(name);
    const int32_t cost = NextLevelCost(name, state);
    // An enabled button is affordable; a click that comes otherwise (a
    // script, a stale button) never takes the points below zero.
    if (state < 0 || state >= kTreeComplete || cost > profile->m_researchPoints) {
        LOG_MSG("Research \"%s\" at level %d is not for sale now\n", name.c_str(), state);
        return;
    }
    // The guard above ensures the price does not exceed the points. With 10 points and a price of
    // 4 at level 1, the profile ends with 6 points and level 2.
    profile->m_researchPoints -= cost;
    profile->m_researchLevels[name] = state + 1;
    LOG_MSG("Research level bought: %s %d\n", name.c_str(), state + 1);
    // The arrow pointed at what a closed location lacks: buying that level
    // answers it, and it would otherwise stay over the tree for good.
    if (button == m_arrowTarget)
        HideArrow();
    if (m_effect) {
        // The effect and the buttons hang under the same "line", so the button's local place can
        // be used directly. Only the translation is taken, which keeps the button's scale and
        // rotation off the effect.
        const cVector3 at = button->GetTransform().GetLocalMatrix().GetTranslation();
        m_effect->GetTransform().SetLocalMatrix(MatrixTranslation(at.x, at.y, at.z));
        m_effect->SetVisible(true);
        m_effect->Animator().PlayClip(kBuyEffect);
        m_effect->Motion().Play(kBuyEffect);
    }
    // Runs before the callback, so whoever is told of the purchase finds the tree and its group
    // already up to date.
    Refresh();
    if (m_onPurchase)
        m_onPurchase();
}

void cResearchTree::OnResearchOver(cGameObject* button) {
    if (!m_bubble || !button)
        return;
    SetChildProperty(m_bubble, "title", "text_id", NameAt(button));
    // Only x and y are replaced in the bubble's own matrix, so it keeps its scale, rotation and
    // depth.
    cMatrix place = m_bubble->GetTransform().GetWorldMatrix();
    const cVector3 at = button->GetTransform().GetWorldMatrix().GetTranslation();
    place.m41 = at.x;
    place.m42 = at.y;
    m_bubble->GetTransform().SetWorldMatrix(place);
    m_bubble->SetVisible(true);
}

void cResearchTree::OnResearchOut(cGameObject*) {
    if (m_bubble)
        m_bubble->SetVisible(false);
}

// Hiding also drops the arrow and its target; showing the tree again restores the buttons but not
// the arrow.
void cResearchTree::SetHidden(bool hidden) {
    m_hidden = hidden;
    Refresh();
}

void cResearchTree::HideArrow() {
    if (m_arrow)
        m_arrow->SetVisible(false);
    m_arrowTarget = nullptr;
}

// Tries "check1" and then "check2". A requirement that is met, or whose button is not shown,
// passes on to the next one, and when neither answers the arrow is left as it was.
bool cResearchTree::PointAtMissingResearch(cGameObject* location) {
    cGameProfile* profile = TreeProfile();
    if (!location || !m_arrow || !profile)
        return false;
    const std::vector<std::string> names = GroupNames(profile->GetResearchGroup());
    for (const char* check : {"check1", "check2"}) {
        const std::string requirement = RequirementOf(location->Properties().GetString(check));
        if (requirement.empty() || IsResearched(requirement))
            continue;
        // A check text of "need inn#2" leaves the requirement "inn#2", which IsResearched takes
        // whole. The group's names are searched without the level, so here it becomes "inn".
        const std::string research = requirement.substr(0, requirement.find('#'));
        const auto it = std::find(names.begin(), names.end(), research);
        const size_t index = static_cast<size_t>(it - names.begin());
        if (it == names.end() || index >= m_buttons.size() || !m_buttons[index]->IsVisible())
            continue;
        const cVector3 at = m_buttons[index]->GetTransform().GetWorldMatrix().GetTranslation();
        m_arrow->GetTransform().SetWorldMatrix(MatrixTranslation(at.x, at.y, at.z));
        // The base pose is taken after the move and before the motion starts, so that the motion
        // plays around the new button and not around an earlier place.
        m_arrow->Motion().CaptureBasePose(true);
        m_arrow->SetVisible(true);
        m_arrowTarget = m_buttons[index];
        m_arrow->Motion().Play(kTreeArrowMotion);
        return true;
    }
    return false;
}
