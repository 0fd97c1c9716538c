#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/level/GameSide.h"
#include "game/level/SuitcaseWalker.h"
#include "game/level/UpgradableBuilding.h"

// An upgradable building that houses tourists: its guests earn its income
// (per guest by level, with the cell bonus), its free places draw the
// tourists of the arrival point, and the income buildings count its guests
// when their range covers it. A process-wide registry fixes the order in
// which hotels are filled (a hotel bought back goes to its end). Its bubble
// ("hotel_popup_1") shows its name, level, income and guests while the
// player points at it, and follows its guests, processes and breakdowns.
//
// Threads: main thread only.
class cHotelBuilding : public cUpgradableBuilding, public iTouristHotel, public iBubbleFacts {
public:
    // No kind may promise more places than this.
    static constexpr int kMaxPlaces = 10000;
    // Logged with the kind and its first cell when a guest takes its last place.
    static constexpr const char* kFullLine = "Hotel full: ";

    cHotelBuilding(const std::string& name, cGameObject* owner);
    ~cHotelBuilding() override;
    static cBuilding* Create(const std::string& kind, cGameObject* owner);

    void OnCreated() override;
    void Update(float dt) override;
    void OnProcessComplete() override;
    void RefreshPanel() override;
    void Buy() override;
    int GetButtonIndex() const override;
    void SetOwned(bool owned) override;
    void HideDecorations() override;
    void FillInfo() override;
    int GetIncome() const override;
    int GetShownIncome() const override;
    bool IsTouristBuilding() const override { return true; }
    void Break() override;

    // iBubbleFacts
    int GetUpgradeLevel() const override { return m_upgradeLevel; }
    int GetCurrentIncome() const override { return GetIncome(); }
    int GetIncomeAt(int level) const override { return IncomeAt(level); }
    float GetIncomeBonus() const override { return GetCellBonus(); }
    int GetGuests() const override { return m_guests; }
    int GetCapacity() const override { return m_maxPeople; }

    // iTouristHotel
    void AddTouristOnTheWay(int n) override { m_incoming += n; }
    void InsertTourist() override;

    void SetGuests(int guests);
    // The guests when the hotel works and its footprint meets a child of
    // range (then, with highlight, its area shows); else 0.
    int GuestsInRange(cGameObject* range, bool highlight);
    // The guests of the level's owned, working hotels whose footprints meet
    // one of rangeAreas (then, with highlight, their areas show).
    static int CountGuestsMeeting(const cGameLevel* level, const std::vector<cBoundBox>& rangeAreas, bool highlight);
    // Owned, working and with a free place.
    bool HasRoom() const;
    int GetFreePlaces() const { return m_maxPeople - m_guests - m_incoming; }
    int GetMaxPeople() const { return m_maxPeople; }
    int GetGuestPlaces() const override { return m_maxPeople; }
    int GetIncoming() const { return m_incoming; }
    void SetIncoming(int incoming) { m_incoming = incoming; }
    cGameObject* GetArea() const { return m_area; }

    // The level's live hotels, in fill order.
    static std::vector<cHotelBuilding*> ForLevel(const cGameLevel* level);
    // The start of a level frame: owned hotels hide their range highlight,
    // which the selected income building shows again.
    static void StartFrame(const cGameLevel* level);
    // Free places of the level's owned hotels that are built (the display's
    // warning); a hotel holding more guests than places adds nothing.
    static int CountFreePlaces(const cGameLevel* level);

private:
    // A hotel in range: its area shows when highlighted; its guests count.
    int TakeInRange(bool highlight);
    int IncomeAt(int level) const { return m_income[std::clamp(level, 0, kMaxLevel)]; }
    void RefreshIncomeDisplay();
    void RefreshBubble();

    std::unique_ptr<iInfoBubble> m_infoBubble;
    cGameObject* m_freePlacesSign = nullptr; // "no_tourist"
    cGameObject* m_area = nullptr;           // "parent/area"
    int m_maxPeople = 1;
    int m_guests = 0;
    int m_incoming = 0;
    int m_income[4] = {1, 1, 1, 1};
};
