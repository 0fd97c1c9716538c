/*
 * Keeps a building's part in the tourist capacity balanced through one flag, m_capacityPending:
 * Update clears it when it adds the people, and OnProcessComplete takes people out only if it was
 * clear.
 */
#include "game/level/RatingBuilding.h"

#include <algorithm>

#include "game/level/GameSide.h"
#include "game/level/InfoTexts.h"
#include "game/level/KindAttributes.h"

namespace {

iBuildingInfoPage* RatingPage() {
    iGamePanel* panel = cGameSide::Get().panel;
    return panel ? panel->GetInfoPage() : nullptr;
}

} // namespace

// The base class is constructed before m_people, so m_kind can already be read for the count.
cRatingBuilding::cRatingBuilding(const std::string& name, cGameObject* owner)
    : cBuilding(name, owner), m_people(KindCount(m_kind, "people", 1, kMaxPeople)) {
    Properties().SetByName("click_snd", "rating_click");
}

cBuilding* cRatingBuilding::Create(const std::string& kind, cGameObject* owner) {
    return new cRatingBuilding(kind, owner);
}

void cRatingBuilding::Update(float dt) {
    cBuilding::Update(dt);
    if (!m_capacityPending || !IsOwned() || GetState() != kWorking)
        return;
    m_capacityPending = false;
    if (iResourceHud* hud = cGameSide::Get().hud)
        hud->AddTouristCapacity(m_people);
}

void cRatingBuilding::OnProcessComplete() {
    const cGameSide& side = cGameSide::Get();
    // A building demolished before its people were added takes none out. The state is read before
    // the base class handles the completed process.
    if (GetState() == kBeingDemolished && !m_capacityPending && side.hud) {
        side.hud->AddTouristCapacity(-m_people);
    } else if (GetState() == kBeingSold) {
        // Pending again, so buying it back adds the people again.
        const bool added = !m_capacityPending;
        m_capacityPending = true;
        // The capacity stops at zero: 12 less 20 people gives 0, not -8.
        if (added && side.panel)
            side.panel->SetCapacity(std::max(side.panel->GetCapacity() - m_people, 0));
    }
    cBuilding::OnProcessComplete();
}

void cRatingBuilding::BindPanelActions() {
    iBuildingInfoPage* page = RatingPage();
    if (!page)
        return;
    page->BindButton("sell", m_sellAction);
    page->BindButton("remove", m_demolishAction);
    ShowBuildingRow(false, false);
}

int cRatingBuilding::GetButtonIndex() const { return KindButtonIndex(GetName(), "raiting_button_", 20); }

void cRatingBuilding::FillInfo() {
    cGameObject* group = ShowInfoGroup(eInfoObject::kRating);
    if (!group)
        return;
    SetChildText(group, "name", "text_id", GetName());
    SetChildText(group, "bag", "text", std::to_string(m_people));
}
