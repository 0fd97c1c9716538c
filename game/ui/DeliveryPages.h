#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/SoundResource.h"
#include "game/ui/PanelPages.h"

class cScriptArgs;

// One offer of a delivery page: what it brings, what it costs, how long it takes.
struct sDeliveryRow {
    int32_t amount = 0;
    int32_t price = 0;
    float time = 0.0f;
};

// A panel page that sells deliveries (materials or workers). A purchase
// hides every button (one delivery at a time), takes the price, starts the
// sound and the clocks; the clocks follow the delivery's progress, and at
// its end the stock rises, "delivery_complete" plays and the buttons come
// back. The rows come from the level's script: a level's reset clears them
// and hides every button, and a button shows again once the script sets its
// row, so a location offers only what it configures.
//
// A delivery whose time is 0, negative or not a number ends at the next
// update, like a delivery that has run its time.
//
// The panel refreshes the page through Refresh (or Update with a negative
// step) and steps it while hidden too, so a delivery runs on in the
// background; the level's restart ends it without paying the price back.
//
// Main thread only.
class cDeliveryPage : public cPanelPage {
public:
    // Followed by the page's name, the amount and the price of a delivery
    // the player orders.
    static constexpr const char* kOrderedLine = "Delivery ordered on ";
    cDeliveryPage(const std::string& name, cGameObject* parent, const char* startSound);

    void Update(float dt) override;
    void ResetForLevel() override;
    void OnBuyClick(cGameObject* button);

    int GetRunningRow() const { return m_running; }
    const std::vector<cGameObject*>& GetButtons() const { return m_buttons; }
    // The clocks that follow a delivery (the page's and the panel's).
    std::vector<cGameObject*> GetClocks();

protected:
    // The row a button sells, from the table in force.
    virtual const sDeliveryRow& ActiveRow(size_t index) const = 0;
    // How fast a delivery runs (research can speed it up).
    virtual float ProgressFactor() const { return 1.0f; }
    // The delivery's end: the goods go to the player.
    virtual void Deliver(const sDeliveryRow& row) = 0;
    // Whether the clocks play "hide" before the delivery ends.
    virtual bool HidesClocks() const { return false; }
    // Buttons shown again after a delivery or a reset: those whose row the
    // level's script has set.
    virtual void ShowButtons();
    // Every row back to nothing, for the next level.
    virtual void ClearRows() = 0;
    bool IsOffered(size_t index) const;
    void MarkOffered(size_t index);

    void CollectButtons(const std::string& prefix);
    void ShowClocks(bool shown);
    // Each button enabled exactly when its price is affordable; "lot" and
    // "price" written from the rows.
    void RefreshButtons(size_t rows);
    // The one step that ends the delivery: sound, the stock, the buttons.
    void Finish();

    std::vector<cGameObject*> m_buttons;
    std::vector<std::string> m_clockPaths; // under the page, or "^path" under the panel
    std::vector<bool> m_offered; // per button: its row was set for this level
    int32_t m_running = -1;
    float m_elapsed = 0.0f;
    bool m_hiding = false;
    cSoundHandle m_completeSound;
    cSoundHandle m_startSound;

private:
    void Advance(float dt);
    void FollowProgress(float progress);
    bool HideAnimationsDone();
};

// "material_page": deliveries of materials, with a normal table and a
// bonus table (used once the research "mat_3" is done), a bonus button
// shown with "mat_1", and deliveries that take time / 0.75 with "mat_2".
// Its clocks play "hide" before the materials arrive.
class cMaterialPage : public cDeliveryPage {
public:
    static constexpr const char* kTypeName = "material_page";
    cMaterialPage(const std::string& name, cGameObject* parent);
    const char* GetTypeName() const override { return kTypeName; }
    void OnCreated() override;
    void Refresh() override;

    // material_config's work; false for an index outside the buttons.
    bool Configure(int index, const sDeliveryRow& row, bool bonus);
    const sDeliveryRow& GetRow(size_t index, bool bonus) const;
    static cGameObject* Create(const std::string& name, cGameObject* parent);

protected:
    const sDeliveryRow& ActiveRow(size_t index) const override;
    float ProgressFactor() const override { return m_progressFactor; }
    void Deliver(const sDeliveryRow& row) override;
    bool HidesClocks() const override { return true; }
    void ShowButtons() override;
    void ClearRows() override;

private:
    // The bonus button needs its row set and the research "mat_1".
    bool BonusOffered() const;

    cGameObject* m_bonusButton = nullptr;
    std::vector<sDeliveryRow> m_normal;
    std::vector<sDeliveryRow> m_bonus;
    float m_progressFactor = 1.0f;
    bool m_bonusOn = false;
};

// "worker_page": deliveries of workers; one clock, no "hide".
class cWorkerPage : public cDeliveryPage {
public:
    static constexpr const char* kTypeName = "worker_page";
    cWorkerPage(const std::string& name, cGameObject* parent);
    const char* GetTypeName() const override { return kTypeName; }
    void OnCreated() override;
    void Refresh() override;

    // worker_config's work; false for an index outside the buttons.
    bool Configure(int index, const sDeliveryRow& row);
    const sDeliveryRow& GetRow(size_t index) const { return m_rows.at(index); }
    static cGameObject* Create(const std::string& name, cGameObject* parent);

protected:
    const sDeliveryRow& ActiveRow(size_t index) const override { return m_rows[index]; }
    void Deliver(const sDeliveryRow& row) override;
    void ClearRows() override;

private:
    std::vector<sDeliveryRow> m_rows;
};
