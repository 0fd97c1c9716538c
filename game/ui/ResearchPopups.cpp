/*
 * Fills the hint windows of the research lab from three places: the research record for price and
 * time, the building kind for what it brings, and the current profile for what is running. The
 * factory picks a subclass by the hint string and hands it a template node; the constructors read
 * the catalogue once and keep plain numbers. Texts are written when a popup is shown: the base
 * window first, then the common texts, the subclass's values and the marks of a running research.
 * The finish button's popup stands apart, looking up its record at each show and returning early
 * when there is nothing to sell.
 */
#include "game/ui/ResearchPopups.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/TimeText.h"

namespace {

constexpr const char* kPopupLabScene = "research_lab";
// The price in red when the points do not reach it, else in the usual font.
constexpr const char* kPopupShortFont = "31";
constexpr const char* kPopupPriceFont = "29";

// Null both without a catalogue and when the catalogue returns no kind; the constructors below
// then keep their members' defaults.
const BuildingKind* FindPopupKind(const std::string& name) {
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    return catalogue ? catalogue->FindKind(name) : nullptr;
}

// "kind#level" -> kind; a name without "#" is the kind.
std::string KindPart(const std::string& research) { return research.substr(0, research.find('#')); }

// The level after "#", 0 without one or for a level that is not 0..3.
int LevelPart(const std::string& research) {
    // The "#" must be the last character but one: "inn#2" has it at 3 with size 5, so the level is
    // 2. "inn#12" fails the size test and "inn#7" the digit test, and both give 0.
    const size_t hash = research.find('#');
    if (hash == std::string::npos || hash + 2 != research.size())
        return 0;
    const char digit = research[hash + 1];
    return digit >= '0' && digit <= '3' ? digit - '0' : 0;
}

void ShowPopupChild(cGameObject* popup, const char* name, bool shown) {
    if (cGameObject* child = popup->FindDescendant(name))
        child->SetVisible(shown);
}

const cGameProfile* PopupProfile() { return cGameProfile::s_current; }

} // namespace

const ResearchRecord* FindResearchRecord(const std::string& research) {
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    return catalogue ? catalogue->FindResearch(research) : nullptr;
}

// A record without requirements passes, since all_of is true for an empty list.
bool AreRequirementsDone(const ResearchRecord& record) {
    return std::all_of(record.buildings.begin(), record.buildings.end(),
                       [](const std::string& requirement) { return IsResearched(requirement); });
}

cResearchPopup::cResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent)
    : cHintWindow(research, parent), m_research(research) {
    // Without a node the popup is still created. Its children are then missing, which the text and
    // visibility helpers pass over, so showing it later does no harm.
    if (node)
        BuildFromNode(node);
    else
        LOG_WARN("The lab has no popup template for \"%s\"\n", research.c_str());
    SetPlacement(0);
    // An unknown research keeps time and price at 0, and a time of 0 later hides the two time
    // children.
    if (const ResearchRecord* record = FindResearchRecord(research)) {
        m_time = record->time;
        m_moneyTime = record->money_time;
    }
}

cResearchPopup::~cResearchPopup() = default;

cResearchPopup* cResearchPopup::Create(const std::string& hint, const std::string& research, cGameObject* lab) {
    // Held until the function returns, so the scene is still loaded while a constructor builds
    // from one of its nodes.
    cResourcePtr<cSceneResource> scene(kPopupLabScene);
    auto node = [&](const char* name) {
        return scene ? scene->FindNode(std::string(kPopupLabScene) + "/" + name, nullptr) : nullptr;
    };
    // The spelling "raiting" is matched as it stands, both in the hint and in the template's name,
    // so correcting it here alone would lose the popup.
    if (hint == "raiting")
        return new cRatingResearchPopup(research, node("raiting_info"), lab);
    if (hint == "income")
        return new cIncomeResearchPopup(research, node("income_info"), lab);
    if (hint == "hotel")
        return new cHotelResearchPopup(research, node("hotel_info"), lab);
    if (hint == "bonus")
        return new cBonusResearchPopup(research, node("bonus_info"), lab);
    return nullptr;
}

void cResearchPopup::SetChildText(const char* child, const std::string& text) {
    if (cGameObject* object = FindDescendant(child))
        object->Properties().SetByName("text", text);
}

void cResearchPopup::ShowNextTo(cGameObject* target) {
    cHintWindow::ShowNextTo(target);
    // FadeOut switches the popup invisible, so each show has to switch it on again.
    SetVisible(true);
    if (cGameObject* name = FindDescendant("name"))
        name->Properties().SetByName("text_id", m_research);
    if (cGameObject* desc = FindDescendant("desc"))
        desc->Properties().SetByName("text_id", "research\\" + m_research);
    SetChildText("cost", IntToText(m_moneyTime));
    SetTimeText(m_time, FindDescendant("time"));
    // Called at show time because a virtual call from the base constructor would not reach the
    // subclass, whose values are not read yet at that point.
    WriteValues();
    if (MarksRunning())
        ShowRunningMarks();
    else {
        ShowPopupChild(this, "time", m_time > 0.0f);
        ShowPopupChild(this, "text_time", m_time > 0.0f);
        ShowPopupChild(this, "research_process", false);
        ShowPopupChild(this, "another_research", false);
    }
}

// Say a research of 30 seconds is running. Its own popup hides the time and shows
// "research_process"; one of 60 seconds hides its time and shows "another_research"; one with time
// 0 shows neither mark.
void cResearchPopup::ShowRunningMarks() {
    const cGameProfile* profile = PopupProfile();
    const bool running = profile && profile->m_researchRunning;
    ShowPopupChild(this, "time", m_time > 0.0f && !running);
    ShowPopupChild(this, "text_time", m_time > 0.0f && !running);
    // Both marks or neither: a scene with one alone is left as it is.
    if (!FindDescendant("research_process") || !FindDescendant("another_research"))
        return;
    // The test of running comes first: it is false without a profile, which keeps the name
    // comparison from reading through null.
    const bool mine = running && profile->m_researchName == m_research;
    ShowPopupChild(this, "research_process", mine);
    ShowPopupChild(this, "another_research", running && !mine && m_time > 0.0f);
}

void cResearchPopup::FadeOut() {
    cHintWindow::FadeOut();
    SetVisible(false);
}

cHotelResearchPopup::cHotelResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent)
    : cResearchPopup(research, node, parent) {
    if (const BuildingKind* kind = FindPopupKind(KindPart(research))) {
        m_tourists = kind->GetInt("max_people", 0);
        // For "inn#2" this reads "income_2"; with 5 per guest and 40 guests the income is 200. The
        // product is formed in 64 bits and then held to the 32-bit range, so 100000 times 100000
        // gives 2147483647 instead of wrapping.
        const int64_t perGuest = kind->GetInt("income_" + std::to_string(LevelPart(research)), 0);
        m_income = std::clamp<int64_t>(perGuest * m_tourists, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max());
    }
}

void cHotelResearchPopup::WriteValues() {
    SetChildText("income", std::to_string(m_income));
    SetChildText("tourists", IntToText(m_tourists));
}

cIncomeResearchPopup::cIncomeResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent)
    : cResearchPopup(research, node, parent) {
    // The level is cut off before the lookup, so "kind#1" and "kind#2" show the same income.
    if (const BuildingKind* kind = FindPopupKind(KindPart(research)))
        m_income = kind->income;
}

void cIncomeResearchPopup::WriteValues() { SetChildText("income", IntToText(m_income)); }

cRatingResearchPopup::cRatingResearchPopup(const std::string& research, const cSceneNode* node, cGameObject* parent)
    : cResearchPopup(research, node, parent) {
    // Looked up by the whole research name, without cutting at "#" as the hotel and income popups
    // do. A name the catalogue does not know leaves 1.
    if (const BuildingKind* kind = FindPopupKind(research))
        m_people = kind->GetInt("people", 1);
}

void cRatingResearchPopup::WriteValues() { SetChildText("bag", IntToText(m_people)); }

cResearchTimePopup::cResearchTimePopup(const std::string& name, cGameObject* parent) : cHintWindow(name, parent) {
    BuildFromScene(kSceneName);
    // Above the finish button and clear of it: beside it, the popup ran past
    // the lab's board.
    SetPlacement(1);
    SetSkipOverlapTest(false);
}

cResearchTimePopup::~cResearchTimePopup() = default;

void cResearchTimePopup::ShowNextTo(cGameObject* target) {
    const ResearchRecord* record = FindResearchRecord(m_research);
    // The null test has to stay first, as AreRequirementsDone takes the record by reference.
    if (!record || IsResearched(m_research) || !AreRequirementsDone(*record))
        return;
    if (m_area) {
        // The area is updated before its box is read, and the bounds are set before the base class
        // places the popup; in another order the placement would work with older bounds. An empty
        // box leaves the bounds as they were.
        if (cSceneManager* scene = cSceneManager::Existing())
            scene->UpdateObject(m_area);
        const cBoundBox area = m_area->GetTransform().GetWorldBox();
        if (!area.IsEmpty())
            SetBounds(area.min.x, area.min.y, area.max.x, area.max.y);
    }
    cHintWindow::ShowNextTo(target);
    cGameObject* time = FindByPath("research/time");
    const int32_t price = time ? record->money_time : record->money_fast;
    // Paid in research points, so judged by them.
    const cGameProfile* profile = PopupProfile();
    // Points equal to the price are enough: at a price of 5, 4 points give the red font and 5 the
    // usual one. Without a profile the price counts as out of reach.
    const bool short_ = !profile || profile->m_researchPoints < price;
    if (cGameObject* money = FindByPath("research/money")) {
        money->Properties().SetByName("font_id", short_ ? kPopupShortFont : kPopupPriceFont);
        money->Properties().SetByName("text", IntToText(price));
    }
    if (cGameObject* noMoney = FindByPath("research/no_money"))
        noMoney->SetVisible(short_);
    if (time)
        SetTimeText(record->time, time);
}
