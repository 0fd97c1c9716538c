/*
 * Decides what the hints of the levels map show: the conditions that open a location, the price of
 * a route, and the bubbles of the cloud zones. The location window and the route bubble use
 * ShowNextTo as a gate, returning before the base call when there is nothing to show and filling
 * in their contents after it. Player figures are read from the current profile at each showing, so
 * they are up to date every time the hint opens. Without a profile no figure counts as met and no
 * route as affordable.
 */
#include "game/shell/LevelCriteriaWindow.h"

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/shell/LevelMapForm.h"
#include "game/ui/InfoBubbles.h"
#include "game/ui/PopupTexts.h"

namespace {

// Cuts the blanks off the range from "from" up to, but not including, "to". If the first non-blank
// lies at or past "to" the range is blank and gives "". After that test "to" is at least 1, so to
// - 1 cannot wrap around.
std::string TrimmedPart(const std::string& text, size_t from, size_t to) {
    const size_t first = text.find_first_not_of(" \t", from);
    if (first == std::string::npos || first >= to)
        return "";
    const size_t last = text.find_last_not_of(" \t", to - 1);
    return text.substr(first, last - first + 1);
}

} // namespace

cLevelCriteriaWindow::cLevelCriteriaWindow(const std::string& sceneName, cGameObject* button, cLevelMapForm* map)
    : cHintWindow(sceneName, button), m_button(button), m_map(map) {
    // Set before the lookup below, so a button whose location the map does not know keeps kNone in
    // these fields.
    m_location.m_island = m_location.m_money = m_location.m_level = m_location.m_quest = cLocationDesc::kNone;
    BuildFromScene(sceneName);
    std::vector<cGameObject*> slots;
    if (cGameObject* root = FindChild("root"))
        root->FindNumbered(slots, "slot_", 1);
    for (cGameObject* slot : slots) {
        // The reference holds for this pass only, since the next emplace_back may move the slots.
        sSlot& entry = m_slots.emplace_back();
        entry.root = slot;
        entry.completeBack = slot->FindChild("complete_back");
        entry.check = slot->FindChild("check");
        if (cGameObject* criteria = slot->FindChild("criteria"))
            entry.criteria.assign(criteria->GetChildren().begin(), criteria->GetChildren().end());
    }
    // Copied by value: figures changed in the map's own record later do not reach this window.
    if (const cLocationDesc* location = map && button ? map->FindLocation(button->GetName()) : nullptr)
        m_location = *location;
}

bool cLevelCriteriaWindow::IsHintEnabled(const cLevelMapForm& map, const std::string& location) {
    const cLocationDesc* desc = map.FindLocation(location);
    // Island 0 needs no route; a location on island 2 asks whether "route_2" is researched. An
    // unknown location gives false.
    return desc && (desc->m_island == 0 || IsResearched("route_" + std::to_string(desc->m_island)));
}

void cLevelCriteriaWindow::ShowNextTo(cGameObject* target) {
    if (!m_map || !m_button || !IsHintEnabled(*m_map, m_button->GetName()))
        return;
    cHintWindow::ShowNextTo(target);
    std::vector<std::string> conditions;
    // Property names count from 1 and the vector from 0: "check1" lies at conditions[0] and fills
    // slot 1.
    for (size_t i = 1; i <= m_slots.size(); ++i)
        conditions.push_back(m_button->Properties().GetString("check" + std::to_string(i)));
    for (size_t i = 1; i <= m_slots.size(); ++i)
        FillSlot(i, conditions[i - 1]);
    // Comes after the base call, so the button's own matrix replaces any place that call gave the
    // window.
    GetTransform().SetWorldMatrix(m_button->GetTransform().GetWorldMatrix());
}

bool cLevelCriteriaWindow::Evaluate(cGameObject* criterion, const std::string& kind,
                                    const std::string& argument) const {
    const cGameProfile* profile = cGameProfile::s_current;
    cGameObject* text = criterion->FindChild("text");
    // Each figure beside the player's own, so a closed location says how far off it is.
    const auto figure = [text](int32_t have, int32_t need) {
        popup_text::Set(text, std::to_string(have) + "/" + std::to_string(need));
    };
    if (kind == "money") {
        // Without a profile this shows "0/500" for a need of 500, and the condition is unmet even
        // if the need is 0. With one, having exactly 500 is enough.
        figure(profile ? profile->m_wealth : 0, m_location.m_money);
        return profile && m_location.m_money <= profile->m_wealth;
    }
    if (kind == "people") {
        figure(profile ? profile->m_totalTourists : 0, m_location.m_tourists);
        return profile && m_location.m_tourists <= profile->m_totalTourists;
    }
    if (kind == "income") {
        figure(profile ? profile->m_totalIncome : 0, m_location.m_needIncome);
        return profile && m_location.m_needIncome <= profile->m_totalIncome;
    }
    if (kind == kBuildingKind) {
        // A building the scene has no line for is named by the line "name".
        const bool ownLine = criterion->FindChild(argument) != nullptr;
        for (cGameObject* child : criterion->GetChildren())
            child->SetVisible(ownLine ? child->GetName() == argument : child->GetName() == "name");
        // Only the part before "#" names the text: "hotel#2" looks up "hotel", and an argument
        // without "#" is used whole. The research test below still takes the full argument.
        if (cGameObject* name = ownLine ? nullptr : criterion->FindChild("name"))
            popup_text::SetId(name, argument.substr(0, argument.find('#')));
        return IsResearched(argument);
    }
    // A criterion of another kind has no rule here, so its slot stays unticked.
    return false;
}

void cLevelCriteriaWindow::FillSlot(size_t slot, const std::string& condition) {
    if (slot == 0 || slot > m_slots.size())
        return;
    // Only the first comma splits: "building, hotel" gives the kind "building" and the argument
    // "hotel". Without a comma the whole text is the kind and the argument is empty.
    const size_t comma = condition.find(',');
    const std::string kind = TrimmedPart(condition, 0, comma == std::string::npos ? condition.size() : comma);
    const std::string argument = comma == std::string::npos ? "" : TrimmedPart(condition, comma + 1, condition.size());
    sSlot& entry = m_slots[slot - 1];
    bool met = false;
    // Visits every criterion, not just the matching one, so a line shown for an earlier condition
    // is hidden again. If none matches, met stays false.
    for (cGameObject* criterion : entry.criteria) {
        const bool matches = criterion->GetName() == kind;
        criterion->SetVisible(matches);
        if (matches)
            met = Evaluate(criterion, kind, argument);
    }
    popup_text::Show(entry.completeBack, met);
    popup_text::Show(entry.check, met);
}

bool cLevelCriteriaWindow::IsSlotMet(size_t slot) const {
    // Reads the tick's visibility rather than testing the condition again, so the answer is as old
    // as the last FillSlot. A slot whose scene has no "check" is never met.
    return slot >= 1 && slot <= m_slots.size() && m_slots[slot - 1].check && m_slots[slot - 1].check->IsVisible();
}

cRouteBubble::cRouteBubble(const std::string& formName, const std::string& route, cGameObject* map)
    : cHintWindow(formName, map), m_route(route) {
    BuildFromScene(formName);
    m_money = FindByPath("window/money");
    m_noMoney = FindByPath("window/no_money");
    SetPlacement(kPlacement);
}

void cRouteBubble::ShowNextTo(cGameObject* target) {
    if (IsResearched(m_route))
        return;
    // Asks for the catalogue only if it already exists, so hovering over a route does not create
    // one.
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    const ResearchRecord* research = catalogue ? catalogue->FindResearch(m_route) : nullptr;
    if (!research)
        return;
    // One unresearched requirement is enough to keep the bubble closed.
    for (const std::string& requirement : research->buildings)
        if (!IsResearched(requirement))
            return;
    cHintWindow::ShowNextTo(target);
    // Routes are bought with research points.
    const cGameProfile* profile = cGameProfile::s_current;
    // A price of 30 with 30 points hides the "no_money" mark; 29 points, or no profile, shows it.
    popup_text::Show(m_noMoney, !profile || profile->m_researchPoints < research->money_fast);
    popup_text::SetInt(m_money, research->money_fast);
}

cCloudsManager::cCloudsManager(cLevelMapForm* map, cHintManager* hints) : cGameObject(kObjectName, map) {
    cResourcePtr<cSceneResource> scene(kSceneName);
    // Without the scene the manager stays in the map as an object with no zones.
    if (!scene || !scene->GetRoot()) {
        LOG_WARN("The levels map has no clouds: no scene \"%s\"\n", kSceneName);
        return;
    }
    BuildFromNode(scene->GetRoot());
    // The zones are already built at this point, so a map without a hint manager still has its
    // clouds, only no bubbles.
    if (!hints)
        return;
    // Covers the direct children only, which are the zones, and gives each a bubble of its own.
    for (cGameObject* zone : GetChildren())
        hints->AddObjectHint(zone, cHintWindowRef{new cCloudsBubble(map), nullptr});
}
