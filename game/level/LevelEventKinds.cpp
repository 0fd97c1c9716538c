/*
 * Gives the level's events their conditions and effects: a Test looks for something the event
 * could happen to, and an Act carries it out. The classes add no fields of their own, so each call
 * walks the grid afresh and trusts nothing found by an earlier one. The creators at the end are
 * entered by name in LevelEventTable, from which the level asks for events by that name.
 */
#include "game/level/LevelEventKinds.h"

#include <cstdlib>
#include <vector>

#include "engine/core/PropertyValue.h"
#include "engine/core/Random.h"
#include "game/level/BreakableBuilding.h"
#include "game/level/Building.h"
#include "game/level/BuildingKind.h"
#include "game/level/GameLevel.h"

namespace {

// The level's buildings in placement order (none without a level).
std::vector<cBuilding*> LevelBuildings(cGameLevel* level) {
    std::vector<cBuilding*> out;
    if (!level)
        return out;
    // Objects on the grid that are not cBuilding fail the cast and are left out, so callers never
    // meet a null pointer.
    const cMapGrid& grid = level->GetGrid();
    for (size_t i = 0; i < grid.GetBuildingCount(); ++i)
        if (auto* building = dynamic_cast<cBuilding*>(grid.GetBuilding(i)))
            out.push_back(building);
    return out;
}

// A building without a kind matches no name here, not even an empty one.
bool IsOfKind(const cBuilding* building, const std::string& kind) {
    return building->GetKind() && building->GetKind()->name == kind;
}

// Owned, working and not broken: a building a breakdown may look at.
bool IsSoundAndOwned(const cBuilding* building, const iBreakableBuilding* breakable) {
    // The null check comes first because callers pass the result of a cast that fails for
    // buildings that cannot break.
    return breakable && !breakable->NeedsRepair() && building->GetState() == cBuilding::kWorking &&
           building->IsOwned();
}

bool HasProcessRunning(const cBuilding* building) { return building->GetProgressBar() != nullptr; }

cBuilding* BuildingOnCell(cGameLevel* level, const std::string& target) {
    // Clamped: a cell number past the int range names no cell, not a wrapped one.
    return level ? dynamic_cast<cBuilding*>(level->GetGrid().BuildingAt(TextToInt(target))) : nullptr;
}

// Unlike IsOfKind alone, this lets a building without a kind pass for every target, as long as it
// can be offered.
bool OffersByType(const cBuilding* building, const std::string& kind) {
    return building->CanOfferForSale() && (!building->GetKind() || IsOfKind(building, kind));
}

template <class Event>
std::unique_ptr<cLevelEvent> MakeEvent(cGameLevel* level) {
    return std::make_unique<Event>(level);
}

} // namespace

// Looks for a candidate only and does not count productive buildings, so Act may still break
// nothing after this returns true.
bool cBreakdownEvent::Test(const std::string& target) {
    for (cBuilding* building : LevelBuildings(GetLevel())) {
        auto* breakable = dynamic_cast<iBreakableBuilding*>(building);
        if (IsSoundAndOwned(building, breakable) && !HasProcessRunning(building) && breakable->IsBreakTimerElapsed() &&
            IsOfKind(building, target))
            return true;
    }
    return false;
}

void cBreakdownEvent::Act(const std::string& target) {
    // Productive buildings are counted so that the player's only one is
    // never taken away; a building busy with a process counts but is never
    // chosen.
    int productive = 0;
    std::vector<iBreakableBuilding*> candidates;
    for (cBuilding* building : LevelBuildings(GetLevel())) {
        auto* breakable = dynamic_cast<iBreakableBuilding*>(building);
        if (!IsSoundAndOwned(building, breakable))
            continue;
        if (HasProcessRunning(building)) {
            ++productive;
            continue;
        }
        // Counted whatever its kind or timer, since the rule protects the player's income as a
        // whole. With one idle hotel that is due to break and nothing else, productive is 1 and it
        // is spared; a second building busy with a process makes it 2, and the hotel breaks.
        if (breakable->IsTouristBuilding() || breakable->GetIncome() > 0)
            ++productive;
        if (breakable->IsBreakTimerElapsed() && IsOfKind(building, target))
            candidates.push_back(breakable);
    }
    // The emptiness check also keeps the remainder below from dividing by zero.
    if (!candidates.empty() && productive > 1)
        candidates[static_cast<size_t>(Rand()) % candidates.size()]->Break();
}

void cDrownTouristEvent::Act(const std::string&) {
    if (cGameLevel* level = GetLevel())
        level->DrownTourist();
}

// Building state and running processes are not asked about here, so a hotel that is not in
// kWorking still counts.
bool cRunOutOfStockEvent::Test(const std::string& target) {
    for (cBuilding* building : LevelBuildings(GetLevel())) {
        auto* breakable = dynamic_cast<iBreakableBuilding*>(building);
        if (breakable && breakable->IsTouristBuilding() && IsOfKind(building, target) && building->IsOwned() &&
            !breakable->NeedsRepair())
            return true;
    }
    return false;
}

bool cBuildingSaleEvent::Test(const std::string& target) {
    const cBuilding* building = BuildingOnCell(GetLevel(), target);
    return building && building->CanOfferForSale();
}

void cBuildingSaleEvent::Act(const std::string& target) {
    // An empty target names no cell, so it is dropped before the text is turned into a number.
    if (target.empty())
        return;
    if (cBuilding* building = BuildingOnCell(GetLevel(), target))
        building->OnForSale(GetDuration());
}

bool cSaleByTypeEvent::Test(const std::string& target) {
    for (cBuilding* building : LevelBuildings(GetLevel()))
        if (OffersByType(building, target))
            return true;
    return false;
}

// Candidates are gathered first so that each has a place in the draw. The offer lasts
// kOfferSeconds, so a duration set on the event does not change it.
void cSaleByTypeEvent::Act(const std::string& target) {
    std::vector<cBuilding*> candidates;
    for (cBuilding* building : LevelBuildings(GetLevel()))
        if (OffersByType(building, target))
            candidates.push_back(building);
    if (!candidates.empty())
        candidates[static_cast<size_t>(Rand()) % candidates.size()]->OnForSale(kOfferSeconds);
}

// The type and name go unused in all five creators; they are there to fit the signature the table
// calls.
std::unique_ptr<cLevelEvent> CreateBreakdownEvent(const std::string&, const std::string&, cGameLevel* level) {
    return MakeEvent<cBreakdownEvent>(level);
}
std::unique_ptr<cLevelEvent> CreateDrownTouristEvent(const std::string&, const std::string&, cGameLevel* level) {
    return MakeEvent<cDrownTouristEvent>(level);
}
std::unique_ptr<cLevelEvent> CreateRunOutOfStockEvent(const std::string&, const std::string&, cGameLevel* level) {
    return MakeEvent<cRunOutOfStockEvent>(level);
}
std::unique_ptr<cLevelEvent> CreateBuildingSaleEvent(const std::string&, const std::string&, cGameLevel* level) {
    return MakeEvent<cBuildingSaleEvent>(level);
}
std::unique_ptr<cLevelEvent> CreateSaleByTypeEvent(const std::string&, const std::string&, cGameLevel* level) {
    return MakeEvent<cSaleByTypeEvent>(level);
}

// The string is the key for lookup, apart from the name the class passes to its base;
// CreatePeriodicEvents asks for "drown_tourist" and "sale_by_type" by these keys.
void RegisterBreakdownEvent() { LevelEventTable::Register("breakdown", &CreateBreakdownEvent); }
void RegisterDrownTouristEvent() { LevelEventTable::Register("drown_tourist", &CreateDrownTouristEvent); }
void RegisterRunOutOfStockEvent() { LevelEventTable::Register("run_out_of_stock", &CreateRunOutOfStockEvent); }
void RegisterBuildingSaleEvent() { LevelEventTable::Register("building_sale", &CreateBuildingSaleEvent); }
void RegisterSaleByTypeEvent() { LevelEventTable::Register("sale_by_type", &CreateSaleByTypeEvent); }

// Has to run before a level asks the table for its events.
void RegisterLevelEventKinds() {
    RegisterBreakdownEvent();
    RegisterDrownTouristEvent();
    RegisterRunOutOfStockEvent();
    RegisterBuildingSaleEvent();
    RegisterSaleByTypeEvent();
}
