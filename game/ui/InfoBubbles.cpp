/*
 * Fills the hint windows for hotels, income buildings and map clouds. Each constructor builds its
 * scene and looks up the children once; ShowNextTo lets the base class place the window and then
 * writes the texts. The building bubbles read their numbers from iBubbleFacts at every update, so
 * nothing is cached between showings. The two factory functions wrap a building's bubble in a
 * handle through which its owner can refresh or remove it.
 */
#include "game/ui/InfoBubbles.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ObjectHandles.h"
#include "game/ui/PopupTexts.h"

namespace {

// Upgrade levels the income tables hold.
constexpr int kTopUpgradeLevel = 3;

// Forces the level into 0..3, so it can serve as an index for GetIncomeAt; without facts it is 0
// and no star shows.
int UpgradeLevelOf(const iBubbleFacts* facts) {
    return facts ? std::clamp(facts->GetUpgradeLevel(), 0, kTopUpgradeLevel) : 0;
}

// Fills the array in reverse of the child numbers: stars[0] is "upgrade_3" and stars[2] is
// "upgrade_1". ShowStars relies on this order.
void FindStars(cGameObject* back, cGameObject* (&stars)[3]) {
    for (int i = 0; i < 3; ++i)
        stars[i] = back ? back->FindChild("upgrade_" + std::to_string(3 - i)) : nullptr;
}

// "upgrade_3" from level 1, "upgrade_2" from 2, "upgrade_1" at 3.
void ShowStars(cGameObject* const (&stars)[3], int level) {
    // At level 2, entries 0 and 1 show ("upgrade_3" and "upgrade_2") and entry 2 is hidden.
    for (int i = 0; i < 3; ++i)
        popup_text::Show(stars[i], level > i);
}

cGameObject* BubbleBack(cHintWindow* bubble, const char* scene) {
    bubble->BuildFromScene(scene);
    return bubble->FindChild("back");
}

cGameObject* ChildOf(cGameObject* parent, const char* name) { return parent ? parent->FindChild(name) : nullptr; }

// The scene owns the bubble (its parent); the handle only lets the building
// take it away early and reach its texts while it lives.
template <class Bubble>
class cBubbleHandle : public iInfoBubble {
public:
    explicit cBubbleHandle(Bubble* bubble) : m_handle(ObjectHandles::Get(bubble)) {}
    ~cBubbleHandle() override {
        // The lookup finds nothing once the scene has deleted the bubble, so it isn't marked a
        // second time through a stale pointer.
        if (cGameObject* bubble = ObjectHandles::Find(m_handle))
            bubble->MarkForDeletion();
    }
    void UpdateTexts() override {
        if (Bubble* bubble = Live())
            bubble->UpdateTexts();
    }
    cGameObject* GetWindow() override { return Live(); }

private:
    // Looked up afresh on each call; null once the bubble is gone, which callers of GetWindow must
    // expect.
    Bubble* Live() const { return dynamic_cast<Bubble*>(ObjectHandles::Find(m_handle)); }
    int32_t m_handle;
};

} // namespace

cHotelInfoBubble::cHotelInfoBubble(const std::string& formName, cGameObject* parent, cGameObject* building,
                                   const iBubbleFacts* facts)
    : cHintWindow(formName, parent), m_building(building), m_facts(facts) {
    cGameObject* back = BubbleBack(this, kSceneName);
    m_name = ChildOf(back, "name");
    FindStars(back, m_stars);
    m_income = ChildOf(back, "cur_income");
    m_tourists = ChildOf(back, "tourist");
}

void cHotelInfoBubble::ShowNextTo(cGameObject* target) {
    cHintWindow::ShowNextTo(target);
    UpdateTexts();
}

int cHotelInfoBubble::FullIncome(const iBubbleFacts& facts) {
    // Worked in double so that a large product doesn't overflow an int. An income of 10 at the
    // level, capacity 7 and bonus 0.25 give 10 * 7 * 1.25 = 87.5, shown as 87.
    const double full = static_cast<double>(facts.GetIncomeAt(UpgradeLevelOf(&facts))) * facts.GetCapacity() *
                        (static_cast<double>(facts.GetIncomeBonus()) + 1.0);
    // Infinity and NaN become 0, which IncomeText then shows as a plain "0".
    if (!std::isfinite(full))
        return 0;
    // The clamp must come before the cast, since converting a double outside int's range is
    // undefined. A product of 3000000000 ends as 2147483647.
    return static_cast<int>(std::clamp(std::trunc(full), -2147483648.0, 2147483647.0));
}

std::string cHotelInfoBubble::IncomeText(const iBubbleFacts& facts) {
    const int income = facts.GetCurrentIncome();
    // Any nonzero income is shown alone. At 0, a full income of 87 gives "0/87".
    if (income != 0)
        return std::to_string(income);
    const int full = FullIncome(facts);
    return full == 0 ? "0" : std::to_string(income) + "/" + std::to_string(full);
}

void cHotelInfoBubble::UpdateTexts() {
    // The name and the stars are set before the facts are checked, so a bubble without facts still
    // shows its building, and its income and guest texts stay as they were.
    if (m_building)
        popup_text::SetId(m_name, m_building->GetName());
    ShowStars(m_stars, UpgradeLevelOf(m_facts));
    if (!m_facts)
        return;
    popup_text::Set(m_income, IncomeText(*m_facts));
    popup_text::Set(m_tourists, std::to_string(m_facts->GetGuests()) + " / " + std::to_string(m_facts->GetCapacity()));
}

cIncomeInfoBubble::cIncomeInfoBubble(const std::string& formName, cGameObject* parent, cGameObject* building,
                                     const iBubbleFacts* facts)
    : cHintWindow(formName, parent), m_building(building), m_facts(facts) {
    cGameObject* back = BubbleBack(this, kSceneName);
    m_name = ChildOf(back, "name");
    m_money = ChildOf(back, "m");
    m_plus = ChildOf(m_money, "plus");
    FindStars(back, m_stars);
}

void cIncomeInfoBubble::ShowNextTo(cGameObject* target) {
    cHintWindow::ShowNextTo(target);
    UpdateTexts();
}

void cIncomeInfoBubble::UpdateTexts() {
    if (m_building)
        popup_text::SetId(m_name, m_building->GetName());
    // Shown again on each update, because an earlier one may have hidden it in the branch below.
    popup_text::Show(m_plus, true);
    ShowStars(m_stars, UpgradeLevelOf(m_facts));
    if (!m_facts)
        return;
    const int income = m_facts->GetCurrentIncome();
    // GetInfoIncome is asked only while the current income is 0. Income 0 with 40 here gives
    // "0/40" without the plus; income 15 gives "15" with it.
    const int working = income != 0 ? 0 : m_facts->GetInfoIncome();
    if (working != 0) {
        popup_text::Show(m_plus, false);
        popup_text::Set(m_money, std::to_string(income) + "/" + std::to_string(working));
    } else {
        popup_text::SetInt(m_money, income);
    }
}

cCloudsBubble::cCloudsBubble(cGameObject* parent) : cHintWindow(kSceneName, parent) { BuildFromScene(kSceneName); }

void cCloudsBubble::ShowNextTo(cGameObject* target) {
    cHintWindow::ShowNextTo(target);
    // The key comes from the object pointed at, so one bubble can serve many zones: a target named
    // "zone_2" uses "zone_2_name".
    if (target)
        popup_text::SetId(FindByPath("bubble/text"), target->GetName() + "_name");
}

std::unique_ptr<iInfoBubble> MakeHotelInfoBubble(cGameObject* building, const iBubbleFacts* facts) {
    // The building is passed twice, as the scene parent that owns the bubble and as the subject it
    // describes. The returned handle holds no ownership, so destroying it marks the bubble for
    // deletion instead of deleting it directly.
    auto* bubble = new cHotelInfoBubble(cHotelInfoBubble::kSceneName, building, building, facts);
    return std::make_unique<cBubbleHandle<cHotelInfoBubble>>(bubble);
}

std::unique_ptr<iInfoBubble> MakeIncomeInfoBubble(cGameObject* building, const iBubbleFacts* facts) {
    auto* bubble = new cIncomeInfoBubble(cIncomeInfoBubble::kSceneName, building, building, facts);
    return std::make_unique<cBubbleHandle<cIncomeInfoBubble>>(bubble);
}
