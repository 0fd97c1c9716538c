/*
 * Sells materials and workers on two panel pages, from the level script's configuration to the
 * arrival of the goods. The script functions find the newest page of their type through an object
 * handle and store a row, which makes its button an offer. A click takes the price and starts a
 * timer; Update advances it until Finish passes the row to Deliver, which raises the profile's
 * stock. m_running ties these steps together: it holds the index of the button being delivered, or
 * -1 while the page is idle. A button's place in m_buttons is also its row, its m_offered entry
 * and its script index, so these lists must keep the same order.
 */
#include "game/ui/DeliveryPages.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GamePanel.h"

namespace {

// The pages the script functions configure: the newest of each type.
int32_t g_materialPage = 0;
// Both are handles, not pointers: the script functions look the page up on each call and do
// nothing when the lookup or the cast gives null.
int32_t g_workerPage = 0;

// GetRow returns a reference, so an index outside the table needs an object that outlives the
// call. Its amount, price and time are all 0.
const sDeliveryRow kNoRow;

void WriteText(cGameObject* object, const std::string& text) {
    if (object)
        object->Properties().SetByName("text", text);
}

void WriteRowTexts(cGameObject* button, const sDeliveryRow& row) {
    std::string lot(1, 'x'); // appended: a literal + a temporary trips GCC 12's -Wrestrict
    lot += std::to_string(row.amount);
    WriteText(button->FindChild("lot"), lot);
    WriteText(button->FindChild("price"), std::to_string(row.price));
}

// Reads index, amount, price, time from the script's arguments; false when one is missing.
bool ReadRowArgs(cScriptArgs* args, int& index, sDeliveryRow& row) {
    // Script arguments count from 1. The chain stops at the first one missing, which can leave the
    // row half filled, so callers must drop it when this returns false.
    return args->GetInt(1, index) && args->GetInt(2, row.amount) && args->GetInt(3, row.price) &&
           args->GetFloat(4, row.time);
}

void MaterialConfig(cScriptArgs* args) {
    auto* page = dynamic_cast<cMaterialPage*>(ObjectHandles::Find(g_materialPage));
    int index = 0;
    sDeliveryRow row;
    if (!page || !ReadRowArgs(args, index, row))
        return;
    // The fifth argument is optional. Without it the row counts as a normal one, which Configure
    // writes to both tables.
    bool bonus = false;
    if (args->GetCount() >= 5)
        args->GetBool(5, bonus);
    page->Configure(index, row, bonus);
}

void WorkerConfig(cScriptArgs* args) {
    auto* page = dynamic_cast<cWorkerPage*>(ObjectHandles::Find(g_workerPage));
    int index = 0;
    sDeliveryRow row;
    if (page && ReadRowArgs(args, index, row))
        page->Configure(index, row);
}

// Null until the panel's constructor has finished, because the panel publishes itself in its last
// step; callers have to test the result.
cResourceHud* PanelHud() {
    cGamePanel* panel = cGamePanel::GetInstance();
    return panel ? &panel->GetHud() : nullptr;
}

} // namespace

// The shared delivery.

cDeliveryPage::cDeliveryPage(const std::string& name, cGameObject* parent, const char* startSound)
    : cPanelPage(name, parent) {
    m_completeSound.SetByName("delivery_complete");
    m_startSound.SetByName(startSound);
}

void cDeliveryPage::CollectButtons(const std::string& prefix) {
    m_buttons.clear();
    FindNumbered(m_buttons, prefix, 0);
    for (cGameObject* button : m_buttons)
        button->BindEvent("on_click", MakeDelegate(this, &cDeliveryPage::OnBuyClick));
}

std::vector<cGameObject*> cDeliveryPage::GetClocks() {
    // The panel's clocks are looked up when needed: the page is built before them.
    std::vector<cGameObject*> clocks;
    // A leading '^' means the path starts at the page's parent: "^back_4/clock" is looked up there
    // as "back_4/clock". Clocks that are not found are left out, so the result can be shorter than
    // m_clockPaths, or empty.
    for (const std::string& path : m_clockPaths) {
        cGameObject* clock = nullptr;
        if (path[0] == '^')
            clock = GetParent() ? GetParent()->FindByPath(path.substr(1)) : nullptr;
        else
            clock = FindByPath(path);
        if (clock)
            clocks.push_back(clock);
    }
    return clocks;
}

void cDeliveryPage::ShowClocks(bool shown) {
    for (cGameObject* clock : GetClocks())
        clock->SetVisible(shown);
}

void cDeliveryPage::ShowButtons() {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetVisible(IsOffered(i));
}

// m_offered can be shorter than m_buttons, even empty, before the first reset or offer; a button
// beyond its end counts as not offered.
bool cDeliveryPage::IsOffered(size_t index) const {
    return index < m_offered.size() && m_offered[index];
}

void cDeliveryPage::MarkOffered(size_t index) {
    // The list grows to one entry per button when first needed. An index still outside after that
    // has no button and is ignored.
    if (index >= m_offered.size())
        m_offered.resize(m_buttons.size(), false);
    if (index >= m_offered.size())
        return;
    m_offered[index] = true;
    // An idle page shows the new offer at once; a running delivery keeps
    // every button hidden until it ends.
    if (m_running < 0)
        ShowButtons();
}

void cDeliveryPage::RefreshButtons(size_t rows) {
    // Without a profile the player counts as having no money, so a button with a price above 0 is
    // disabled.
    const int money = cGameProfile::s_current ? cGameProfile::s_current->m_money : 0;
    for (size_t i = 0; i < rows && i < m_buttons.size(); ++i) {
        const sDeliveryRow& row = ActiveRow(i);
        m_buttons[i]->LoadMaterials();
        // The price may use up the money exactly: with 100 in hand, a price of 100 is enabled and
        // 101 is not.
        m_buttons[i]->SetEnabled(row.price <= money);
        WriteRowTexts(m_buttons[i], row);
    }
}

void cDeliveryPage::OnBuyClick(cGameObject* button) {
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    // A button outside the list has no row, and a second order during a delivery would overwrite
    // m_running and lose the first one after it was paid for.
    if (it == m_buttons.end() || m_running >= 0)
        return;
    const size_t index = static_cast<size_t>(it - m_buttons.begin());
    for (cGameObject* each : m_buttons)
        each->SetVisible(false);
    m_running = static_cast<int32_t>(index);
    m_elapsed = 0.0f;
    m_hiding = false;
    for (cGameObject* clock : GetClocks()) {
        // The first frame, standing still.
        clock->Animator().PlayClip("build");
        // The clip is started and held at once, because from here on FollowProgress sets its
        // position from the delivery's progress instead of letting it run by itself.
        clock->Animator().PauseClip("build");
        clock->Motion().Play("build");
        clock->Motion().Stop();
    }
    ShowClocks(true);
    if (cResourceHud* hud = PanelHud())
        hud->ChangeMoney(-ActiveRow(index).price, false);
    LOG_MSG("%s%s: %i for %i\n", kOrderedLine, GetName().c_str(), ActiveRow(index).amount, ActiveRow(index).price);
    cSoundPlayer::Instance()->PlayEffect(m_startSound, false, 0.0f, 1.0f);
    // An order also ends the freeze before the start of play and hides the start button, just as a
    // click on that button does.
    if (cGamePanel* panel = cGamePanel::GetInstance())
        panel->SetFrozen(false);
}

void cDeliveryPage::Update(float dt) {
    // A negative step is a request to refresh. It returns before Advance, so it can never turn the
    // delivery's timer back.
    if (dt < 0.0f) {
        Refresh();
        return;
    }
    // A hidden page skips its ordinary update but still advances the delivery below.
    if (IsVisible())
        cPanelPage::Update(dt);
    if (m_running >= 0)
        Advance(dt);
}

void cDeliveryPage::Advance(float dt) {
    // The row is looked up again at each step. If the script or the research changes it during a
    // delivery, the new time and amount apply, while the price stays the one taken at the click.
    const sDeliveryRow& row = ActiveRow(static_cast<size_t>(m_running));
    m_elapsed += dt;
    // A time that cannot be divided by counts as run out.
    float progress = 1.0f;
    // With a time of 8 and a factor of 1, 2 seconds give 2 / 8 = 0.25. The clamp keeps a step that
    // overshoots the end at 1.
    if (std::isfinite(row.time) && row.time > 0.0f)
        progress = std::clamp(m_elapsed / row.time * ProgressFactor(), 0.0f, 1.0f);
    // std::clamp lets a NaN through, as comparisons with it are false.
    if (!std::isfinite(progress))
        progress = 1.0f;
    if (progress < 1.0f) {
        FollowProgress(progress);
        return;
    }
    if (HidesClocks()) {
        // The end takes more than one step. The first one starts "hide" and returns; later ones
        // wait for it to finish. m_hiding keeps the animation from starting again at each step.
        if (!m_hiding) {
            m_hiding = true;
            for (cGameObject* clock : GetClocks()) {
                clock->Animator().PlayClip("hide");
                clock->Motion().Play("hide");
            }
            return;
        }
        if (!HideAnimationsDone())
            return;
    }
    Finish();
}

void cDeliveryPage::FollowProgress(float progress) {
    for (cGameObject* clock : GetClocks()) {
        clock->Animator().SetClipTimeNormalized(progress);
        // Motions are placed by time, not by fraction: for a "build" motion of 2 seconds, progress
        // 0.25 seeks to 0.5.
        clock->Motion().SeekMotion("build", progress * clock->Motion().GetMotionLength("build"));
    }
}

bool cDeliveryPage::HideAnimationsDone() {
    // Clocks out of sight count as done. A hidden page does not update its own clocks, so waiting
    // for their animation would hold the delivery back until the page is opened.
    for (cGameObject* clock : GetClocks())
        if (clock->IsEffectivelyVisible() &&
            (clock->Animator().IsPlayingClip("hide") || clock->Motion().IsPlayingMotion("hide")))
            return false;
    return true;
}

void cDeliveryPage::Finish() {
    // Read before m_running becomes -1, which is no valid index, and copied so that the calls
    // below cannot change the row under Deliver.
    const sDeliveryRow row = ActiveRow(static_cast<size_t>(m_running));
    cSoundPlayer::Instance()->PlayEffect(m_completeSound, false, 0.0f, 1.0f);
    m_running = -1;
    m_hiding = false;
    Deliver(row);
    // The new stock and money can change what is affordable; the panel's Update sees this flag and
    // refreshes its pages.
    if (cResourceHud* hud = PanelHud())
        hud->SetPagesRefreshNeeded(true);
    ShowButtons();
    ShowClocks(false);
}

void cDeliveryPage::ResetForLevel() {
    // The next location sells only what its own script sets: rows, prices
    // and buttons of the last one must not carry over.
    ClearRows();
    // m_elapsed needs no reset here, since OnBuyClick sets it to 0 before a new delivery starts.
    m_offered.assign(m_buttons.size(), false);
    m_running = -1;
    m_hiding = false;
    ShowButtons();
    ShowClocks(false);
}

// Materials.

cMaterialPage::cMaterialPage(const std::string& name, cGameObject* parent)
    : cDeliveryPage(name, parent, "material_start") {
    m_clockPaths = {"build_progress", "^back_4/clock", "clock_big"};
    g_materialPage = ObjectHandles::Get(this);
    cScriptServer::Instance()->RegisterFunction("material_config", MakeFunctionDelegate(&MaterialConfig));
}

cGameObject* cMaterialPage::Create(const std::string& name, cGameObject* parent) {
    return new cMaterialPage(name, parent);
}

void cMaterialPage::OnCreated() {
    cDeliveryPage::OnCreated();
    // CollectButtons empties the list first, so the bonus button must be added after it. It has to
    // stay last, because BonusOffered finds its entry at the end of the list.
    CollectButtons("material_button_");
    m_bonusButton = FindChild("material_button_bonus");
    if (cGameObject* bonus = m_bonusButton) {
        m_buttons.push_back(bonus);
        bonus->BindEvent("on_click", MakeDelegate(static_cast<cDeliveryPage*>(this), &cDeliveryPage::OnBuyClick));
    }
    // Sized once the bonus button is in the list, so that it has a row in both tables too.
    m_normal.assign(m_buttons.size(), sDeliveryRow());
    m_bonus.assign(m_buttons.size(), sDeliveryRow());
    for (cGameObject* button : m_buttons)
        button->LoadMaterials();
}

bool cMaterialPage::Configure(int index, const sDeliveryRow& row, bool bonus) {
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return false;
    // A normal row also fills the bonus table, and a bonus row then replaces it there. For one
    // index the script must therefore send the normal row first; in the other order the normal row
    // overwrites the bonus one.
    m_bonus[static_cast<size_t>(index)] = row;
    if (!bonus)
        m_normal[static_cast<size_t>(index)] = row;
    MarkOffered(static_cast<size_t>(index));
    return true;
}

const sDeliveryRow& cMaterialPage::GetRow(size_t index, bool bonus) const {
    const std::vector<sDeliveryRow>& table = bonus ? m_bonus : m_normal;
    return index < table.size() ? table[index] : kNoRow;
}

const sDeliveryRow& cMaterialPage::ActiveRow(size_t index) const {
    return GetRow(index, m_bonusOn);
}

void cMaterialPage::ShowButtons() {
    // The base shows the bonus button as soon as its row is set; the research is checked
    // afterwards and has the last word.
    cDeliveryPage::ShowButtons();
    if (m_bonusButton)
        m_bonusButton->SetVisible(BonusOffered());
}

bool cMaterialPage::BonusOffered() const {
    return IsOffered(m_buttons.size() - 1) && IsResearched("mat_1");
}

void cMaterialPage::ClearRows() {
    m_normal.assign(m_buttons.size(), sDeliveryRow());
    m_bonus.assign(m_buttons.size(), sDeliveryRow());
}

void cMaterialPage::Refresh() {
    // These two values are set only here, so new research takes effect at the next refresh, even
    // in the middle of a delivery.
    m_progressFactor = IsResearched("mat_2") ? 0.75f : 1.0f;
    m_bonusOn = IsResearched("mat_3");
    cGameObject* bonus = m_bonusButton;
    if (m_running < 0) {
        ShowClocks(false);
        if (bonus)
            bonus->SetVisible(BonusOffered());
    } else if (bonus) {
        // The bonus button stays hidden with the others until the running delivery ends.
        bonus->SetVisible(false);
    }
    RefreshButtons(m_buttons.size());
}

void cMaterialPage::Deliver(const sDeliveryRow& row) {
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return;
    // Without a profile the goods are dropped, but Finish still brings the buttons back. The HUD
    // is given the new total, not the amount delivered.
    profile->m_materials = SaturatingAdd(profile->m_materials, row.amount);
    if (cResourceHud* hud = PanelHud())
        hud->SetMaterials(profile->m_materials);
}

// Workers.

cWorkerPage::cWorkerPage(const std::string& name, cGameObject* parent)
    : cDeliveryPage(name, parent, "worker_start") {
    m_clockPaths = {"build_progress"};
    g_workerPage = ObjectHandles::Get(this);
    cScriptServer::Instance()->RegisterFunction("worker_config", MakeFunctionDelegate(&WorkerConfig));
}

cGameObject* cWorkerPage::Create(const std::string& name, cGameObject* parent) {
    return new cWorkerPage(name, parent);
}

void cWorkerPage::OnCreated() {
    cDeliveryPage::OnCreated();
    m_rows.clear();
    CollectButtons("worker_button_");
    // One row per button, so the bounds check in Configure against m_buttons also covers m_rows.
    m_rows.assign(m_buttons.size(), sDeliveryRow());
}

bool cWorkerPage::Configure(int index, const sDeliveryRow& row) {
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return false;
    m_rows[static_cast<size_t>(index)] = row;
    // The texts are written at once, before MarkOffered can show the button, so it does not appear
    // with the labels of an earlier row.
    WriteRowTexts(m_buttons[static_cast<size_t>(index)], row);
    MarkOffered(static_cast<size_t>(index));
    return true;
}

void cWorkerPage::ClearRows() {
    // Emptied rows keep their places: ActiveRow indexes m_rows without a check.
    m_rows.assign(m_buttons.size(), sDeliveryRow());
}

void cWorkerPage::Refresh() {
    if (m_running < 0)
        ShowClocks(false);
    // Prices and labels are refreshed during a delivery as well; the buttons stay hidden, since
    // RefreshButtons does not touch their visibility.
    RefreshButtons(m_rows.size());
}

void cWorkerPage::Deliver(const sDeliveryRow& row) {
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return;
    profile->m_workers = SaturatingAdd(profile->m_workers, row.amount);
    if (cResourceHud* hud = PanelHud())
        hud->SetWorkers(profile->m_workers, profile->m_busyWorkers);
}
