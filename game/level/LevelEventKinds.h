#pragma once
#include <memory>
#include <string>

#include "game/level/LevelEvent.h"

// The five kinds of level events, in the order the game registers them:
//   "breakdown"        one breakable building of the target kind breaks,
//                      never the player's only productive building;
//   "drown_tourist"    a tourist falls into the water (target unused);
//   "run_out_of_stock" the level's refill check: finds the owned, unbroken
//                      hotels of the target kind and changes nothing yet;
//   "building_sale"    the building on the target cell is offered for the
//                      event's duration;
//   "sale_by_type"     one building of the target kind, drawn at random, is
//                      offered for 20 s.
//
// Threads: main thread only.

class cBreakdownEvent : public cLevelEvent {
public:
    explicit cBreakdownEvent(cGameLevel* level) : cLevelEvent("breakdown", level) {}
    bool Test(const std::string& target) override;
    void Act(const std::string& target) override;
};

class cDrownTouristEvent : public cLevelEvent {
public:
    explicit cDrownTouristEvent(cGameLevel* level) : cLevelEvent("drown_tourist", level) {}
    bool Test(const std::string&) override { return true; }
    void Act(const std::string& target) override;
};

class cRunOutOfStockEvent : public cLevelEvent {
public:
    explicit cRunOutOfStockEvent(cGameLevel* level) : cLevelEvent("run_out_of_stock", level) {}
    bool Test(const std::string& target) override;
    // What running out of stock does to a hotel is not settled: nothing.
    void Act(const std::string&) override {}
};

class cBuildingSaleEvent : public cLevelEvent {
public:
    explicit cBuildingSaleEvent(cGameLevel* level) : cLevelEvent("building_sale", level) {}
    bool Test(const std::string& target) override;
    void Act(const std::string& target) override;
};

class cSaleByTypeEvent : public cLevelEvent {
public:
    // How long an offer of this kind lasts, whatever the event's duration.
    static constexpr float kOfferSeconds = 20.0f;
    explicit cSaleByTypeEvent(cGameLevel* level) : cLevelEvent("sale_by_type", level) {}
    bool Test(const std::string& target) override;
    void Act(const std::string& target) override;
};

std::unique_ptr<cLevelEvent> CreateBreakdownEvent(const std::string& type, const std::string& name, cGameLevel* level);
std::unique_ptr<cLevelEvent> CreateDrownTouristEvent(const std::string& type, const std::string& name,
                                                     cGameLevel* level);
std::unique_ptr<cLevelEvent> CreateRunOutOfStockEvent(const std::string& type, const std::string& name,
                                                      cGameLevel* level);
std::unique_ptr<cLevelEvent> CreateBuildingSaleEvent(const std::string& type, const std::string& name,
                                                     cGameLevel* level);
std::unique_ptr<cLevelEvent> CreateSaleByTypeEvent(const std::string& type, const std::string& name,
                                                   cGameLevel* level);

void RegisterBreakdownEvent();
void RegisterDrownTouristEvent();
void RegisterRunOutOfStockEvent();
void RegisterBuildingSaleEvent();
void RegisterSaleByTypeEvent();
// All five, in their order; the game calls it once at start-up.
void RegisterLevelEventKinds();
