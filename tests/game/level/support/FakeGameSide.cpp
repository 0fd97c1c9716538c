/*
 * Puts the level code's outside world under a test's control: calls made through the game-side
 * interfaces are mostly written as text lines to one shared log, and their arguments are kept in
 * public fields. Handlers bound by the code under test are stored by name and run later, when a
 * test calls Fire, Click, CloseByPlayer or Answer. The resource display has no totals of its own
 * for income, tourists and capacity; it reads and changes those of the panel. FakeGameSide ties
 * the parts together by installing their addresses in its constructor and clearing them in its
 * destructor.
 */
#include "tests/game/level/support/FakeGameSide.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Saturating.h"
#include "engine/scene/GameObject.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"

namespace test {

namespace {

// Empty parts are skipped, so an unused argument leaves no trailing space: "Hud.ChangeMoney" with
// "50" and "" gives "Hud.ChangeMoney 50". Tests that compare log lines depend on this exact
// spacing.
std::string Joined(const char* operation, const std::string& a = {}, const std::string& b = {}) {
    std::string line = operation;
    for (const std::string* part : {&a, &b})
        if (!part->empty())
            line += " " + *part;
    return line;
}

// Looking up an unbound name in the handler maps yields an empty delegate, so the check turns
// firing such an event into a no-op.
void Invoke(const cDelegatePtr& handler) {
    if (handler)
        handler->Invoke(0);
}

// A whole-seconds medal as the display counts them.
int MedalOf(float levelTime, const float (&times)[3]) {
    // Both sides are cut to whole seconds, so a fraction over the limit still counts. With times
    // 60, 90 and 120, a level time of 90.7 becomes 90, misses 60, meets 90 and gives medal 2.
    const int seconds = static_cast<int>(levelTime);
    // The first time that fits wins, so the times must run from shortest to longest for the best
    // medal to be found.
    for (int medal = 0; medal < 3; ++medal)
        if (seconds <= static_cast<int>(times[medal]))
            return medal + 1;
    // Zero means no medal; the medals themselves count from 1.
    return 0;
}

// "name#N" or "name_N": the name and N; false for a plain name.
bool SplitRequirement(const std::string& text, char separator, std::string& name, int& level) {
    // Searching from the end lets the name hold the separator too: "big_hotel_2" splits into
    // "big_hotel" and 2.
    const size_t at = text.rfind(separator);
    // Exactly one digit must follow the separator, so "hotel_12" counts as a plain name. The size
    // test comes before the digit test to keep the index inside the text, and the cast is needed
    // because isdigit is undefined for negative char values. On failure, name and level stay
    // untouched.
    if (at == std::string::npos || at + 2 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return false;
    name = text.substr(0, at);
    level = text[at + 1] - '0';
    return true;
}

// The order matters: GetInfoObject uses the enum value as an index into the first five, and GetRow
// into the last three. A name added or moved here shifts what both return.
const char* const kInfoObjectNames[] = {"hotel_info", "rating_info", "income_info", "support_info", "spec_info",
                                        "buy",        "building",    "special"};
// Indexed by eInfoPopup in GetPopup, so the order has to match that enum.
const char* const kPopupNames[] = {"upgrade", "demolish", "buy", "sell"};

} // namespace

// Binding the same event again replaces the earlier handler; the log still shows both calls.
void FakeInGameMenu::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    m_log.push_back(Joined("InGameMenu.BindEvent", event));
    events[event] = handler;
}

void FakeInGameMenu::Fire(const std::string& event) { Invoke(events[event]); }

// The popup's name goes between operation and number, which tells apart the lines of several
// popups sharing one log.
void FakeActionPopup::Record(const char* operation, int n) {
    m_log.push_back(Joined(operation, m_name, std::to_string(n)));
}
// The assignment inside the argument stores the value and passes it on, so the field is already up
// to date when the line is logged. The other setters work the same way.
void FakeActionPopup::SetMoneyCost(int amount) { Record("Popup.SetMoneyCost", moneyCost = amount); }
void FakeActionPopup::SetMaterialCost(int materials) { Record("Popup.SetMaterialCost", materialCost = materials); }
void FakeActionPopup::SetUpgradeMaterials(int materials) {
    Record("Popup.SetUpgradeMaterials", upgradeMaterials = materials);
}
void FakeActionPopup::SetUpgradeWorkers(int workers) { Record("Popup.SetUpgradeWorkers", upgradeWorkers = workers); }
void FakeActionPopup::SetValueText(int shown) { Record("Popup.SetValueText", value = shown); }

void FakeInfoBubble::UpdateTexts() {
    ++updates;
    m_log.push_back(Joined("Bubble.UpdateTexts", m_name));
}

// The form name becomes the popup's name, so its later lines can be traced to this call. The
// parent is not used.
std::unique_ptr<iActionPopup> FakePopupFactory::InitRepair(const std::string& formName, cGameObject*) {
    m_log.push_back(Joined("Popups.InitRepair", formName));
    return std::make_unique<FakeActionPopup>(m_log, formName);
}
std::unique_ptr<iInfoBubble> FakePopupFactory::CreateHotelBubble(cBuilding*) {
    m_log.push_back("Popups.CreateHotelBubble");
    return std::make_unique<FakeInfoBubble>(m_log, "hotel_popup_1");
}
std::unique_ptr<iInfoBubble> FakePopupFactory::CreateIncomeBubble(cBuilding*) {
    m_log.push_back("Popups.CreateIncomeBubble");
    return std::make_unique<FakeInfoBubble>(m_log, "income_popup_1");
}

// The raw pointer is taken before ownership passes to the caller, so a test can still read the
// hint's fields. It dangles once the caller destroys the popup.
std::unique_ptr<iActionPopup> FakePopupFactory::CreateSellHint(cBuilding*) {
    auto popup = std::make_unique<FakeActionPopup>(m_log, "sell_hint");
    lastSellHint = popup.get();
    return popup;
}

// The objects are made without a parent, so the page itself has to delete them. Both lists are
// filled in name-table order, which the index-based getters rely on.
FakeInfoPage::FakeInfoPage(CallLog& log) : m_log(log) {
    for (const char* name : kInfoObjectNames)
        m_objects.push_back(new cGameObject(name, nullptr));
    for (const char* name : kPopupNames)
        m_popups.push_back(std::make_unique<FakeActionPopup>(log, name));
}

FakeInfoPage::~FakeInfoPage() {
    for (cGameObject* object : m_objects)
        delete object;
}

cGameObject* FakeInfoPage::GetInfoObject(eInfoObject which) { return m_objects[static_cast<size_t>(which)]; }
// Rows follow the five info objects in the same list: row 0 is index 5, "buy", and row 2 is index
// 7, "special".
cGameObject* FakeInfoPage::GetRow(eInfoRow which) { return m_objects[5 + static_cast<size_t>(which)]; }
iActionPopup* FakeInfoPage::GetPopup(eInfoPopup which) { return m_popups[static_cast<size_t>(which)].get(); }

// Touches the handler alone, while ShowButton touches the two flags alone, so the two may be
// called in either order for one button.
void FakeInfoPage::BindButton(const std::string& button, const cDelegatePtr& handler) {
    m_log.push_back(Joined("InfoPage.BindButton", button));
    buttons[button].handler = handler;
}

void FakeInfoPage::ShowButton(const std::string& button, bool visible, bool enabled) {
    // State is logged as two words, for example "InfoPage.ShowButton sell shown disabled".
    m_log.push_back(Joined("InfoPage.ShowButton", button,
                           std::string(visible ? "shown" : "hidden") + (enabled ? " enabled" : " disabled")));
    buttons[button].visible = visible;
    buttons[button].enabled = enabled;
}

bool FakeInfoPage::Open() {
    m_log.push_back("InfoPage.Open");
    open = true;
    return true;
}

void FakeInfoPage::Close() {
    m_log.push_back("InfoPage.Close");
    open = false;
}

// Leaves a log line and nothing more; the popup object is not kept.
void FakeInfoPage::RegisterForChild(cGameObject*, const std::string& job) {
    m_log.push_back(Joined("InfoPage.RegisterForChild", job));
}

// The visible and enabled flags are not consulted, so a test that cares about them checks them
// itself.
void FakeInfoPage::Click(const std::string& button) { Invoke(buttons[button].handler); }

void FakeInfoPage::ClickNamed(const std::string& button) {
    // The sender lives on the stack for this one call, so a handler may read its name but must not
    // keep the pointer.
    cGameObject sender(button, nullptr);
    InvokeDelegate(buttons[button].handler, &sender);
}

void FakeGamePanel::SetLocked(bool on) {
    m_log.push_back(Joined("Panel.SetLocked", on ? "true" : "false"));
    locked = on;
}
void FakeGamePanel::SelectFirstPage() { m_log.push_back("Panel.SelectFirstPage"); }
void FakeGamePanel::ResetForLevel() { m_log.push_back("Panel.ResetForLevel"); }
void FakeGamePanel::RefreshPages() {
    m_log.push_back("Panel.RefreshPages");
    pagesNeedRefresh = false;
}
void FakeGamePanel::HideBuildingPage() { m_log.push_back("Panel.HideBuildingPage"); }
// Stored in the order gold, silver, bronze, which MedalOf turns into medals 1, 2 and 3.
void FakeGamePanel::SetMedalTimes(float gold, float silver, float bronze) {
    medalTimes[0] = gold;
    medalTimes[1] = silver;
    medalTimes[2] = bronze;
}
// Takes an index from 0, unlike GetMedal, whose result counts from 1. Anything outside 0 to 2
// gives 0.
float FakeGamePanel::GetMedalTime(int medal) const { return medal >= 0 && medal < 3 ? medalTimes[medal] : 0.0f; }
void FakeGamePanel::ClearPointerHint() {
    m_log.push_back("Panel.ClearPointerHint");
    pointerHint = false;
}
void FakeGamePanel::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    m_log.push_back(Joined("Panel.BindEvent", event));
    events[event] = handler;
}
void FakeGamePanel::Close() { m_log.push_back("Panel.Close"); }

// The shown amount is brought level with the real one here, wiping out whatever SetMoneyText had
// put there.
void FakeResourceHud::ChangeMoney(int delta, bool silent) {
    m_log.push_back(Joined("Hud.ChangeMoney", std::to_string(delta), silent ? "silent" : ""));
    money = SaturatingAdd(money, delta);
    moneyText = money;
}

void FakeResourceHud::SetWorkers(int total, int busyWorkers) {
    m_log.push_back(Joined("Hud.SetWorkers", std::to_string(total), std::to_string(busyWorkers)));
    workers = total;
    busy = busyWorkers;
    // Without MakePool there is no pool, and the counts are kept in the fields only.
    if (pool)
        pool->SetWorkers(total);
}

void FakeResourceHud::MakePool(cGameObject* parent) {
    pool = std::make_unique<cWorkerPool>(parent);
    // The callback captures this, which holds because the display owns the pool; the display must
    // not be moved afterwards.
    pool->SetOnChanged([this] { m_log.push_back("Hud.WorkersText"); });
}

void FakeResourceHud::ShowIncome() { m_log.push_back(Joined("Hud.ShowIncome", std::to_string(m_panel.incomeTotal))); }
void FakeResourceHud::RefreshFromProfile() { m_log.push_back("Hud.RefreshFromProfile"); }
void FakeResourceHud::Reset() {
    m_log.push_back("Hud.Reset");
    // As the real display: the tourists and the capacity start from nothing.
    m_panel.tourists = m_panel.capacity = 0;
    // The pay timer restarts as well, so the next payout is a full payCycle away. Money, workers
    // and the panel's income total are left as they are.
    pendingArrivals = 0;
    m_sincePay = 0.0;
}
// Clamped at zero: a capacity of 5 changed by -8 becomes 0.
void FakeResourceHud::AddTouristCapacity(int n) { m_panel.capacity = std::max(0, SaturatingAdd(m_panel.capacity, n)); }
void FakeResourceHud::AddArrivedTourists(int n) {
    m_panel.tourists = std::max(0, m_panel.tourists + n);
    // Only arrivals add to the pending count. A negative n lowers the tourists, not below zero,
    // and leaves pendingArrivals alone.
    if (n > 0)
        pendingArrivals += n;
}
void FakeResourceHud::RefreshWarning() { m_log.push_back("Hud.RefreshWarning"); }
int FakeResourceHud::GetMedal() const { return MedalOf(levelTime, m_panel.medalTimes); }

void FakeResourceHud::Update(float dt) {
    m_sincePay += dt;
    // A payCycle of zero or less switches payouts off.
    if (payCycle <= 0.0f || m_sincePay < payCycle)
        return;
    // The remainder is carried over rather than dropped: with a cycle of 10, a step of 12 pays
    // once and leaves 2. One call makes at most one payout.
    m_sincePay -= payCycle;
    // The cycle has been used up by now, so income hidden at this moment is skipped, not paid
    // later.
    if (!incomeHidden && m_panel.incomeTotal != 0)
        ChangeMoney(m_panel.incomeTotal, false);
}

void FakeGoalsPanel::SetText(const std::string& textId) {
    m_log.push_back(Joined("Goals.SetText", textId));
    text = textId;
}
void FakeGoalsPanel::OpenWithCallback(const cDelegatePtr& onClose) {
    m_log.push_back("Goals.OpenWithCallback");
    open = true;
    m_onClose = onClose;
}
void FakeGoalsPanel::SetTask(const std::string& taskId, const std::string& icon, int need, int,
                             const std::string&) {
    m_log.push_back(Joined("Goals.SetTask", taskId, icon));
    // Setting a known task id again starts it over with value 0 and not done. The second number
    // and the text key are ignored.
    tasks[taskId] = sTask{need, 0, false};
}
void FakeGoalsPanel::ModifyTask(int value, const std::string& taskId) {
    auto it = tasks.find(taskId);
    // A finished task is frozen: with a need of 3, the value 3 completes it and a later 1 changes
    // nothing. Unknown ids are ignored, too.
    if (it == tasks.end() || it->second.done)
        return;
    it->second.value = value;
    it->second.done = value >= it->second.need;
}
bool FakeGoalsPanel::AreTasksDone() const {
    // An empty task list counts as done, because all_of is true for an empty range.
    return forcedDone || std::all_of(tasks.begin(), tasks.end(), [](const auto& t) { return t.second.done; });
}
void FakeGoalsPanel::CloseByPlayer() {
    open = false;
    // The stored callback is emptied before it runs, so a handler that opens the window again can
    // set a new one without losing it on return.
    cDelegatePtr onClose = m_onClose;
    m_onClose = cDelegatePtr();
    Invoke(onClose);
}

void FakeBuildMode::Stop() {
    m_log.push_back("BuildMode.Stop");
    ++stops;
}

void FakeAwardWindow::ShowAward(int award) {
    m_log.push_back(Joined("Awards.ShowAward", std::to_string(award)));
    awards.push_back(award);
    shown = true;
}
void FakeAwardWindow::ShowAwardThen(const cDelegatePtr& onClose, int award) {
    // Stored before the award is shown; ShowAward does not touch the handler.
    m_onClose = onClose;
    ShowAward(award);
}
void FakeAwardWindow::CloseByPlayer() {
    shown = false;
    // As in the goals window, the handler is taken out first, so it may show a further award with
    // its own handler.
    cDelegatePtr onClose = m_onClose;
    m_onClose = cDelegatePtr();
    Invoke(onClose);
}

// Keeps the address, not a copy, so the description must live as long as location is read.
void FakeResultsWindow::SetLocation(const cLocationDesc& desc) { location = &desc; }
void FakeResultsWindow::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    events[event] = handler;
}
void FakeResultsWindow::Show() {
    m_log.push_back("Results.Show");
    shown = true;
}

void FakeGlobalPanel::RefreshCharacters() { m_log.push_back("GlobalPanel.RefreshCharacters"); }
std::string FakeGlobalPanel::GetCharacterSide(const std::string& character) const {
    auto it = std::find(characters.begin(), characters.end(), character);
    if (it == characters.end())
        return {};
    // Slots 0 to 2 are "_r" and later ones "_l"; a character not in the list gets an empty string.
    return it - characters.begin() < 3 ? "_r" : "_l";
}
void FakeGlobalPanel::ShowCharacterBubble(cGameForm*, const std::string& character) {
    m_log.push_back(Joined("GlobalPanel.ShowCharacterBubble", character));
}

bool FakeShell::IsResearched(const std::string& requirement) const {
    std::string name;
    int level = 0;
    // The '#' form is tried first, and '_' only when that fails. With "hotel" at level 2,
    // "hotel#2" holds and "hotel#3" does not.
    const bool hash = SplitRequirement(requirement, '#', name, level);
    if (!hash && !SplitRequirement(requirement, '_', name, level))
        return true;
    if (!hash && !specialBuildings.count(name))
        return true;
    // A name with no entry fails whatever level is asked for, even 0.
    auto it = researchLevels.find(name);
    return it != researchLevels.end() && it->second >= level;
}
std::string FakeShell::GetSpecialBuildingText(const std::string& building) const {
    auto it = specialTexts.find(building);
    return it == specialTexts.end() ? std::string() : it->second;
}
const cLocationDesc* FakeShell::FindLocation(const std::string& name) const {
    auto it = locations.find(name);
    return it == locations.end() ? nullptr : it->second;
}
void FakeShell::RunLevel(const std::string& location) { m_log.push_back(Joined("Shell.RunLevel", location)); }
void FakeShell::SaveProfile() {
    m_log.push_back("Shell.SaveProfile");
    ++saves;
}
cGameForm* FakeShell::CreateQuestDialogForm(const std::string& scene) {
    m_log.push_back(Joined("Shell.CreateQuestDialogForm", scene));
    // The shell keeps no pointer to the new form, so the caller takes it over. The request is
    // logged even when null is returned.
    return missingQuestForms.count(scene) ? nullptr : new FakeQuestDialog(scene);
}

void FakeQuestDialog::SetMessage(const std::string& textId, cScriptInterface* from) {
    message = textId;
    script = from;
    // Old answers go with the old message, so AddAnswer has to come after SetMessage.
    answers.clear();
}

void FakeQuestDialog::Answer(size_t i) {
    // Closing comes before the script call, so the script already finds the bubble closed. Members
    // are read after Close, which means the form must outlive that call.
    if (!manualStop)
        Close();
    // An index past the last answer closes the bubble without calling anything. The script is
    // checked for being live because it may have ended since SetMessage stored the pointer.
    if (i < answers.size() && cScriptServer::Instance()->IsInterfaceLive(script))
        script->Call(answers[i]);
}

// The members are fully built before this body runs, so their addresses are ready to hand out. All
// pointers are set before Install.
FakeGameSide::FakeGameSide() {
    cGameSide side;
    side.panel = &panel;
    side.hud = &hud;
    side.goals = &goals;
    side.buildMode = &buildMode;
    side.popups = &popups;
    side.awards = &awards;
    side.results = &results;
    side.globalPanel = &globalPanel;
    side.shell = &shell;
    side.profile = &profile;
    cGameSide::Install(side);
}

// The body runs before the members are destroyed, so the installed pointers are withdrawn while
// they still point to live objects.
FakeGameSide::~FakeGameSide() { cGameSide::Clear(); }

} // namespace test
