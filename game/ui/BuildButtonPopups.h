#pragma once
#include <string>

#include "framework/dialogs/HintWindow.h"

struct BuildingKind;
class cHintManager;

// The popups of the game panel's build buttons. Pointing at a build button
// shows its kind's name and what building it takes (materials "m", workers
// "w", each in the warning font with its "no_material" / "no_worker" mark
// when the player has less), and fills the page's info object with what
// the kind yields. The three kinds of build button (hotels, rating
// buildings, income buildings) share one info object per kind of button,
// which always shows the popup shown last: a popup fading after a newer
// one came up leaves the info object alone.
//
// A button named after no kind of the catalogue shows its name only, with
// needs of 0 and no yield.
//
// Main thread only.
class cUpgradeInfoWindow : public cHintWindow {
public:
    static constexpr const char* kSceneName = "button_popup";
    static constexpr float kDepth = -1000.0f;
    static constexpr float kOffsetY = 56.0f;

    cUpgradeInfoWindow(const std::string& kindName, const std::string& sceneName, cGameObject* parent);
    void ShowNextTo(cGameObject* target) override;

    int GetWorkerNeed() const { return m_workerNeed; }
    int GetMaterialNeed() const { return m_materialNeed; }

protected:
    // Null for a name that is no kind of the catalogue.
    const BuildingKind* GetKind() const { return m_kind; }

private:
    const BuildingKind* m_kind = nullptr;
    cGameObject* m_materials = nullptr;
    cGameObject* m_workers = nullptr;
    cGameObject* m_noMaterial = nullptr;
    cGameObject* m_noWorker = nullptr;
    int32_t m_workerNeed = 0;
    int32_t m_materialNeed = 0;
};

// What the build-button popups share: the info object, hidden from the
// start, shown by the newest popup of the same class and hidden only by it.
class cButtonPopup : public cUpgradeInfoWindow {
public:
    cButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent, cButtonPopup** shown);
    ~cButtonPopup() override;
    void ShowNextTo(cGameObject* target) override;
    void FadeOut() override;
    cGameObject* GetInfo() const { return m_info; }

protected:
    // Writes the info object's texts.
    virtual void FillInfo() = 0;
    cGameObject* InfoChild(const char* name) const { return m_info ? m_info->FindChild(name) : nullptr; }

private:
    cGameObject* m_info;
    cButtonPopup** m_shown;
};

// Hotels: the info object's "name", "income" (income_0 x max_people) and "tourist" (max_people).
class cHotelButtonPopup : public cButtonPopup {
public:
    cHotelButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent);
    static cButtonPopup* s_shown;

protected:
    void FillInfo() override;

private:
    std::string m_incomeText;
    std::string m_touristText;
};

// Income buildings: "name" and "income" (the kind's income).
class cIncomeButtonPopup : public cButtonPopup {
public:
    cIncomeButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent);
    static cButtonPopup* s_shown;

protected:
    void FillInfo() override;

private:
    int32_t m_income = 0;
};

// Rating buildings: "name" and "bag" (the kind's "people", 1 without it).
class cRatingButtonPopup : public cButtonPopup {
public:
    cRatingButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent);
    static cButtonPopup* s_shown;

protected:
    void FillInfo() override;

private:
    int32_t m_people = 1;
};

// The game panel's popups: for each build button of pages 0 to 2 (hotels
// with "build_info", rating buildings with "rating_info", income buildings
// with "income_info") a popup under the hint manager, registered for the
// button. Pages or info objects the panel lacks are skipped. Each page tab
// ("button_N") gets a text hint (scene "hint", key "panel\tabs\tab_N")
// that says which page it opens and what its counter counts: the tabs carry
// the counters, and without a word they read as counters only.
void CreateBuildButtonPopups(cGameObject* panel, cHintManager* hints);
