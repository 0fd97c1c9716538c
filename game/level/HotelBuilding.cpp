/*
 * Keeps a hotel's guests and what follows from them: its income, free-places sign, bubble, info
 * page and share of the panel's tourists. Tourists are announced through m_incoming and move to
 * m_guests in InsertTourist; SetGuests then refreshes sign, income display and bubble together.
 * The constructor and destructor enter and leave a shared registry, which ForLevel,
 * CountFreePlaces and the area index read. CountGuestsMeeting goes through that index, so
 * StartFrame must run before a frame's first count: it has moved hotels indexed anew and clears
 * old highlights.
 */
#include "game/level/HotelBuilding.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "game/level/HotelAreaIndex.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/InfoTexts.h"
#include "game/level/KindAttributes.h"

namespace {

cBuildingRegistry<cHotelBuilding>& HotelRegistry() {
    // Never destroyed: buildings may outlive static teardown (the scene
    // goes with the singletons at exit).
    static auto* registry = new cBuildingRegistry<cHotelBuilding>();
    return *registry;
}

// The area index of the level that last asked, worked out again when the
// registry changes or a level frame starts (a building may have moved).
struct sAreaIndexCache {
    const cGameLevel* level = nullptr;
    uint64_t version = 0;
    bool fresh = false;
    cHotelAreaIndex index;
};

sAreaIndexCache& AreaIndexCache() {
    static auto* cache = new sAreaIndexCache();
    return *cache;
}

// One slot serves all levels, so asking for two levels in turn rebuilds it each time. A hotel that
// moves after the frame's first query is still found at its old area until StartFrame clears
// fresh.
cHotelAreaIndex& AreaIndexFor(const cGameLevel* level) {
    sAreaIndexCache& cache = AreaIndexCache();
    const uint64_t version = HotelRegistry().GetVersion();
    if (!cache.fresh || cache.level != level || cache.version != version) {
        cache.index.Rebuild([level](std::vector<cHotelAreaIndex::Entry>& entries) {
            HotelRegistry().ForEachInLevel(level, [&entries](cHotelBuilding* hotel) {
                entries.push_back({hotel, hotel->GetWorldArea()});
                return true;
            });
        });
        cache.level = level;
        cache.version = version;
        cache.fresh = true;
    }
    return cache.index;
}

} // namespace

cHotelBuilding::cHotelBuilding(const std::string& name, cGameObject* owner) : cUpgradableBuilding(name, owner) {
    if (iPopupFactory* popups = cGameSide::Get().popups)
        m_infoBubble = popups->CreateHotelBubble(this);
    if (m_infoBubble)
        AttachInfoBubble(m_infoBubble->GetWindow());
    const int places = m_kind ? m_kind->GetInt("max_people", 1) : 1;
    if (places > kMaxPlaces)
        LOG_WARN("Hotel \"%s\" promises %i places: %i kept", name.c_str(), places, kMaxPlaces);
    m_maxPeople = KindCount(m_kind, "max_people", 1, kMaxPlaces);
    const char* const incomes[] = {"income_0", "income_1", "income_2", "income_3"};
    for (int i = 0; i < 4; ++i)
        m_income[i] = KindCount(m_kind, incomes[i], 1);
    m_guests = 0;
    // Entered here and taken out in the destructor, so the registry keeps no pointer to a
    // destroyed hotel.
    HotelRegistry().Add(this);
    m_incoming = 0;
    Properties().SetByName("click_snd", "hotel_click");
}

cHotelBuilding::~cHotelBuilding() { HotelRegistry().Remove(this); }

cBuilding* cHotelBuilding::Create(const std::string& kind, cGameObject* owner) {
    return new cHotelBuilding(kind, owner);
}

std::vector<cHotelBuilding*> cHotelBuilding::ForLevel(const cGameLevel* level) { return HotelRegistry().ForLevel(level); }

void cHotelBuilding::StartFrame(const cGameLevel* level) {
    AreaIndexCache().fresh = false;
    HotelRegistry().ForEachInLevel(level, [](cHotelBuilding* hotel) {
        if (hotel->IsOwned() && hotel->m_area)
            hotel->m_area->SetVisible(false);
        return true;
    });
}

int cHotelBuilding::CountFreePlaces(const cGameLevel* level) {
    // Asked every frame. A hotel still being built has no bed to fill yet.
    int64_t free = 0;
    HotelRegistry().ForEachInLevel(level, [&free](const cHotelBuilding* hotel) {
        if (hotel->IsOwned() && hotel->GetState() != kUnderConstruction)
            free += std::max(hotel->GetFreePlaces(), 0);
        return true;
    });
    // Summed in 64 bits and cut to int at the end. The floor at 0 per hotel keeps an overfull one
    // from hiding room elsewhere: 5 and -2 free give 5, not 3.
    return static_cast<int>(std::min<int64_t>(free, std::numeric_limits<int>::max()));
}

void cHotelBuilding::OnCreated() {
    cUpgradableBuilding::OnCreated();
    m_freePlacesSign = FindChild("no_tourist");
    m_area = FindByPath("parent/area");
    if (m_area)
        m_area->SetVisible(false);
    // The count does not change; the call sets the sign, which had not been looked up in the
    // constructor.
    SetGuests(m_guests);
}

void cHotelBuilding::Update(float dt) {
    cUpgradableBuilding::Update(dt);
    if (m_freePlacesSign && (GetState() == kUnderConstruction || !IsOwned()))
        m_freePlacesSign->SetVisible(false);
}

// Guests and income.

bool cHotelBuilding::HasRoom() const {
    // Tourists on the way hold a place: with 4 places, 3 guests and 1 on the way there is no room.
    return IsOwned() && GetState() == kWorking && m_guests + m_incoming < m_maxPeople;
}

void cHotelBuilding::InsertTourist() {
    // The tourist moves from on the way to guest, so the free places stay the same; the floor
    // covers a guest who was not announced.
    m_incoming = std::max(m_incoming - 1, 0);
    SetGuests(m_guests + 1);
    // Equality, not >=, logs the last place being filled and stays silent for guests beyond it.
    if (m_guests == m_maxPeople)
        LOG_MSG("%s%s at %i, %i\n", kFullLine, GetName().c_str(), GetFootprint().x0, GetFootprint().y0);
    if (cGameLevel* level = GetLevel()) {
        level->CallScript("OnInsertTourist", this);
        level->PlaySound("insert_tourist");
    }
}

void cHotelBuilding::SetGuests(int guests) {
    m_guests = guests;
    if (m_freePlacesSign) {
        // The sign counts real guests and leaves m_incoming out, so it can show a place that
        // HasRoom already refuses.
        const bool shown = IsOwned() && GetState() == kWorking && guests < m_maxPeople;
        if (shown)
            m_freePlacesSign->Properties().SetByName("tourists", std::to_string(m_maxPeople - guests));
        m_freePlacesSign->SetVisible(shown);
    }
    RefreshIncomeDisplay();
    RefreshBubble();
}

void cHotelBuilding::RefreshIncomeDisplay() { UpdateIncomeDisplay(IsOwned() && m_guests > 0 && !IsBroken()); }

void cHotelBuilding::RefreshBubble() {
    if (m_infoBubble)
        m_infoBubble->UpdateTexts();
}

void cHotelBuilding::Break() {
    cUpgradableBuilding::Break();
    RefreshBubble();
}

int cHotelBuilding::GetIncome() const {
    if (IsBroken())
        return 0;
    // Truncates once over the whole product: 30 per guest, 3 guests and a bonus of 0.15 give
    // 103.5, which becomes 103.
    return static_cast<int>(std::trunc(static_cast<double>(IncomeAt(m_upgradeLevel)) * m_guests *
                                       (1.0 + static_cast<double>(GetCellBonus()))));
}

int cHotelBuilding::GetShownIncome() const {
    // Truncates the bonus part alone and does not look at breakdowns. With a bonus of -0.15 on 90
    // it gives 90 - 13 = 77, where GetIncome gives 76.
    const int perLevel = IncomeAt(m_upgradeLevel) * m_guests;
    return perLevel + static_cast<int>(std::trunc(static_cast<double>(GetCellBonus()) * perLevel));
}

int cHotelBuilding::GuestsInRange(cGameObject* range, bool highlight) {
    return GetState() == kWorking && OverlapsChildren(range) ? TakeInRange(highlight) : 0;
}

int cHotelBuilding::CountGuestsMeeting(const cGameLevel* level, const std::vector<cBoundBox>& rangeAreas,
                                       bool highlight) {
    int guests = 0;
    AreaIndexFor(level).ForEachMeeting(rangeAreas, [&](cHotelBuilding* hotel) {
        // Sold or given up since the index was built: the registry still
        // holds it until its deletion. Tested without branches, as the
        // index does, for the same reason.
        const bool counts = (int{hotel->IsOwned()} & int{!hotel->IsMarkedForDeletion()} &
                             int{hotel->GetState() == kWorking}) != 0;
        if (highlight && counts)
            hotel->TakeInRange(true);
        guests += counts ? hotel->m_guests : 0;
    });
    return guests;
}

int cHotelBuilding::TakeInRange(bool highlight) {
    if (highlight && m_area)
        m_area->SetVisible(true);
    return m_guests;
}

// Processes and ownership.

void cHotelBuilding::OnProcessComplete() {
    iGamePanel* panel = cGameSide::Get().panel;
    // Takes the guests off the panel's tourists, then zeroes them, so a second call would not take
    // them off twice.
    auto checkOut = [&] {
        if (panel)
            panel->SetTourists(std::max(panel->GetTourists() - m_guests, 0));
        m_guests = 0;
    };
    // Being sold is read before the base method runs, being demolished after it; moving either
    // test across that call may miss the state it looks for.
    if (GetState() == kBeingSold)
        checkOut();
    cUpgradableBuilding::OnProcessComplete();
    if (GetState() == kBeingDemolished)
        checkOut();
    if (m_freePlacesSign)
        m_freePlacesSign->SetVisible(true);
    // Decides the sign last: it stays shown for an owned, working hotel with a free place.
    SetGuests(m_guests);
}

void cHotelBuilding::Buy() {
    cUpgradableBuilding::Buy();
    if (!IsOwned())
        return; // refused: the money did not cover the price
    // After the check, so a refused purchase keeps the hotel's place in the fill order.
    HotelRegistry().MoveToEnd(this);
    if (m_freePlacesSign)
        m_freePlacesSign->SetVisible(true);
    SetGuests(m_guests);
}

void cHotelBuilding::SetOwned(bool owned) {
    cUpgradableBuilding::SetOwned(owned);
    // The display depends on IsOwned, so it follows the base method.
    RefreshIncomeDisplay();
}

int cHotelBuilding::GetButtonIndex() const { return KindButtonIndex(GetName(), "hotel_button_", 10); }

void cHotelBuilding::HideDecorations() {
    cUpgradableBuilding::HideDecorations();
    for (const char* child : {"lux", "no_tourist"})
        if (cGameObject* decoration = FindChild(child))
            decoration->SetVisible(false);
}

// The building page.

void cHotelBuilding::RefreshPanel() {
    if (IsBroken())
        return;
    cUpgradableBuilding::RefreshPanel();
    RefreshBubble();
}

void cHotelBuilding::FillInfo() {
    cGameObject* group = ShowInfoGroup(eInfoObject::kHotel);
    if (!group)
        return;
    const double bonus = 1.0 + static_cast<double>(GetCellBonus());
    SetChildText(group, "name", "text_id", GetName());
    SetChildText(group, "tourists", "text", m_guests >= m_maxPeople ? std::to_string(m_guests) : PartOfWhole(m_guests, m_maxPeople));
    // Same formula and truncation as GetIncome but with all places taken, so a full hotel that is
    // not broken shows two equal figures.
    const int full = static_cast<int>(std::trunc(static_cast<double>(IncomeAt(m_upgradeLevel)) * m_maxPeople * bonus));
    SetChildText(group, "cur_income", "text", PartOfWhole(GetIncome(), full));
    if (cGameObject* next = group->FindChild("upg_income")) {
        const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
        // Shown below the kind's upgrade limit; the figure takes today's guests at the next
        // level's rate.
        const bool shown = catalogue && m_upgradeLevel < catalogue->GetUpgradeLimit(GetName());
        next->SetVisible(shown);
        if (shown)
            next->Properties().SetByName(
                "text", std::to_string(static_cast<int>(
                            std::trunc(static_cast<double>(IncomeAt(m_upgradeLevel + 1)) * m_guests * bonus))));
    }
}
