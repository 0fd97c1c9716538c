#pragma once
#include <memory>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Saturating.h"
#include "game/level/GameSide.h"
#include "game/ui/ShownText.h"
#include "game/level/WorkerPool.h"
#include "engine/sound/SoundResource.h"

class cGameObject;
class cGamePanel;
class cGameProfile;

// The resource display of the game panel: money with a popup per change,
// workers (free/total) with their cars, materials, tourists and capacity,
// the bags of arriving tourists, the income paid at the end of each income
// cycle, and the time line with the medal the clock still earns.
//
// Money, materials, workers, busy workers and the level time live in the
// current progress profile (cGameProfile::s_current); without one the
// display shows zeros and changes nothing.
//
// Every object it drives is looked up under the panel once (Init); a
// missing one is logged once by name and left out, never dereferenced.
//
// Main thread only.
class cResourceHud : public iResourceHud {
public:
    // The income cycle's popup: 0 hidden, 1 appearing, 2 working, 3 disappearing.
    enum ePopupState { kPopupHidden = 0, kPopupAppear = 1, kPopupWorking = 2, kPopupDisappear = 3 };
    // Medal times are kept within 0..kMaxMedalTime seconds.
    static constexpr float kMaxMedalTime = 360000.0f;

    cResourceHud();
    ~cResourceHud() override;

    void Init(cGamePanel* panel);
    // Income shown again, the income cycle started, the bags at their start.
    void Show();
    // The per-frame work: arrivals, the money popup, the warning, payouts,
    // medal lines, texts.
    void Update();
    // The money popup's own clips and motion: a change the player has made
    // pops up and goes even while the level stands still under a window.
    void UpdatePopupObject(float dt);

    // iResourceHud
    void ChangeMoney(int delta, bool silent) override;
    int GetMoney() const override;
    void SetMoneyText(int money) override;
    void SetMaterials(int count) override;
    void SetWorkers(int total, int busy) override;
    void SetBags(int bags) override;
    void ShowIncome() override;
    void RefreshFromProfile() override;
    void Reset() override;
    void AddTouristCapacity(int n) override;
    void AddArrivedTourists(int n) override;
    int GetPendingArrivals() const override { return m_pendingArrivals; }
    // Every tourist that arrived since the last reset (the sum of the
    // positive AddArrivedTourists), for the level's counting.
    int GetArrivalsTotal() const { return m_arrivalsTotal; }
    void SetPendingArrivals(int n) override { m_pendingArrivals = n < 0 ? 0 : n; }
    void RefreshWarning() override;
    int GetMedal() const override;
    bool IsIncomeHidden() const override { return m_incomeHidden; }
    void SetIncomeHidden(bool hidden) override { m_incomeHidden = hidden; }
    // The workers' cars, made under the level the panel serves (none
    // before a level comes).
    cWorkerPool* GetWorkerPool() override { return m_pool.get(); }


    // The clip and motion "plus_hide" / "minus_hide" where the show ones are current.
    void HidePlusMinus();

    // The level form plays "income" at each payout; null for none. Held by
    // its object handle, so a level gone since is not touched.
    void SetLevelForm(cGameObject* level);

    // Gold, silver, bronze target times in seconds (the level binds its
    // settings to them); values that are not numbers read as 0, the rest
    // are kept within 0..kMaxMedalTime.
    void SetMedalTimes(float gold, float silver, float bronze);
    float GetMedalTime(int medal) const; // 0 gold, 1 silver, 2 bronze

    int GetIncomePerCycle() const { return m_incomePerCycle; }
    void SetIncomePerCycle(int income) { m_incomePerCycle = income; }
    int GetTourists() const { return m_tourists; }
    void SetTourists(int n) { m_tourists = n < 0 ? 0 : n; }
    int GetCapacity() const { return m_capacity; }
    void SetCapacity(int n) { m_capacity = n < 0 ? 0 : n; }
    bool IsPagesRefreshNeeded() const { return m_pagesNeedRefresh; }
    void SetPagesRefreshNeeded(bool on) { m_pagesNeedRefresh = on; }
    bool IsWarning() const { return m_warning; }
    int GetPopupState() const { return m_popupState; }

    // What the warning weighs: the free beds of the player's hotels and
    // whether an unstable building is broken. The panel installs the
    // level's when it is given one; without sources they count 0 / false.
    void SetWarningSources(std::function<int()> freeBeds, std::function<bool()> anyBroken);

private:
    cGameObject* Find(const char* path);
    void UpdateArrivals();
    void UpdatePopup();
    void PayOut();
    void UpdateTimeLine();
    void ShowWorkers();
    void ShowWorkerText(int total, int busy);
    void SetIncomeColour(int colour);
    void PlayBoth(cGameObject* object, const std::string& name);

    cGamePanel* m_panel = nullptr;
    cGameObject* m_moneyPopup = nullptr;
    cShownText m_moneyText;
    cShownText m_workerTexts[2];
    cShownText m_materialTexts[2];
    cGameObject* m_incomeProgress = nullptr;
    cShownText m_incomeText;
    cShownText m_touristTexts[2];
    cShownText m_bagTexts[2];
    cGameObject* m_medalLines[3] = {};
    cShownText m_curTime;
    cShownText m_goalTime;
    cGameObject* m_noMaterial[2] = {};
    cGameObject* m_bagAnimations[2] = {};
    cGameObject* m_plus = nullptr;
    cGameObject* m_minus = nullptr;
    cSoundHandle m_turnSound;
    int32_t m_levelForm = 0;

    std::unique_ptr<cWorkerPool> m_pool;
    float m_medalTimes[3] = {0.0f, 0.0f, 0.0f};
    int m_popupState = kPopupHidden;
    bool m_pagesNeedRefresh = false;
    bool m_warning = false;
    int m_incomePerCycle = 0;
    int m_pendingArrivals = 0;
    int m_arrivalsTotal = 0;
    int m_tourists = 0;
    int m_capacity = 0;
    bool m_incomeHidden = false;
    std::function<int()> m_freeBeds;
    std::function<bool()> m_anyBroken;
};

