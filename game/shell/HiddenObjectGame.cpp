/*
 * Runs a round as two lists of timed records, flights and fades, over a table of slots collected
 * once from the scene. Show puts the scene objects back and empties both lists. A click clears the
 * found item's enabled flag, which is the only mark of a find, and adds one flight and two fades.
 * Advance steps these records until they drop out, and the round is won once both lists are empty
 * and no item is still enabled. Slots and records hold plain pointers into the scene, so they are
 * usable only while those objects exist.
 */
#include "game/shell/HiddenObjectGame.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneResource.h"

namespace {

const char* const kEffectScene = "ispy_sfx";

void PlaceIspyObject(cGameObject* object, const cVector3& p) {
    object->GetTransform().SetWorldMatrix(MatrixTranslation(p.x, p.y, p.z));
}

cVector3 IspyWorldPosition(const cGameObject* object) { return object->GetTransform().GetWorldMatrix().GetTranslation(); }

// White at the given opacity: an item's or outline's look is its model's.
void SetIspyAlpha(cGameObject* object, float alpha) { object->GetTransform().SetColour(1.0f, 1.0f, 1.0f, alpha); }

// Steps every record in order and drops those whose step answers true; the
// others keep their order.
template <class T, class Step>
void StepIspyRecords(std::vector<T>& records, Step step) {
    // Compacts in place: kept never passes i, so no unread record is overwritten. If B of A, B, C
    // is done, C moves to index 1 and the size becomes 2. A step must not add to the same vector,
    // as that could move the records under it.
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (!step(records[i]))
            records[kept++] = records[i];
    records.resize(kept);
}

cGameObject* BuildIspyEffect(cGameObject* form) {
    auto* effect = new cGameObject("effect", form);
    cResourcePtr<cSceneResource> scene(kEffectScene);
    // A missing scene or root leaves the effect object empty but not null, so Find can still place
    // it.
    if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr)
        effect->BuildFromNode(root);
    return effect;
}

} // namespace

cHiddenObjectGame::cHiddenObjectGame(const std::string& sceneName, cScriptInterface* script,
                                     const std::string& callback, cGameObject* parent)
    : cMiniGameWindow(sceneName, script, callback, parent) {
    CollectSlots();
}

cHiddenObjectGame::~cHiddenObjectGame() = default;

void cHiddenObjectGame::CollectSlots() {
    cGameObject* back = FindChild("back");
    cGameObject* inventory = FindByPath("back/interface/inventory");
    if (!back || !inventory) {
        LOG_ERR("Hidden-object scene \"%s\" lacks \"back\" or \"back/interface/inventory\"\n", GetName().c_str());
        return;
    }
    for (cGameObject* slotObject : inventory->GetChildren()) {
        sSlot slot;
        slot.slot = slotObject;
        // The slot's name is the only link between the bar and the picture, so renaming one side
        // alone drops the pair from the game.
        slot.item = back->FindChild(slotObject->GetName());
        slot.icon = slotObject->FindChild("item");
        slot.outline = slotObject->FindChild("contour");
        if (!slot.item || !slot.icon || !slot.outline) {
            LOG_WARN("Hidden-object scene \"%s\": slot \"%s\" lacks its item, \"item\" or \"contour\"; left out\n",
                     GetName().c_str(), slotObject->GetName().c_str());
            continue;
        }
        // Taken before any find, because Find and the flight overwrite the icon's world matrix and
        // Show needs the resting place again.
        slot.iconHome = slot.icon->GetTransform().GetLocalMatrix();
        // Each slot has an effect of its own, so items found in quick succession can play theirs
        // side by side.
        slot.effect = BuildIspyEffect(this);
        m_slots.push_back(slot);
    }
}

void cHiddenObjectGame::Show() {
    cMiniGameWindow::Show();
    // Records left from an unfinished round would go on moving icons and hiding items that are
    // reset below.
    m_flights.clear();
    m_fades.clear();
    for (sSlot& slot : m_slots) {
        slot.outline->SetVisible(true);
        SetIspyAlpha(slot.outline, 1.0f);
        slot.icon->SetVisible(false);
        slot.icon->GetTransform().SetLocalMatrix(slot.iconHome);
        slot.item->SetVisible(true);
        slot.item->SetEnabled(true);
        SetIspyAlpha(slot.item, 1.0f);
    }
    // Nothing to find is no win: the round ends as it began.
    if (m_slots.empty()) {
        LOG_ERR("Hidden-object round \"%s\" has nothing to find; it ends at once\n", GetName().c_str());
        // Without slots both lists are empty and no item is left, which Advance would take for a
        // win.
        EndWithNothingToPlay();
    }
}

bool cHiddenObjectGame::OnInput() {
    if (!IsFinished() && ClickedOnTop()) {
        for (sSlot& slot : m_slots) {
            // A found item stays visible while it fades; the enabled test keeps a second click
            // from finding it again.
            if (slot.item->IsEnabled() && pointer::HitsOwnModel(*slot.item)) {
                Find(slot);
                break;
            }
        }
    }
    return cMiniGameWindow::OnInput();
}

void cHiddenObjectGame::Find(sSlot& slot) {
    slot.item->SetEnabled(false);
    const cVector3 p = IspyWorldPosition(slot.item);
    // Must be read before the icon is moved onto the item, or start and target would be the same
    // point.
    const cVector3 t = IspyWorldPosition(slot.icon);
    // The icon shows on the found item until its flight begins.
    PlaceIspyObject(slot.icon, p);
    PlaceIspyObject(slot.effect, {p.x, p.y, kEffectZ});
    PlayAnimation(slot.effect, kEffectScene);
    slot.icon->SetVisible(true);
    // Both ends take kEffectZ, so the depth stays the same throughout the flight and only x and y
    // change.
    m_flights.push_back({{p.x, p.y, kEffectZ}, {t.x, t.y, kEffectZ}, slot.icon, slot.effect, 0.0f});
    m_fades.push_back({0.0f, slot.item});
    m_fades.push_back({0.0f, slot.outline});
}

void cHiddenObjectGame::Advance(float dt) {
    AdvanceFlights(dt);
    AdvanceFades(dt);
    // Tested after both lists are stepped, so the win comes in the same update in which the last
    // record drops out.
    if (m_flights.empty() && m_fades.empty() && !AnyItemLeft())
        Win();
}

void cHiddenObjectGame::AdvanceFlights(float dt) {
    const auto landed = [dt](sFlight& f) {
        // The icon waits on the item while the find effect plays.
        if (IsPlayingAnimation(f.effect, kEffectScene))
            return false;
        // Time counts only once the effect has ended, so the full flight time follows however long
        // the effect plays.
        f.elapsed += dt;
        if (f.elapsed >= kFlightSeconds) {
            // Snaps to the target, since the last step usually goes past the end: 0.48 s plus 0.05
            // s would give a factor of 1.06.
            PlaceIspyObject(f.icon, f.target);
            return true;
        }
        // Straight line at even speed: from x 100 to 500, 0.125 s of the 0.5 s gives 100 + 400 *
        // 0.25 = 200.
        PlaceIspyObject(f.icon, f.start + (f.target - f.start) * (f.elapsed / kFlightSeconds));
        return false;
    };
    StepIspyRecords(m_flights, landed);
}

void cHiddenObjectGame::AdvanceFades(float dt) {
    const auto faded = [dt](sFade& f) {
        f.elapsed += dt;
        if (f.elapsed > kFadeSeconds) {
            SetIspyAlpha(f.object, 0.0f);
            f.object->SetVisible(false);
            return true;
        }
        // After 0.1 s of 0.4 s the opacity is 0.75. At exactly 0.4 s it reaches 0 here, and the
        // object is hidden on the next step.
        SetIspyAlpha(f.object, 1.0f - f.elapsed / kFadeSeconds);
        return false;
    };
    StepIspyRecords(m_fades, faded);
}

bool cHiddenObjectGame::AnyItemLeft() const {
    return std::any_of(m_slots.begin(), m_slots.end(), [](const sSlot& s) { return s.item->IsEnabled(); });
}
