#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/level/Building.h"

class cHotelBuilding;
class cSuitcaseWalker;

// The level's tourist arrival point: turns free tourist capacity into hotel
// guests. At a level's opening (the level just restarted, the panel still
// frozen) it fills the hotels at once, newest first; during play it sends
// one suitcase tourist every 0.2 s to the oldest hotel with room; when the
// capacity drops below the current tourists it takes the newest walkers,
// then guests of the newest hotels, away. Made by the catalogue's factory of
// "tourist_wait", one per level, out of view.
//
// A hotel that no route reaches at all gets no walker (one sent would stand
// at the origin for ever, holding a place); the next hotel with room takes
// the tourist meanwhile, and it is tried again once the grid changes.
//
// Walkers are held by script handle (the scene owns them); one taken away
// during the level's child update is hidden and deleted at the next update.
//
// Threads: main thread only.
class cTouristWaitBuilding : public cBuilding {
public:
    static constexpr const char* kKind = "tourist_wait";
    static constexpr float kSendInterval = 0.2f;
    // The opening fill and the capacity never count more places than this.
    static constexpr int kMaxPlaces = 10000;

    cTouristWaitBuilding(const std::string& name, cGameObject* owner);
    ~cTouristWaitBuilding() override;
    static cBuilding* Create(const std::string& kind, cGameObject* owner);
    // The level's point, made through the catalogue and put out of view;
    // null when the catalogue has no factory for the kind.
    static cTouristWaitBuilding* CreateFor(cGameLevel* level);

    void Update(float dt) override;
    void BindPanelActions() override { RefreshPanel(); }
    bool CanOfferForSale() const override { return false; }
    bool CanDemolish() const override { return false; }
    const std::string& GetKindName() const override;

    // The restart deletes the tourists still on their way.
    void ClearWalkers();
    // The tourists on their way, in the order sent.
    std::vector<cSuitcaseWalker*> GetWalkers() const;
    int GetLastFree() const { return m_lastFree; }
    // The hotel was found out of reach of the tourists on the grid as it is.
    bool IsUnreachable(const cHotelBuilding* hotel) const;

    // The level's arrival point, or null.
    static cTouristWaitBuilding* ForLevel(const cGameLevel* level);

private:
    void FillAtOpening();
    void RunArrivals(float dt);
    void TakeAwayExcess(int& freeCapacity);
    // False, with nothing sent or counted, when no route leads there.
    bool Send(cHotelBuilding* hotel);
    // What was found unreachable holds only while the grid stays the same.
    void ForgetUnreachableOnChange();
    void MarkUnreachable(cHotelBuilding* hotel);
    void OnReachTarget(cGameObject* walker);
    void OnDemolishHotel(cGameObject* walker);
    void Dismiss(cGameObject* walker);

    int m_lastFree = -100;
    std::vector<int32_t> m_walkers; // script handles, in the order sent
    float m_spawnTimer = 0.0f;
    std::vector<int32_t> m_unreachable; // hotels' script handles
    const cMapGrid* m_routeGrid = nullptr;
    uint32_t m_routeChanges = 0;
};
