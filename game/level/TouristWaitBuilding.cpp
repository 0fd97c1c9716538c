/*
 * Keeps the number of tourists in step with the panel's capacity. Update has two phases, parted by
 * the panel's frozen flag: FillAtOpening puts guests straight into hotels, and RunArrivals then
 * sends walkers one at a time or takes tourists away when capacity falls. A walker sent is
 * remembered by handle in m_walkers, and its two events bring it back here to be struck off and
 * dismissed. The panel's tourist count, the hotels' counts and m_walkers describe the same people,
 * so a change to one usually needs the matching change to the others.
 */
#include "game/level/TouristWaitBuilding.h"

#include <algorithm>

#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneResource.h"
#include "game/level/BuildingManager.h"
#include "game/level/BuildingRegistry.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/HotelBuilding.h"
#include "game/level/SuitcaseWalker.h"
#include "game/level/WalkerGround.h"

namespace {

cBuildingRegistry<cTouristWaitBuilding>& ArrivalRegistry() {
    // Never destroyed: buildings may outlive static teardown (the scene
    // goes with the singletons at exit).
    static auto* registry = new cBuildingRegistry<cTouristWaitBuilding>();
    return *registry;
}

// Free capacity: the capacity (never counted above the cap) less the
// current tourists.
int FreeCapacity(const iGamePanel& panel) {
    // Capacity 12000 with 9990 tourists gives 10, not 2010. The result is negative when capacity
    // has dropped below the tourists present, which is what TakeAwayExcess works from.
    return std::min(panel.GetCapacity(), cTouristWaitBuilding::kMaxPlaces) - panel.GetTourists();
}

void DropTourists(iGamePanel& panel, int n) { panel.SetTourists(std::max(panel.GetTourists() - n, 0)); }

// Null when the level has no walker ground or the ground has no grid.
const cMapGrid* GridOf(const cGameLevel* level) {
    const cWalkerGround* ground = cWalkerGround::For(level);
    return ground ? ground->grid : nullptr;
}

} // namespace

cTouristWaitBuilding::cTouristWaitBuilding(const std::string& name, cGameObject* owner) : cBuilding(name, owner) {}

cTouristWaitBuilding::~cTouristWaitBuilding() { ArrivalRegistry().Remove(this); }

cBuilding* cTouristWaitBuilding::Create(const std::string&, cGameObject* owner) {
    auto* point = new cTouristWaitBuilding("wait", owner);
    // Registered here and not in the constructor, so ForLevel finds only points made through this
    // factory.
    ArrivalRegistry().Add(point);
    return point;
}

cTouristWaitBuilding* cTouristWaitBuilding::CreateFor(cGameLevel* level) {
    cBuilding* made = cBuildingManager::Instance()->CreateFromFactory(kKind, level);
    auto* point = dynamic_cast<cTouristWaitBuilding*>(made);
    // The factory may hand back some other kind of building; that one is hidden and marked for
    // deletion, and the caller gets null.
    if (made && !point) {
        made->SetVisible(false);
        made->MarkForDeletion();
    }
    if (point)
        point->GetTransform().SetWorldMatrix(MatrixTranslation(-1000.0f, -1000.0f, 1000.0f));
    return point;
}

cTouristWaitBuilding* cTouristWaitBuilding::ForLevel(const cGameLevel* level) {
    const std::vector<cTouristWaitBuilding*> points = ArrivalRegistry().ForLevel(level);
    return points.empty() ? nullptr : points.front();
}

const std::string& cTouristWaitBuilding::GetKindName() const {
    // Static because the caller receives a reference, which must outlive this call.
    static const std::string kind = kKind;
    return kind;
}

std::vector<cSuitcaseWalker*> cTouristWaitBuilding::GetWalkers() const {
    std::vector<cSuitcaseWalker*> live;
    // Handles that no longer lead to a walker are skipped but stay in m_walkers.
    for (int32_t id : m_walkers)
        if (auto* walker = dynamic_cast<cSuitcaseWalker*>(ObjectHandles::Find(id)))
            live.push_back(walker);
    return live;
}

void cTouristWaitBuilding::ClearWalkers() {
    for (cSuitcaseWalker* walker : GetWalkers()) {
        walker->SetVisible(false);
        walker->MarkForDeletion();
    }
    // With the handles gone, a demolition event from a walker still awaiting deletion finds no
    // entry in OnDemolishHotel and drops no tourist.
    m_walkers.clear();
}

void cTouristWaitBuilding::Update(float dt) {
    cBuilding::Update(dt);
    const cGameLevel* level = GetLevel();
    const iGamePanel* panel = cGameSide::Get().panel;
    // The panel is tested here because FillAtOpening uses it without asking. While it is frozen
    // RunArrivals returns early, so the two phases do not mix.
    if (level && panel && level->HasInitialTourists() && panel->IsFrozen())
        FillAtOpening();
    RunArrivals(dt);
}

// The opening: every frame while the level is fresh and frozen, so capacity
// added meanwhile is placed at once too. The opening guests are no arrivals.
void cTouristWaitBuilding::FillAtOpening() {
    const cGameSide& side = cGameSide::Get();
    int freeCapacity = FreeCapacity(*side.panel);
    const std::vector<cHotelBuilding*> hotels = cHotelBuilding::ForLevel(GetLevel());
    for (auto it = hotels.rbegin(); it != hotels.rend(); ++it) {
        cHotelBuilding* hotel = *it;
        if (!hotel->HasRoom())
            continue;
        // With 5 places free and hotels having room for 3 and then 4, the first takes 3, the
        // second 2, and 0 remain. The floor of 0 covers a negative free capacity, which would
        // otherwise grow with the subtraction below.
        const int n = std::max(std::min(freeCapacity, hotel->GetFreePlaces()), 0);
        freeCapacity -= n;
        if (side.hud)
            side.hud->AddArrivedTourists(n);
        for (int i = 0; i < n; ++i)
            hotel->InsertTourist();
    }
    if (side.hud) {
        side.hud->SetBags(std::max(freeCapacity, 0));
        side.hud->SetPendingArrivals(0);
    }
}

void cTouristWaitBuilding::RunArrivals(float dt) {
    const cGameSide& side = cGameSide::Get();
    cGameLevel* level = GetLevel();
    if (!side.panel || side.panel->IsFrozen() || cUnstableBuilding::IsPlayOver(level))
        return;
    // The first unfrozen frame ends the opening, so freezing the panel later does not fill the
    // hotels again.
    if (level)
        level->ClearInitialTourists();
    int freeCapacity = FreeCapacity(*side.panel);
    // m_lastFree starts at -100, so the first pass normally counts as a change and sets the bags.
    // TakeAwayExcess corrects freeCapacity by reference, so what is shown and remembered is the
    // value after the removal.
    if (freeCapacity != m_lastFree) {
        TakeAwayExcess(freeCapacity);
        if (side.hud)
            side.hud->SetBags(freeCapacity);
        m_lastFree = freeCapacity;
    }
    ForgetUnreachableOnChange();
    m_spawnTimer -= dt;
    // The timer goes on falling while nothing is free, so a tourist can leave as soon as a place
    // opens.
    if (m_spawnTimer >= 0.0f || freeCapacity == 0)
        return;
    // When no hotel has room the timer stays below 0 and the next frame
    // tries again; one out of reach is not searched again until the grid
    // changes.
    for (cHotelBuilding* hotel : cHotelBuilding::ForLevel(level)) {
        if (!hotel->HasRoom() || IsUnreachable(hotel))
            continue;
        if (Send(hotel))
            return;
        // The loop goes on to the next hotel in the same frame; only a successful Send ends it, so
        // at most one walker leaves per update.
        MarkUnreachable(hotel);
    }
}

bool cTouristWaitBuilding::IsUnreachable(const cHotelBuilding* hotel) const {
    const int32_t id = ObjectHandles::Peek(hotel);
    // An id of 0 stands for no handle and must not count as a match.
    return id != 0 && std::find(m_unreachable.begin(), m_unreachable.end(), id) != m_unreachable.end();
}

void cTouristWaitBuilding::MarkUnreachable(cHotelBuilding* hotel) {
    if (!IsUnreachable(hotel))
        m_unreachable.push_back(ObjectHandles::Get(hotel));
}

void cTouristWaitBuilding::ForgetUnreachableOnChange() {
    const cMapGrid* grid = GridOf(GetLevel());
    const uint32_t changes = grid ? grid->GetChangeCount() : 0;
    // Both are compared because a different grid could happen to have the same change count.
    if (grid == m_routeGrid && changes == m_routeChanges)
        return;
    m_routeGrid = grid;
    m_routeChanges = changes;
    m_unreachable.clear();
}

// A drop of the capacity: the newest walkers go first, then guests of the
// newest hotels. What they do not cover is not shown as a negative count.
void cTouristWaitBuilding::TakeAwayExcess(int& freeCapacity) {
    iGamePanel& panel = *cGameSide::Get().panel;
    // At -3 with two live walkers, both go and -1 is left, which costs the newest hotel with
    // guests one of them. A handle whose walker is already gone is popped without counting.
    while (freeCapacity < 0 && !m_walkers.empty()) {
        auto* walker = dynamic_cast<cSuitcaseWalker*>(ObjectHandles::Find(m_walkers.back()));
        m_walkers.pop_back();
        if (!walker)
            continue;
        // Takes back the place announced when the walker was spawned, so the hotel does not wait
        // for a tourist who will not come.
        if (auto* hotel = dynamic_cast<cHotelBuilding*>(walker->GetHotel()))
            hotel->SetIncoming(std::max(hotel->GetIncoming() - 1, 0));
        // Inside the level's child update: out of sight now, deleted next update.
        walker->SetVisible(false);
        walker->MarkForDeletion();
        DropTourists(panel, 1);
        ++freeCapacity;
    }
    if (freeCapacity >= 0)
        return;
    int excess = -freeCapacity;
    const std::vector<cHotelBuilding*> hotels = cHotelBuilding::ForLevel(GetLevel());
    for (auto it = hotels.rbegin(); it != hotels.rend() && excess > 0; ++it) {
        const int guests = (*it)->GetGuests();
        const int k = std::min(excess, guests);
        (*it)->SetGuests(guests - k);
        DropTourists(panel, k);
        excess -= k;
    }
    freeCapacity = 0;
}

bool cTouristWaitBuilding::Send(cHotelBuilding* hotel) {
    cSuitcaseWalker* walker = cSuitcaseWalker::Spawn(hotel, this);
    if (!walker)
        return false;
    if (iResourceHud* hud = cGameSide::Get().hud)
        hud->AddArrivedTourists(1);
    // Counting, binding and the timer come only after a walker exists, so a failed try leaves the
    // timer below 0 for the next hotel.
    m_walkers.push_back(ObjectHandles::Get(walker));
    walker->BindEvent("on_reach_target", MakeDelegate(this, &cTouristWaitBuilding::OnReachTarget));
    walker->BindEvent("on_demolish_hotel", MakeDelegate(this, &cTouristWaitBuilding::OnDemolishHotel));
    m_spawnTimer = kSendInterval;
    return true;
}

// Walker events; each walker counts once, whatever fires again.

void cTouristWaitBuilding::Dismiss(cGameObject* walker) {
    walker->SetVisible(false);
    walker->MarkForDeletion();
}

void cTouristWaitBuilding::OnReachTarget(cGameObject* walker) {
    const int32_t id = ObjectHandles::Peek(walker);
    // The tourist count stays as it is: the walker has just become a guest through InsertTourist.
    m_walkers.erase(std::remove(m_walkers.begin(), m_walkers.end(), id), m_walkers.end());
    Dismiss(walker);
}

void cTouristWaitBuilding::OnDemolishHotel(cGameObject* walker) {
    const int32_t id = ObjectHandles::Peek(walker);
    auto it = std::find(m_walkers.begin(), m_walkers.end(), id);
    // The walker fires this on each update while its hotel comes down; after the first time its id
    // is gone and the count must not drop again.
    if (it == m_walkers.end())
        return;
    m_walkers.erase(it);
    Dismiss(walker);
    if (iGamePanel* panel = cGameSide::Get().panel)
        DropTourists(*panel, 1);
}
