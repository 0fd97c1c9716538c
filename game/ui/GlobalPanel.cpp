/*
 * Mirrors the current player's map economy into texts, a clip and a popup, and advances the income
 * clock kept in that player's profile. UpdateIncome compares the profile with the m_shown fields,
 * rewrites what differs and pays; Update then compares the shown income with the one last
 * announced to decide on the gain popup. Characters are created once in the constructor, while
 * RefreshCharacters assigns them to slots through m_occupants, the table that side and bubble
 * lookups read. Bubbles requested outside the working state wait in a queue that OnStateChanged
 * empties.
 */
#include "game/ui/GlobalPanel.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/math/MathTypes.h"
#include "engine/scene/GameText.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/profile/ProfileManager.h"
#include "game/progress/GameProfile.h"
#include "engine/core/Saturating.h"
#include "game/ui/PlayerGate.h"
#include "engine/scene/PointerInput.h"

namespace {

constexpr const char* kIncomeClip = "income";
constexpr const char* kGainEffect = "map_income_sfx";

// The panel's profile: the current progress profile while a player is current.
cGameProfile* PanelProfile() {
    cProfileManager* profiles = cProfileManager::InstanceIfCreated();
    // An empty current name counts as no player, whatever s_current holds, so the callers below do
    // nothing or fall back to an empty state.
    if (!profiles || profiles->GetCurrentName().empty())
        return nullptr;
    return cGameProfile::s_current;
}

void SetText(cGameObject* text, const std::string& value) {
    if (text)
        text->Properties().SetByName("text", value);
}

} // namespace

cGlobalPanel::cGlobalPanel(const std::string& name, cGameObject* parent) : cGameForm(name, nullptr) {
    cResourcePtr<cSceneResource> scene(kSceneName);
    if (scene && scene->GetRoot())
        BuildFromNode(scene->GetRoot());
    else
        LOG_ERR("The global panel's scene is missing: %s\n", kSceneName);
    // The lookups need the scene's children, so they follow BuildFromNode. A text that is not
    // found stays null and SetText skips it.
    m_incomeText = FindByPath("line/income");
    m_moneyText = FindByPath("line/money_icon/money");
    m_timeText = FindByPath("line/time");
    // The key is read before any countdown is written, because Show puts it back for a player
    // without income.
    if (auto* time = dynamic_cast<cGameText*>(m_timeText))
        m_timeSceneKey = time->GetTextVisual().GetTextKey();
    m_pointsText = FindByPath("line/research_points");
    m_arrow = FindByPath("line/arrow");
    m_bubble = FindByPath("line/bubble");
    for (cGameObject* hidden : {m_arrow, m_bubble})
        if (hidden)
            hidden->SetVisible(false);
    BuildCharacters();
    // RefreshResearchTree uses m_tree without a null check, so the tree has to exist before the
    // first Show. Its callback fires the same event as a payment, which lets listeners treat both
    // alike.
    m_tree = std::make_unique<cResearchTree>(*this, [this] { FireEvent(kIncreaseIncomeEvent); });
    if (parent) {
        cSceneManager* manager = cSceneManager::Instance();
        manager->QueueReparent(this, parent, cDelegatePtr());
    }
}

cGlobalPanel::~cGlobalPanel() = default;

void cGlobalPanel::WriteNumber(cGameObject* text, int32_t value) { SetText(text, IntToText(value)); }

// Fractions are dropped and hours are not wrapped into days: 7384.9 seconds become 7384, which is
// 2 hours, 184 / 60 = 3 minutes and 4 seconds, so "2:03:04". The finite test comes first because
// converting NaN or infinity to an integer is undefined.
std::string cGlobalPanel::FormatCountdown(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    // Beyond what an int counts the text would be meaningless anyway.
    const double whole = std::floor(std::min(seconds, 2.0e9));
    const long long total = static_cast<long long>(whole);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total % 3600 / 60, total % 60);
    return text;
}

// The time already run in the current cycle is subtracted from the total. With 9999000 in hand, an
// income of 100 and the timer at 10, it is 1000 * 30 / 100 - 10 = 290 seconds. The target is a
// double, so the subtraction cannot overflow an int32_t.
double cGlobalPanel::SecondsToTarget(int32_t wealth, int32_t income, float timer) {
    if (income <= 0)
        return -1.0;
    const double left = (kTargetWealth - wealth) * kIncomePeriod / income - timer;
    return std::max(left, 0.0);
}

void cGlobalPanel::WriteTime(const cGameProfile& profile) {
    const double seconds = SecondsToTarget(profile.m_wealth, profile.m_totalIncome, profile.m_incomeTimer);
    // No income toward the target (none, or a loss, whose countdown would
    // run below zero): the line keeps what it last showed.
    if (seconds < 0.0)
        return;
    const auto shown = static_cast<float>(seconds);
    // The comparison is made in float because m_shownTime is one. A countdown is not below zero,
    // so the starting value of -1 differs from each of them and forces the first write.
    if (shown == m_shownTime)
        return;
    m_shownTime = shown;
    SetText(m_timeText, FormatCountdown(seconds));
}

// The texts are compared before the payment is made, so the money paid in this call appears in its
// text on the next one. The countdown is written afterwards and already uses the new sum.
void cGlobalPanel::UpdateIncome(float seconds) {
    cGameProfile* profile = PanelProfile();
    if (!profile)
        return;
    if (profile->m_researchPoints != m_shownPoints)
        WriteNumber(m_pointsText, m_shownPoints = profile->m_researchPoints);
    if (profile->m_totalIncome != m_shownIncome)
        WriteNumber(m_incomeText, m_shownIncome = profile->m_totalIncome);
    if (profile->m_wealth != m_shownMoney)
        WriteNumber(m_moneyText, m_shownMoney = profile->m_wealth);
    profile->m_incomeTimer += seconds;
    // One call makes at most one payment, however long its step: from 0, a step of 65 seconds pays
    // once and leaves the timer at 5. The remainder is kept so that the cycle does not drift with
    // the frame length.
    if (profile->m_incomeTimer > kIncomePeriod) {
        profile->m_incomeTimer = std::fmod(profile->m_incomeTimer, kIncomePeriod);
        profile->m_wealth = SaturatingAdd(profile->m_wealth, profile->m_totalIncome);
        // Fired after the money has changed, so handlers that read the profile see the new sum.
        FireEvent(kIncreaseIncomeEvent);
    }
    WriteTime(*profile);
    // The clip is positioned from the timer instead of running by itself, so it cannot get out of
    // step with the payments: 15 seconds into the cycle puts it at 0.5.
    Animator().SetClipTimeNormalizedFor(kIncomeClip, profile->m_incomeTimer / kIncomePeriod);
}

void cGlobalPanel::Show() {
    cGameForm::Show();
    if (const cGameProfile* profile = PanelProfile()) {
        // Income and money are written without comparing, since the shown values may belong to
        // another player; storing them here also spares the next UpdateIncome the same write.
        WriteNumber(m_incomeText, m_shownIncome = profile->m_totalIncome);
        WriteNumber(m_moneyText, m_shownMoney = profile->m_wealth);
        // The line keeps its last countdown while there is no income: for a
        // player with none it must not keep the one of the player before.
        if (profile->m_totalIncome <= 0 && m_timeText) {
            // Resetting to -1 makes the next valid countdown count as new. Otherwise one equal to
            // the old value would be skipped and the scene's own text would stay.
            m_shownTime = -1.0f;
            if (m_timeSceneKey.empty())
                SetText(m_timeText, std::string());
            else
                m_timeText->Properties().SetByName("text_id", m_timeSceneKey);
        }
        if (cGameObject* build = FindByPath("line/build"))
            build->SetVisible(cGameProfile::GetHighestLocation(profile->m_locationResults) >= 3);
    }
    // Played and paused at once, so that the clip is active but moves only when UpdateIncome sets
    // its position.
    Animator().PlayClip(kIncomeClip);
    Animator().PauseClip(kIncomeClip);
    RefreshCharacters();
    RefreshResearchTree();
}

// The popup waits for the working state. An income change seen earlier is not lost, because
// m_incomeAtLastGain moves only when ShowIncomeGain runs.
void cGlobalPanel::Update(float dt) {
    cGameForm::Update(dt);
    if (GetState() == kWorking)
        ShowIncomeGain();
}

void cGlobalPanel::ShowIncomeGain() {
    const cGameProfile* profile = PanelProfile();
    if (profile != m_lastProfile) {
        // A new player: his income is where the display starts from.
        m_lastProfile = profile;
        m_incomeAtLastGain = m_shownIncome;
        return;
    }
    if (m_shownIncome == m_incomeAtLastGain)
        return;
    // The popup shows the difference, not the total: a change from 120 to 150 reads 30. The new
    // base is stored at once, so the same change is announced a single time.
    const int32_t gain = SaturatingAdd(m_shownIncome, -m_incomeAtLastGain);
    m_incomeAtLastGain = m_shownIncome;
    if (cGameObject* money = FindByPath("line/dollar/money"))
        WriteNumber(money, gain);
    Motion().Play(kGainEffect);
    Animator().PlayClip(kGainEffect);
}

// The character click is reported before the gate is asked, so quests hear of it even while the
// panel's own buttons are blocked. Returning true then keeps the press from the form's children.
bool cGlobalPanel::OnInput() {
    if (pointer::LeftPressed())
        ReportCharacterClick();
    if (!cPlayerGate::AllowsInput())
        return true;
    return cGameForm::OnInput();
}

void cGlobalPanel::BuildCharacters() {
    cGameObject* line = FindChild("line");
    if (!line)
        return;
    if (cGameObject* slots = line->FindChild("panel"))
        slots->FindNumbered(m_slots, "character_", 1);
    // The characters get a holder of their own on "line", apart from the slots, so the loop below
    // collects nothing but what their scene created.
    auto* holder = new cGameObject("chars", line);
    cResourcePtr<cSceneResource> scene(kCharactersScene);
    if (scene && scene->GetRoot())
        holder->BuildChildrenFromNode(scene->GetRoot(), {kCharactersScene, 0, 0});
    for (cGameObject* character : holder->GetChildren())
        m_characters.push_back(character);
}

// A character's place in the profile's list is its slot index. If the second enabled character is
// missing from the scene, slot 1 stays empty and the third still stands in slot 2; nobody moves
// up.
void cGlobalPanel::RefreshCharacters() {
    const cGameProfile* profile = PanelProfile();
    const std::vector<std::string> none;
    const std::vector<std::string>& enabled = profile ? profile->m_enabledCharacters : none;
    m_occupants.assign(enabled.size(), nullptr);
    for (cGameObject* character : m_characters) {
        const auto it = std::find(enabled.begin(), enabled.end(), character->GetName());
        const size_t index = static_cast<size_t>(it - enabled.begin());
        if (it == enabled.end() || index >= m_slots.size()) {
            character->SetVisible(false);
            continue;
        }
        m_occupants[index] = character;
    }
    // The index is tested before it is decremented, so the unsigned counter visits 2, 1, 0 for
    // three entries and an empty list skips the body.
    for (size_t i = m_occupants.size(); i-- > 0;) {
        cGameObject* character = m_occupants[i];
        if (!character || i >= m_slots.size())
            continue;
        character->SetVisible(true);
        // Takes over the slot's whole world matrix and replaces just the depth. It is a copy, so a
        // slot that moves by itself is followed only at the next refresh.
        cMatrix place = m_slots[i]->GetTransform().GetWorldMatrix();
        place.m43 = kCharacterDepth;
        character->GetTransform().SetWorldMatrix(place);
    }
}

// Both sizes bound the search because m_occupants is as long as the enabled list, which may exceed
// the number of slots.
int cGlobalPanel::FindOccupiedSlot(const std::string& character) const {
    for (size_t i = 0; i < m_occupants.size() && i < m_slots.size(); ++i)
        if (m_occupants[i] && m_occupants[i]->GetName() == character)
            return static_cast<int>(i);
    return -1;
}

std::string cGlobalPanel::GetCharacterSide(const std::string& character) const {
    const int slot = FindOccupiedSlot(character);
    if (slot < 0)
        return std::string();
    return slot < 3 ? "_r" : "_l";
}

void cGlobalPanel::ShowCharacterBubble(cGameForm* form, const std::string& character) {
    if (!form)
        return;
    if (GetState() != kWorking) {
        // The form is kept as an object handle, since it may be destroyed before the panel reaches
        // the working state.
        m_bubbleQueue.emplace_back(character, ObjectHandles::Get(form));
        return;
    }
    const int slot = FindOccupiedSlot(character);
    if (slot < 0)
        return;
    // A form already on screen is put straight into its working state instead of being shown anew.
    if (form->IsVisible())
        form->SelectState(kWorking);
    else
        form->Show();
    cGameObject* helper = m_slots[static_cast<size_t>(slot)]->FindChild("dialog_helper");
    const cVector3 at = (helper ? helper : m_slots[static_cast<size_t>(slot)])->GetTransform().GetWorldMatrix().GetTranslation();
    // The matrix is replaced as a whole, so the bubble takes the slot's x and y but none of its
    // rotation or scale.
    form->GetTransform().SetWorldMatrix(MatrixTranslation(at.x, at.y, kBubbleDepth));
}

void cGlobalPanel::OnStateChanged(int state) {
    cGameForm::OnStateChanged(state);
    if (state != kWorking)
        return;
    // A bubble whose form has gone meanwhile is dropped.
    const auto queue = std::move(m_bubbleQueue);
    // The queue is emptied before the loop, because ShowCharacterBubble appends to it again if the
    // panel leaves the working state meanwhile; iterating the member itself would then be invalid.
    m_bubbleQueue.clear();
    for (const auto& [character, handle] : queue)
        ShowCharacterBubble(dynamic_cast<cGameForm*>(ObjectHandles::Find(handle)), character);
}

// The first match in scene order takes the press, so overlapping characters give one report.
void cGlobalPanel::ReportCharacterClick() {
    for (cGameObject* character : m_characters)
        if (character->IsEffectivelyVisible() && character->IsEnabled() && pointer::HitsOwnModel(*character)) {
            cPlayerGate::ClickCharacter(character->GetName());
            return;
        }
}

void cGlobalPanel::RefreshResearchTree() { m_tree->Refresh(); }

void cGlobalPanel::OnDisabledLevelClick(cGameObject* location) {
    // The location test is checked for being set before it is called, as an empty std::function
    // throws; until one is set, clicks here have no effect.
    if (location && m_isLocation && m_isLocation(location->GetName()))
        m_tree->PointAtMissingResearch(location);
}
