/*
 * Runs the technologies screen and keeps the models on the levels map in step with the player's
 * research. The profile's levels and points are the shared state: Buy() changes them, then
 * RefreshItems() and RefreshButtons() read them back. Buttons and models share Buy() and the
 * bubble, since the spec building is taken from the object's name. The build parent must be set
 * before the effect or any model can be created.
 */
#include "game/shell/TechnologiesForm.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ResearchList.h"
#include "game/shell/StandInForms.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PlayerGate.h"

namespace {

// A button's or model's spec building: its name up to its last "_".
std::string SpecOf(const cGameObject* object) {
    const std::string& name = object->GetName();
    // A model "eff_2" gives "eff"; a button "eff" has no "_" and is returned whole.
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? name : name.substr(0, cut);
}

// Without a profile the level reads as kResearchComplete, while Points() gives 0.
int32_t LevelOf(const std::string& spec) {
    const cGameProfile* profile = cGameProfile::s_current;
    return profile ? profile->GetResearchState(spec) : cGameProfile::kResearchComplete;
}

int32_t Points() {
    const cGameProfile* profile = cGameProfile::s_current;
    return profile ? profile->m_researchPoints : 0;
}

std::vector<std::string> SpecNames() {
    std::vector<std::string> names;
    cResearchList::Instance()->GetSpecBuildingNames(names);
    return names;
}

void PlayBoth(cGameObject* object, const std::string& name) {
    object->Animator().PlayClip(name);
    object->Motion().Play(name);
}

} // namespace

cTechnologiesForm::cTechnologiesForm(cGameObject* parent)
    : cGameWindow(kFormName, nullptr), m_technologiesScene(kModelsScene) {
    // Comes first because BindButtons() and the search for "close" need the children this creates.
    BuildFormFromScene(this, kSceneName);
    BindButtons();
    if (cGameObject* close = FindChild("close"))
        close->BindEvent("on_click", MakeDelegate(this, &cTechnologiesForm::OnCloseClick));
    SetShowSound("panel_change");
    SetCloseSound("panel_change");
    // The base class gets a null parent and the attachment is only queued, because the form may be
    // under construction on the loading thread, outside the tree.
    if (parent)
        cSceneManager::Instance()->QueueReparent(this, parent, cDelegatePtr());
}

cTechnologiesForm::~cTechnologiesForm() = default;

void cTechnologiesForm::BindButtons() {
    m_bubble = FindByPath("zaplatka/bubble");
    if (m_bubble)
        m_bubble->LoadMaterials();
    for (const std::string& name : SpecNames()) {
        cGameObject* button = FindChild(name);
        if (!button) {
            // A building without a button is skipped, so m_buttons never holds null and the loops
            // over it need no check.
            LOG_WARN("The technologies screen has no button for %s\n", name.c_str());
            continue;
        }
        m_buttons.push_back(button);
        button->LoadMaterials();
        button->BindEvent("on_click", MakeDelegate(this, &cTechnologiesForm::Buy));
    }
}

void cTechnologiesForm::CreateUpgradeEffect() {
    // A second call keeps the effect that is already there.
    if (m_upgradeEffect || !m_buildParent)
        return;
    cResourcePtr<cSceneResource> scene(kEffectScene);
    // A missing scene or root leaves the effect null; AddItem() then places models without it.
    m_upgradeEffect = scene && scene->GetRoot() ? CreateNamedObjectFromNode(scene->GetRoot(), kEffectName, m_buildParent)
                                                : nullptr;
    if (m_upgradeEffect)
        m_upgradeEffect->SetVisible(false);
}

void cTechnologiesForm::OnRun(cGameObject*) { RefreshItems(); }

cGameObject* cTechnologiesForm::FindItem(const std::string& spec) const {
    if (!m_buildParent)
        return nullptr;
    // "eff" must not find "app_effect": the name is the spec's, "_" and one digit.
    for (cGameObject* child : m_buildParent->GetChildren()) {
        const std::string& name = child->GetName();
        // For "eff" the name must be 3 + 2 = 5 characters long, so "eff_2" fits and "eff_10" does
        // not. A model marked for deletion is passed over, so a replaced one is not taken for the
        // current one.
        if (name.size() == spec.size() + 2 && name.compare(0, spec.size(), spec) == 0 && name[spec.size()] == '_' &&
            std::isdigit(static_cast<unsigned char>(name.back())) && !child->IsMarkedForDeletion())
            return child;
    }
    return nullptr;
}

void cTechnologiesForm::RefreshItems() {
    if (!m_buildParent)
        return;
    const cGameProfile* profile = cGameProfile::s_current;
    const int highest = profile ? cGameProfile::GetHighestLocation(profile->m_locationResults) : 0;
    for (const std::string& name : SpecNames()) {
        const int32_t level = LevelOf(name);
        // The map lives for the whole run: a model of the same level may be
        // the last player's, who had reached location 3.
        const bool shown = level >= 1 || highest >= 3;
        if (cGameObject* existing = FindItem(name)) {
            // The name's last character is the level: for "eff_2", '2' - '0' is 2, so the model
            // stays while the level is 2 and is replaced once it becomes 3.
            if (shown && existing->GetName().back() - '0' == level)
                continue;
            // Both m_items and m_hovered must let go of the model before it is deleted, or
            // Update() and OnInput() would use a dead pointer.
            m_items.erase(std::remove(m_items.begin(), m_items.end(), existing), m_items.end());
            if (m_hovered == existing)
                m_hovered = nullptr;
            existing->MarkForDeletion();
        }
        if (!shown)
            continue;
        // A building at level 0 gets here only once location 3 is reached, and then asks for its
        // "_0" model.
        AddItem(name + "_" + std::to_string(level));
    }
}

void cTechnologiesForm::AddItem(const std::string& key) {
    // Nodes are looked up by a path that starts with the scene's name, such as
    // "technologies/eff_2".
    const cSceneNode* node = m_technologiesScene ? m_technologiesScene->FindNode(std::string(kModelsScene) + "/" + key, nullptr)
                                                 : nullptr;
    cGameObject* item = node ? CreateNamedObjectFromNode(node, key, m_buildParent) : nullptr;
    if (!item) {
        LOG_WARN("No map model %s for the technologies\n", key.c_str());
        return;
    }
    m_items.push_back(item);
    // Only a model added while the form is in the kWorking state gets the effect. There is one
    // effect object, so when several models are added in a row it ends up at the last.
    if (GetState() != kWorking || !m_upgradeEffect)
        return;
    // Model and effect have the same parent, so the local position can be copied. Only z differs:
    // a model at z = 5 puts the effect at -5.
    const cMatrix& at = item->GetTransform().GetLocalMatrix();
    m_upgradeEffect->SetVisible(true);
    m_upgradeEffect->GetTransform().SetLocalMatrix(MatrixTranslation(at.m41, at.m42, at.m43 - 10.0f));
    PlayBoth(m_upgradeEffect, "upgrade_fx");
}

void cTechnologiesForm::SetButtonTexts(cGameObject* button, const std::string& key, int32_t cost) {
    if (cGameObject* title = button->FindChild("title"))
        title->Properties().SetByName("text_id", key);
    if (cGameObject* price = button->FindChild("cost"))
        price->Properties().SetByName("text", std::to_string(cost));
    // A cost equal to the points is still payable, the same rule Buy() applies.
    button->SetEnabled(cost <= Points());
    if (cGameObject* short_ = button->FindChild("no_stars"))
        short_->SetVisible(cost > Points());
}

void cTechnologiesForm::RefreshButtons() {
    for (cGameObject* button : m_buttons) {
        button->LoadMaterials();
        const std::string& name = button->GetName();
        const int32_t level = LevelOf(name);
        button->SetVisible(level < kTopLevel);
        // The text names the level to be bought, while the cost is looked up by the present one:
        // "eff" at level 1 shows "eff_2" with GetCost("eff", 1). The clamp keeps a negative level
        // out of the cost lookup.
        if (level < kTopLevel)
            SetButtonTexts(button, name + "_" + std::to_string(level + 1),
                           cResearchList::Instance()->GetCost(name, std::max(level, 0)));
    }
    if (cGameObject* points = FindByPath("zaplatka/stars/research_points"))
        points->Properties().SetByName("text", std::to_string(Points()));
}

void cTechnologiesForm::Show() {
    m_clickTimer = 0.0f;
    // Done before the base class shows the window, so it opens with current prices and points.
    RefreshButtons();
    cGameWindow::Show();
    cGlobalPanel::s_technologiesOpen = true;
    if (m_bubble)
        m_bubble->SetVisible(false);
}

void cTechnologiesForm::Close() {
    cGameWindow::Close();
    cGlobalPanel::s_technologiesOpen = false;
}

void cTechnologiesForm::ShowBubble(cGameObject* object) {
    if (!m_bubble)
        return;
    // The key is that of the next level, not the present one: "eff" at level 1 gives "eff_2".
    const std::string key = SpecOf(object) + "_" + std::to_string(LevelOf(SpecOf(object)) + 1);
    if (cGameObject* title = m_bubble->FindChild("title"))
        title->Properties().SetByName("text_id", key);
    if (cGameObject* description = m_bubble->FindChild("description"))
        description->Properties().SetByName("text_id", "research\\" + key);
    m_bubble->SetVisible(true);
    m_bubble->Motion().Play("unhide");
}

// The bubble is not made invisible here, only its "hide" motion is started. Clearing m_hovered
// lets Update() search the buttons again.
void cTechnologiesForm::HideBubble() {
    if (m_bubble)
        m_bubble->Motion().Play("hide");
    m_hovered = nullptr;
}

void cTechnologiesForm::Update(float dt) {
    cGameWindow::Update(dt);
    m_clickTimer += dt;
    // The first visible button under the pointer wins. m_hovered may also be a map model set by
    // OnInput(); the branch below ends the bubble for either kind.
    if (!m_hovered) {
        for (cGameObject* button : m_buttons)
            if (button->IsEffectivelyVisible() && pointer::HitsOwnModel(*button)) {
                ShowBubble(button);
                m_hovered = button;
                break;
            }
    } else if (!pointer::HitsOwnModel(*m_hovered)) {
        HideBubble();
    }
}

bool cTechnologiesForm::OnInput() {
    if (!cPlayerGate::AllowsInput())
        return true;
    // Loops over a copy, because Buy() reaches RefreshItems(), which removes and adds entries in
    // m_items.
    for (cGameObject* item : std::vector<cGameObject*>(m_items)) {
        if (!pointer::HitsOwnModel(*item))
            continue;
        if (pointer::LeftPressed()) {
            // The loop must end after this: the copy may still hold the model that was just
            // replaced.
            Buy(item);
            break;
        }
        ShowBubble(item);
        m_hovered = item;
    }
    return false;
}

void cTechnologiesForm::Buy(cGameObject* object) {
    if (!object || m_clickTimer < kClickGuard)
        return;
    // Restarted before the checks below, so a click refused for its level or price also starts the
    // guard time again.
    m_clickTimer = 0.0f;
    HideBubble();
    cGameProfile* profile = cGameProfile::s_current;
    // A copy of the name part, needed because RefreshItems() may mark the clicked model for
    // deletion.
    const std::string spec = SpecOf(object);
    const int32_t level = LevelOf(spec);
    if (!profile || level < 0 || level >= kTopLevel)
        return;
    const int32_t cost = cResearchList::Instance()->GetCost(spec, level);
    if (cost > profile->m_researchPoints)
        return;
    // Both values must change before the refreshes, which read them from the profile. With 5
    // points, level 1 and a cost of 3, the player is left with 2 points and level 2.
    profile->m_researchPoints -= cost;
    profile->m_researchLevels[spec] = level + 1;
    RefreshItems();
    RefreshButtons();
}
