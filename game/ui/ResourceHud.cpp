/*
 * Keeps the figures of a running level on the game panel and pays its income. Money, materials,
 * workers and level time live in the current profile, while tourists, capacity and income per
 * cycle are held here. Init has to find the panel's objects first; after that the setters write
 * texts and Update handles arrivals, the money popup, the warning, the payout and the time line.
 * Animations serve as clocks: an income animation that has ended means a payout is due, and the
 * popup and the arrival queue move on in the same way.
 */
#include "game/ui/ResourceHud.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GamePanel.h"
#include "game/ui/TimeText.h"

namespace {

cGameProfile* HudProfile() {
    return cGameProfile::s_current;
}

// PlayBoth starts a clip and a motion under one name, so an object is finished only when neither
// is running.
bool PlaysAny(const cGameObject* object) {
    return object->Animator().IsPlaying() || object->Motion().IsPlaying();
}

bool PlaysNamed(const cGameObject* object, const std::string& name) {
    return object->Animator().IsPlayingClip(name) || object->Motion().IsPlayingMotion(name);
}

float ClampMedalTime(float seconds) {
    // NaN is caught first because it compares false with both limits, and clamp would hand it back
    // unchanged.
    if (std::isnan(seconds))
        return 0.0f;
    return std::clamp(seconds, 0.0f, cResourceHud::kMaxMedalTime);
}

// Whole seconds of a clock value; a negative or unreadable clock is 0.
long long WholeSeconds(float seconds) {
    if (std::isnan(seconds) || seconds <= 0.0f)
        return 0;
    // The upper limit keeps a huge or infinite value within what long long holds, since casting a
    // float beyond that is undefined. Fractions are cut: 59.9 gives 59.
    return static_cast<long long>(std::min(seconds, 1.0e15f));
}

} // namespace

cResourceHud::cResourceHud() = default;
cResourceHud::~cResourceHud() = default;

// A missing object is logged and given back as null, which the code using it has to allow for.
cGameObject* cResourceHud::Find(const char* path) {
    cGameObject* object = m_panel ? m_panel->FindByPath(path) : nullptr;
    if (!object)
        LOG_WARN("The game panel has no \"%s\"", path);
    return object;
}

void cResourceHud::Init(cGamePanel* panel) {
    m_panel = panel;
    m_moneyPopup = Find("small_money");
    m_moneyText.Attach(Find("money_icon/money"));
    m_workerTexts[0].Attach(Find("back_5/worker_icon/worker"));
    m_workerTexts[1].Attach(Find("page_5/worker_big_icon/worker"));
    m_materialTexts[0].Attach(Find("back_4/material_icon/material"));
    m_materialTexts[1].Attach(Find("page_4/material_big_icon/material"));
    m_incomeProgress = Find("income_progress");
    m_incomeText.Attach(Find("income"));
    m_touristTexts[0].Attach(Find("back_0/tourist/tourist"));
    m_touristTexts[1].Attach(Find("page_0/tourist_big_icon/tourist"));
    m_bagTexts[0].Attach(Find("back_1/bag_icon/bag"));
    m_bagTexts[1].Attach(Find("page_1/bag_big_icon/bag"));
    // The order gold, silver, bronze is shared with m_medalTimes and with the numbers GetMedal
    // returns, so the three have to change together.
    m_medalLines[0] = Find("line/gold");
    m_medalLines[1] = Find("line/silver");
    m_medalLines[2] = Find("line/bronze");
    m_curTime.Attach(Find("line/cur_time"));
    m_goalTime.Attach(Find("line/goal_time"));
    m_noMaterial[0] = Find("back_4/no_material");
    m_noMaterial[1] = Find("page_4/no_material");
    m_bagAnimations[0] = Find("back_1/bag_animated");
    m_bagAnimations[1] = Find("page_1/bag_animated");
    m_plus = Find("line/plus");
    m_minus = Find("line/minus");
    m_turnSound.SetByName("turn_complete");
    // Started once here; Update only shows and hides these indicators and does not start the
    // animation again.
    for (cGameObject* indicator : m_noMaterial)
        PlayBoth(indicator, "no_material");
}

void cResourceHud::PlayBoth(cGameObject* object, const std::string& name) {
    if (!object)
        return;
    object->Animator().PlayClip(name);
    object->Motion().Play(name);
}

void cResourceHud::Show() {
    m_incomeHidden = false;
    // Starts the first cycle. PayOut takes an income object with nothing playing for a finished
    // cycle, so without this the first update would pay at once.
    PlayBoth(m_incomeProgress, "income");
    for (cGameObject* bag : m_bagAnimations) {
        if (!bag)
            continue;
        // Started and halted at once, so the bag takes up the "tourist_in" animation without an
        // arrival being played.
        PlayBoth(bag, "tourist_in");
        bag->Animator().Pause();
        bag->Motion().Stop();
    }
}

// A delta of 50 shows "+50" and -20 shows "-20", each in its own font. A silent change skips the
// popup but still reaches the profile. A change made while the popup is up replaces its amount and
// starts it again from "appear"; the two are not added together.
void cResourceHud::ChangeMoney(int delta, bool silent) {
    if (delta != 0 && !silent && m_moneyPopup) {
        m_moneyPopup->SetVisible(true);
        std::string shown = delta > 0 ? "+" : ""; // appended: a literal + a temporary trips GCC 12's -Wrestrict
        shown += std::to_string(delta);
        m_moneyPopup->Properties().SetByName("text", shown);
        m_moneyPopup->Properties().SetByName("font_id", delta > 0 ? "39" : "40");
        PlayBoth(m_moneyPopup, "appear");
        m_popupState = kPopupAppear;
    }
    if (cGameProfile* profile = HudProfile()) {
        profile->m_money = SaturatingAdd(profile->m_money, delta);
        SetMoneyText(profile->m_money);
    }
    m_pagesNeedRefresh = true;
}

int cResourceHud::GetMoney() const {
    const cGameProfile* profile = HudProfile();
    return profile ? profile->m_money : 0;
}

void cResourceHud::SetMoneyText(int money) {
    m_moneyText.SetInt(money);
}

void cResourceHud::SetMaterials(int count) {
    for (cShownText& text : m_materialTexts)
        text.SetInt(count);
}

void cResourceHud::SetBags(int bags) {
    for (cShownText& text : m_bagTexts)
        text.SetInt(bags);
}

void cResourceHud::ShowIncome() {
    m_incomeText.SetInt(m_incomePerCycle);
}

void cResourceHud::SetWorkers(int total, int busy) {
    if (m_pool)
        m_pool->SetWorkers(total);
    // Written after the pool has its new total: should the pool report a change, its callback
    // writes the profile's figures, and the ones given here have to be the last.
    ShowWorkerText(total, busy);
}

// This answers the pool's change callback, so it writes the text only; going through SetWorkers
// would send the total back into the pool that is reporting.
void cResourceHud::ShowWorkers() {
    const cGameProfile* profile = HudProfile();
    ShowWorkerText(profile ? profile->m_workers : 0, profile ? profile->m_busyWorkers : 0);
}

void cResourceHud::ShowWorkerText(int total, int busy) {
    // Free workers over all workers: a total of 5 with 2 busy reads "3/5". The subtraction is done
    // in 64 bits so that it cannot overflow.
    const std::string text = std::to_string(static_cast<int64_t>(total) - busy) + "/" + std::to_string(total);
    for (cShownText& shown : m_workerTexts)
        shown.Set(text);
}

void cResourceHud::RefreshFromProfile() {
    // With the state cleared, a warning that is still due counts as a change at the next
    // RefreshWarning and shows again.
    m_warning = false;
    m_pendingArrivals = 0;
    const cGameProfile* profile = HudProfile();
    SetMoneyText(profile ? profile->m_money : 0);
    SetWorkers(profile ? profile->m_workers : 0, profile ? profile->m_busyWorkers : 0);
    SetMaterials(profile ? profile->m_materials : 0);
}

// Puts the display and the hud's own counters back to zero. The money and materials stored in the
// profile are not changed here, and RefreshFromProfile brings them back to the panel.
void cResourceHud::Reset() {
    m_popupState = kPopupHidden;
    if (m_moneyPopup)
        m_moneyPopup->SetVisible(false);
    m_tourists = m_capacity = m_incomePerCycle = m_arrivalsTotal = 0;
    // The minus sign goes and the income takes the calm colour below: the
    // state goes with them, or a warning still due would never show again.
    m_warning = false;
    ShowIncome();
    SetMoneyText(0);
    if (m_pool)
        m_pool->ClearCars();
    SetWorkers(0, 0);
    SetMaterials(0);
    if (m_incomeProgress)
        m_incomeProgress->Animator().SetClipTimeNormalizedFor("income", 0.0f);
    HidePlusMinus();
    SetIncomeColour(2);
}

void cResourceHud::AddTouristCapacity(int n) {
    // A negative n takes capacity away, but not below zero: 10 with -15 gives 0.
    m_capacity = std::max(SaturatingAdd(m_capacity, n), 0);
}

// Three arrivals raise the tourists by 3 and queue three bag animations. A negative n means
// departures: it lowers the tourists, not below zero, and leaves the queue and the total of
// arrivals alone.
void cResourceHud::AddArrivedTourists(int n) {
    if (n > 0) {
        m_pendingArrivals = SaturatingAdd(m_pendingArrivals, n);
        m_arrivalsTotal = SaturatingAdd(m_arrivalsTotal, n);
    }
    m_tourists = std::max(SaturatingAdd(m_tourists, n), 0);
}

// Either function may be empty, which then counts as no free beds or nothing broken. Both are
// called from Update, so what they capture must live as long as the hud is updated.
void cResourceHud::SetWarningSources(std::function<int()> freeBeds, std::function<bool()> anyBroken) {
    m_freeBeds = std::move(freeBeds);
    m_anyBroken = std::move(anyBroken);
}

// Colour 1 is used while a warning stands and 2 otherwise.
void cResourceHud::SetIncomeColour(int colour) {
    if (!m_incomeText.Get() || !m_panel)
        return;
    const float* c = m_panel->GetColour(colour);
    m_incomeText.Get()->GetTransform().SetColour(c[0], c[1], c[2], c[3]);
}

void cResourceHud::RefreshWarning() {
    const int64_t freeBeds = m_freeBeds ? m_freeBeds() : 0;
    // Warns when there are more free beds than tourists the capacity still allows. A capacity of
    // 20 with 15 tourists leaves 5, so 6 free beds warn and 5 do not. Anything broken warns
    // whatever the beds say.
    const bool warning = freeBeds > static_cast<int64_t>(m_capacity) - m_tourists || (m_anyBroken && m_anyBroken());
    // Only a change goes further; otherwise the minus sign would start its animation again at
    // every update.
    if (warning == m_warning)
        return;
    m_warning = warning;
    HidePlusMinus();
    if (warning) {
        PlayBoth(m_minus, "minus_show");
        SetIncomeColour(1);
    } else {
        SetIncomeColour(2);
    }
}

void cResourceHud::HidePlusMinus() {
    const auto hide = [this](cGameObject* line, const char* shown, const char* hidden) {
        // The name is tested, not whether it still plays, so a sign whose show animation has ended
        // is hidden as well. After that the name is the hide one, and a second call does nothing.
        if (line && (line->Animator().GetClipName() == shown || line->Motion().GetCurrentAnimationName() == shown))
            PlayBoth(line, hidden);
    };
    hide(m_plus, "plus_show", "plus_hide");
    hide(m_minus, "minus_show", "minus_hide");
}

void cResourceHud::SetLevelForm(cGameObject* level) {
    // Kept as a handle and looked up at each payout, so no pointer to a level that may be gone is
    // stored.
    m_levelForm = level ? ObjectHandles::Get(level) : 0;
    // Each level drives its own cars over its roads; the old level's went
    // with it.
    m_pool.reset();
    if (!level)
        return;
    m_pool = std::make_unique<cWorkerPool>(level);
    // The callback is set before the first worker count, so a change reported by that call already
    // reaches the text. It may hold this because the hud owns the pool.
    m_pool->SetOnChanged([this] { ShowWorkers(); });
    const cGameProfile* profile = HudProfile();
    m_pool->SetWorkers(profile ? profile->m_workers : 0);
}

void cResourceHud::SetMedalTimes(float gold, float silver, float bronze) {
    m_medalTimes[0] = ClampMedalTime(gold);
    m_medalTimes[1] = ClampMedalTime(silver);
    m_medalTimes[2] = ClampMedalTime(bronze);
}

// Here 0 is gold, while GetMedal returns 1 for gold and 0 for none, so its result has to be
// lowered by one before it is used as an index.
float cResourceHud::GetMedalTime(int medal) const {
    return medal >= 0 && medal < 3 ? m_medalTimes[medal] : 0.0f;
}

int cResourceHud::GetMedal() const {
    const cGameProfile* profile = HudProfile();
    const long long now = WholeSeconds(profile ? profile->m_levelTime : 0.0f);
    // The first limit that still holds wins, so the times are expected to rise from gold to
    // bronze. Whole seconds are compared: with gold at 60, a clock of 60.9 still earns gold and 61
    // does not.
    for (int medal = 0; medal < 3; ++medal)
        if (WholeSeconds(m_medalTimes[medal]) >= now)
            return medal + 1;
    return 0;
}

void cResourceHud::UpdateArrivals() {
    cGameObject* first = m_bagAnimations[0];
    // The first bag sets the pace for both: the next arrival waits until its animation ends, so
    // three pending arrivals play one after another. Without that bag the queue just waits.
    if (m_pendingArrivals <= 0 || !first || PlaysAny(first))
        return;
    --m_pendingArrivals;
    for (cGameObject* bag : m_bagAnimations)
        PlayBoth(bag, "tourist_in");
}

void cResourceHud::UpdatePopupObject(float dt) {
    if (m_moneyPopup && m_moneyPopup->IsVisible())
        m_moneyPopup->Update(dt);
}

void cResourceHud::UpdatePopup() {
    if (!m_moneyPopup)
        return;
    // Indexed by m_popupState, so the state values have to follow this order. Each finished phase
    // moves one step on.
    static const char* const kPhase[] = {"", "appear", "working", "disappear"};
    if (m_popupState == kPopupHidden || PlaysNamed(m_moneyPopup, kPhase[m_popupState]))
        return;
    // Tested before the increment, which would otherwise run past the end of the table.
    if (m_popupState == kPopupDisappear) {
        m_popupState = kPopupHidden;
        m_moneyPopup->SetVisible(false);
        return;
    }
    ++m_popupState;
    PlayBoth(m_moneyPopup, kPhase[m_popupState]);
}

void cResourceHud::PayOut() {
    // Without the cycle's object there is no cycle: nothing is paid, rather
    // than a payout every frame.
    if (!m_incomeProgress || PlaysAny(m_incomeProgress))
        return;
    // An income of 0 shows no popup, but the cycle, the panel's animation and the sound still run.
    ChangeMoney(m_incomePerCycle, false);
    // Starting the cycle again is what keeps the next update from paying a second time.
    PlayBoth(m_incomeProgress, "income");
    PlayBoth(m_panel, "income_done");
    PlayBoth(ObjectHandles::Find(m_levelForm), "income");
    cSoundPlayer::Instance()->PlayEffect(m_turnSound, false, 0.0f, 1.0f);
}

void cResourceHud::UpdateTimeLine() {
    const int medal = GetMedal();
    // Shows the line of the current medal only: medal 2 shows index 1, silver. Lines the panel
    // reports as hidden by script are left alone.
    for (int i = 0; i < 3; ++i)
        if (m_medalLines[i] && !(m_panel && m_panel->IsHiddenByScript(m_medalLines[i])))
            m_medalLines[i]->SetVisible(medal == i + 1);
    for (cShownText& text : m_touristTexts)
        text.SetInt(m_tourists);
    const cGameProfile* profile = HudProfile();
    SetTimeText(profile ? profile->m_levelTime : 0.0f, m_curTime);
    // The test for a medal guards the index, which would be -1 without one; a fixed value goes to
    // the goal text then.
    SetTimeText(medal > 0 ? m_medalTimes[medal - 1] : 3601.0f, m_goalTime);
}

void cResourceHud::Update() {
    UpdateArrivals();
    UpdatePopup();
    if (m_incomeText.Get())
        m_incomeText.Get()->SetVisible(!m_incomeHidden);
    const cGameProfile* profile = HudProfile();
    // Without a profile the materials count as 0, so the indicators show.
    const bool noMaterial = (profile ? profile->m_materials : 0) <= 0;
    for (cGameObject* indicator : m_noMaterial)
        if (indicator)
            indicator->SetVisible(noMaterial);
    // Weighed every frame rather than only when the income changes: an empty
    // hotel sold or torn down, or capacity given by the level's script,
    // changes no income and would leave the warning as it was.
    RefreshWarning();
    PayOut();
    UpdateTimeLine();
}
