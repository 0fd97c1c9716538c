#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/sound/SoundResource.h"
#include "game/level/MapGrid.h"
#include "game/level/MapObject.h"

enum class eInfoObject;
class cGameLevel;
class cHintManager;
class iActionPopup;
class iBuildingInfoPage;

// The base of every building on a level, and the plain building of a kind
// without a factory: ownership, the hover glow and the click that selects
// it and fills the game panel's building page, the sale offer of a building
// the player does not own, and the virtual operations the building classes
// and the interface talk through.
//
// One building at a time is selected (process-wide; the destructor clears
// it). A building made without a model never had OnCreated: every child it
// looks up is then null and every step does without.
//
// Threads: main thread only.
class cBuilding : public cMapObject, public iGridBuilding {
public:
    enum eState { kUnderConstruction = 0, kWorking = 1, kBeingSold = 3, kBeingDemolished = 4 };
    static constexpr float kSupportHintDelay = 0.5f;
    static constexpr float kHintDelay = 1.0f;
    static constexpr int kDefaultMinCost = 1000;
    static constexpr int kDefaultMaxCost = 10000;
    // What a demolition gives back of the materials value.
    static constexpr float kRefundShare = 0.8f;

    // Under owner, normally the level form (null for a level-less test stub).
    cBuilding(const std::string& name, cGameObject* owner);
    ~cBuilding() override;

    void OnCreated() override;
    void PreInput() override;
    bool OnInput() override;
    void Update(float dt) override;
    // The end of a process: its bar ran out, or it was cancelled (state 1).
    void OnProcessComplete() override;

    // Overridden by the building classes.
    virtual void BindPanelActions() {}
    virtual void RefreshPanel() {}
    virtual void OnProcessStart() {}
    virtual void OnDeselect() {}
    // Takes the offered building at its sale price; refused while the
    // money does not cover it.
    virtual void Buy();
    virtual void StartSell();
    virtual void StartDemolish();
    virtual void CancelProcess();
    virtual int GetButtonIndex() const { return -1; }
    virtual int GetMaterialsValue() const;
    virtual int GetValue() const;
    virtual bool IsBroken() const { return false; }
    virtual bool CanOfferForSale() const;
    virtual bool CanDemolish() const { return true; }
    virtual void SetOwned(bool owned);
    virtual void ShowRange() {}
    virtual void HideRange() {}
    virtual void HideDecorations() {}
    // Offers the building for duration seconds at a price drawn from
    // min_cost..max_cost (whole hundreds unless the price is fixed).
    virtual void OnForSale(float duration);
    void AddCellType(const std::string&) override {}
    virtual bool IsActionAllowed(const std::string&, int) const { return true; }
    virtual void FillInfo() {}

    // iGridBuilding (BuildingGrid.cpp): what the level's grid asks of a
    // building standing on it.
    void GetFootprintSize(int32_t& width, int32_t& height) const override;
    void SetFootprint(const CellRect& rect) override { cMapObject::SetFootprint(rect); }
    void PlaceAt(const cVector3& world) override;
    const std::string& GetKindName() const override { return GetName(); }
    bool IsOwnedByPlayer() const override { return m_playerOwn; }
    void ShowRange(bool show) override;
    // Asks the player (Yes/No) before a demolition (BuildingProcess.cpp);
    // only an owned building that allows it asks.
    void AskDemolish() override;
    void DestroyByGrid() override;

    // The processes (construction, sale, demolition): each waits on the
    // level's busy list for its workers' cars, then its bar runs.
    // The player placed the building: materials are taken, construction
    // starts, then the level script hears "OnBuild".
    void OnPlacedByPlayer();
    void StartConstruction();
    // Counts the placed building toward the awards of its kind; the award
    // it completes is shown when construction ends.
    void CountForAwards();
    // Common start: recalls the cars, prepares the bar, joins the busy list.
    void StartProcess(const cSceneResource* bar, int workers, float duration);
    // Called each frame while on the busy list: asks for cars until enough
    // workers arrived, then starts the bar; true once it started.
    bool WaitForWorkers();
    void AddArrivedWorker() { ++m_workersArrived; }
    void SetWorkersArrived(int arrived) { m_workersArrived = arrived; }
    int GetWorkersArrived() const { return m_workersArrived; }
    int GetWorkersNeeded() const { return m_workersNeeded; }
    int GetAward() const { return m_award; }
    const std::string& GetCancelName() const { return m_cancelName; }

    void Select();
    static void DeselectBuilding();
    static cBuilding* GetSelected();

    void UpdateIncomeDisplay(bool show);
    void ShowSaleOffer();
    void UpdateBuyButton();
    void ShowCancelAction();
    // The bubble hovers 1200 units in front, above the game panel, as the
    // building's hover hint.
    void AttachInfoBubble(cGameObject* bubble);

    // The pick ray hits the building's models (its own, then its visible
    // children's: box first, then triangles) and it is not locked, with no
    // message box visible.
    void UpdateHover();

    cGameLevel* GetLevel() const { return m_level; }
    int GetState() const { return m_state; }
    bool IsOwned() const { return m_playerOwn; }
    bool IsHovered() const { return m_hovered; }
    bool IsLocked() const { return m_locked; }
    bool IsOfferClosed() const { return m_offerClosed; }
    int GetSalePrice() const { return m_salePrice; }
    float GetSaleTimeLeft() const { return m_saleTimeLeft; }
    int GetMinCost() const { return m_minCost; }
    int GetMaxCost() const { return m_maxCost; }
    void SetCosts(int minCost, int maxCost) {
        m_minCost = minCost;
        m_maxCost = maxCost;
    }
    cGameObject* GetGlow() const { return m_glow; }
    cGameObject* GetLight() const { return m_light; }
    cGameObject* GetSaleSign() const { return m_saleSign; }
    cGameObject* GetCostDisplay() const { return m_costDisplay; }

    // Scripted buildings and the game script functions
    // The guest places the building offers while it works (a hotel's
    // max_people); get_param("max_tourist") adds them up. 0 for the others.
    virtual int GetGuestPlaces() const { return 0; }

private:
    // What every frame's hover test reads (with m_locked), kept together.
    cGameObject* m_glow = nullptr;
    bool m_hovered = false;

protected:
    bool m_locked = false;
    int m_state = kWorking;
    bool m_offerClosed = false;
    std::string m_cancelName;
    std::string m_processSound;
    int m_workersNeeded = -1;
    int m_workersArrived = -1;
    // The award shown when construction completes; 0 for none.
    int m_award = 0;

    cDelegatePtr m_sellAction;
    cDelegatePtr m_cancelAction;
    cDelegatePtr m_demolishAction;

    // Plays the motion and the clip of that name on the building.
    void PlayBoth(const char* animation);
    // The hints shown while pointing at parts of the building (its repair bubble).
    cHintManager* GetSupportHints() const { return m_supportHints; }
    // The profile's materials += delta, shown by the display; the pages refresh.
    static void ChangeMaterials(int delta);
    // Hides the page's three row parts and the children of the third.
    static void HidePageRows(iBuildingInfoPage* page);
    // Fills the page's building row for this building when the page shows
    // it (sell and remove while the level does not allow demolition
    // itself), then opens the page.
    void ShowBuildingRow(bool upgradeShown, bool upgradeEnabled);
    // The page's information group of that kind, shown; null without one.
    static cGameObject* ShowInfoGroup(eInfoObject which);

private:
    // The hover test of a building its kept box did not turn away; out of
    // line, so the common case needs no frame.
    [[gnu::noinline]] void UpdateHoverByWalk();
    // Lit again by OnInput while hovered.
    void HideGlow() {
        if (m_glow && m_glow->IsVisible())
            m_glow->SetVisible(false);
    }
    void RegisterProperties();
    void FindChildren();
    void SelectOwned();
    void SelectNotOwned();
    void RunSaleCountdown(float dt);
    void CloseSaleOffer();
    void CompleteConstruction();
    void CompleteSale();
    void CompleteDemolitionBar();
    // Once the demolition animation has ended: the building goes.
    void FinishDemolition();
    static iBuildingInfoPage* InfoPage();

    cGameLevel* m_level = nullptr;
    cHintManager* m_supportHints = nullptr;
    cHintManager* m_hints = nullptr;
    cSoundHandle m_clickSound;
    std::unique_ptr<iActionPopup> m_sellHint;
    // Children looked up by OnCreated (m_glow too); null when absent or never built.
    cGameObject* m_info = nullptr;
    cGameObject* m_light = nullptr;
    cGameObject* m_workersDisplay = nullptr;
    cGameObject* m_saleSign = nullptr;
    cGameObject* m_costDisplay = nullptr;
    float m_saleTimeLeft = 0.0f;
    int32_t m_minCost = kDefaultMinCost;
    int32_t m_maxCost = kDefaultMaxCost;
    int32_t m_salePrice = 0;
    bool m_playerOwn = true;
};

// Every building runs this for every frame's pointer, and the ray passes
// nearly all of them by: those are turned away by their kept box alone,
// in line where it is called, with no call of their own; the rest take the
// walk.
inline void cBuilding::UpdateHover() {
    if (!m_locked && !PickRayPassesBy()) {
        UpdateHoverByWalk();
        return;
    }
    m_hovered = false;
    HideGlow();
}
