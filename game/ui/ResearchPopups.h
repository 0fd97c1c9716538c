#pragma once
#include <cstdint>
#include <string>

#include "framework/dialogs/HintWindow.h"

struct cSceneNode;
struct ResearchRecord;

// The popups of the research lab's items: a copy of one of the lab scene's
// templates ("research_lab/bonus_info", "hotel_info", "income_info",
// "raiting_info") shown where the scene puts it while the pointer is on the
// item. Each shows the research's name ("name", text id = the research),
// description ("desc", text id "research\" + the research), price ("cost",
// money_time) and running time ("time", hidden for researches done at
// once), and what the building brings; while a research runs,
// "research_process" marks the running one and "another_research" the timed
// ones that must wait. A research whose building kind the catalogue lacks
// shows its name, price and time and empty values.
//
// Main thread only.
class cResearchPopup : public cHintWindow {
public:
    // The template node of the lab scene the popup copies (null: an empty
    // popup), its research and its parent (the lab).
    cResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent);
    ~cResearchPopup() override;

    // Placed by the scene (kind 0), then the texts of the research.
    void ShowNextTo(cGameObject* target) override;
    // Hidden at once after the fade.
    void FadeOut() override;

    const std::string& GetResearch() const { return m_research; }

    // A popup for the item's "hint" ("raiting", "income", "hotel", "bonus")
    // from the lab scene's template; null for another hint.
    static cResearchPopup* Create(const std::string& hint, const std::string& research, cGameObject* lab);

protected:
    // The values of the building the research brings.
    virtual void WriteValues() {}
    // Whether the popup marks a running research ("research_process",
    // "another_research"); the bonus popup never does.
    virtual bool MarksRunning() const { return true; }
    void SetChildText(const char* child, const std::string& text);

    std::string m_research;
    float m_time = 0.0f;
    int32_t m_moneyTime = 0;

private:
    void ShowRunningMarks();
};

// A bonus: no building values.
class cBonusResearchPopup : public cResearchPopup {
public:
    using cResearchPopup::cResearchPopup;

protected:
    bool MarksRunning() const override { return false; }
};

// A hotel "kind#level": its income at that level for a full house
// ("income") and its guests ("tourists").
class cHotelResearchPopup : public cResearchPopup {
public:
    cHotelResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent);

protected:
    void WriteValues() override;

private:
    int64_t m_income = 0;
    int32_t m_tourists = 0;
};

// An income building ("kind" or "kind#level"): its income ("income").
class cIncomeResearchPopup : public cResearchPopup {
public:
    cIncomeResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent);

protected:
    void WriteValues() override;

private:
    int32_t m_income = 0;
};

// A rating building: the tourists it adds ("bag", its kind's "people", 1
// when not given).
class cRatingResearchPopup : public cResearchPopup {
public:
    cRatingResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent);

protected:
    void WriteValues() override;

private:
    int32_t m_people = 1;
};

// The finish button's popup (scene "research_buy_bubble"): the price of
// finishing the running research at once ("research/money"), in red
// ("research/no_money" shown, font 31) when the research points do not
// reach it; "research/time", when the scene has it, shows the research's
// full time and makes the price money_time. Nothing shows for a research
// that is done, unknown, or waits for another.
class cResearchTimePopup : public cHintWindow {
public:
    static constexpr const char* kSceneName = "research_buy_bubble";

    cResearchTimePopup(const std::string& name, cGameObject* parent);
    ~cResearchTimePopup() override;

    void SetResearch(const std::string& research) { m_research = research; }
    const std::string& GetResearch() const { return m_research; }
    // The object whose box the popup stays inside (the lab's board); the
    // screen without one.
    void SetArea(cGameObject* area) { m_area = area; }
    void ShowNextTo(cGameObject* target) override;

private:
    std::string m_research;
    cGameObject* m_area = nullptr;
};

// The research's record in the building catalogue, or null.
const ResearchRecord* FindResearchRecord(const std::string& research);
// Every requirement of the record is met (IsResearched).
bool AreRequirementsDone(const ResearchRecord& record);
