/*
 * Walks a tourist to its hotel. Spawn plans the route with WalkToHotel before the walker joins the
 * scene and is counted by the hotel; Update then moves it through the base class and reports a
 * demolition, and OnPathEnd moves the guest in before firing its event. The hotel is looked up by
 * handle at each use, since it may go while the tourist walks.
 */
#include "game/level/SuitcaseWalker.h"

#include "engine/scene/ObjectHandles.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/WalkerGround.h"

namespace {
constexpr const char* kSuitcaseWalkCycle = "move";
}

cSuitcaseWalker::cSuitcaseWalker(cBuilding* hotel)
    : cWalker("tourist", nullptr), m_hotel(ObjectHandles::Get(hotel)) {
    // Both events start with empty delegates; the arrival point binds its handlers after Spawn.
    BindEvent("on_reach_target", cDelegatePtr());
    BindEvent("on_demolish_hotel", cDelegatePtr());
    BuildModel("suitcase");
    // The tourist walks all the way to the hotel: its walk cycle loops
    // until it moves in.
    Animator().SetClipLooped(kSuitcaseWalkCycle, true);
    Animator().PlayClip(kSuitcaseWalkCycle);
    m_speed = kSpeed;
}

cSuitcaseWalker::~cSuitcaseWalker() = default;

cSuitcaseWalker* cSuitcaseWalker::Spawn(cBuilding* hotel, cGameObject* parent) {
    if (!hotel)
        return nullptr;
    // Made apart from the scene, so one without a way is gone before the
    // scene ever walks it.
    auto* walker = new cSuitcaseWalker(hotel);
    if (!walker->WalkToHotel()) {
        delete walker;
        return nullptr;
    }
    walker->SetParent(parent, false);
    if (auto* target = dynamic_cast<iTouristHotel*>(hotel))
        target->AddTouristOnTheWay(1);
    return walker;
}

cBuilding* cSuitcaseWalker::GetHotel() const { return dynamic_cast<cBuilding*>(ObjectHandles::Find(m_hotel)); }

bool cSuitcaseWalker::WalkToHotel() {
    // Clearing first matters: the result is judged by m_path, where an old route would pass for a
    // new one.
    ClearPath();
    cBuilding* hotel = GetHotel();
    const cWalkerGround* ground = hotel ? cWalkerGround::For(hotel->GetLevel()) : nullptr;
    if (ground && ground->grid)
        ground->grid->FindPath(ground->workCells, hotel->GetFootprint(), *this);
    return !m_path.GetPoints().empty();
}

void cSuitcaseWalker::Update(float dt) {
    cWalker::Update(dt);
    if (const cBuilding* hotel = GetHotel(); hotel && hotel->GetState() == cBuilding::kBeingDemolished)
        FireEvent("on_demolish_hotel");
    TurnToTravel();
}

void cSuitcaseWalker::OnPathEnd() {
    if (auto* hotel = dynamic_cast<iTouristHotel*>(GetHotel()))
        hotel->InsertTourist();
    FireEvent("on_reach_target");
}
