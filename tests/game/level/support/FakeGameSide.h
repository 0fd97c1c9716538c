#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/GameForm.h"
#include "game/level/GameSide.h"
#include "game/level/WorkerPool.h"
#include "game/progress/GameProfile.h"

namespace test {

// Every fake appends "Interface.Operation args" here, in call order.
using CallLog = std::vector<std::string>;

// Its visible flag also counts towards FakeGamePanel::IsBusy, so showing the menu makes the panel
// busy.
class FakeInGameMenu : public iInGameMenu {
public:
    explicit FakeInGameMenu(CallLog& log) : m_log(log) {}
    bool IsVisible() const override { return visible; }
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override;
    // Calls the bound handler of the event, as the menu's button would.
    void Fire(const std::string& event);

    bool visible = false;
    // Filled by BindEvent; firing a name that was not bound adds an empty entry.
    std::map<std::string, cDelegatePtr> events;

private:
    CallLog& m_log;
};

// One class serves for repair popups, the page's popups and the sell hint; the name given at
// construction tells them apart in the log.
class FakeActionPopup : public iActionPopup {
public:
    FakeActionPopup(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void SetMoneyCost(int amount) override;
    void SetMaterialCost(int materials) override;
    void SetUpgradeMaterials(int materials) override;
    void SetUpgradeWorkers(int workers) override;
    void SetValueText(int value) override;
    // There is no window object behind the fake, so code that asks for one must cope with null.
    cGameObject* GetWindow() override { return nullptr; }

    // Each holds the last value set. Zero may also mean never set, and the log tells the two
    // apart.
    int moneyCost = 0, materialCost = 0, upgradeMaterials = 0, upgradeWorkers = 0, value = 0;

private:
    void Record(const char* operation, int n);
    CallLog& m_log;
    std::string m_name;
};

// Builds no texts; it counts the requests to update them, so a test can check that a change
// reached the bubble.
class FakeInfoBubble : public iInfoBubble {
public:
    FakeInfoBubble(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void UpdateTexts() override;
    int updates = 0;

private:
    CallLog& m_log;
    std::string m_name;
};

class FakePopupFactory : public iPopupFactory {
public:
    // The log reference is passed on to each popup and bubble made, so the log must outlive them
    // as well as the factory.
    explicit FakePopupFactory(CallLog& log) : m_log(log) {}
    std::unique_ptr<iActionPopup> InitRepair(const std::string& formName, cGameObject* parent) override;
    std::unique_ptr<iInfoBubble> CreateHotelBubble(cBuilding* building) override;
    std::unique_ptr<iInfoBubble> CreateIncomeBubble(cBuilding* building) override;
    std::unique_ptr<iActionPopup> CreateSellHint(cBuilding* building) override;
    // The newest sell hint made; valid while its building lives.
    FakeActionPopup* lastSellHint = nullptr;

private:
    CallLog& m_log;
};

// The building page with plain objects for its info objects and rows.
class FakeInfoPage : public iBuildingInfoPage {
public:
    explicit FakeInfoPage(CallLog& log);
    ~FakeInfoPage() override;
    cBuilding* GetBuilding() const override { return building; }
    // The building is borrowed: the page neither logs the call nor takes ownership.
    void SetBuilding(cBuilding* shown) override { building = shown; }
    cGameObject* GetInfoObject(eInfoObject which) override;
    cGameObject* GetRow(eInfoRow which) override;
    iActionPopup* GetPopup(eInfoPopup which) override;
    void BindButton(const std::string& button, const cDelegatePtr& handler) override;
    void ShowButton(const std::string& button, bool visible, bool enabled) override;
    bool Open() override;
    void Close() override;
    void RegisterForChild(cGameObject* popup, const std::string& job) override;
    // A closed page is not under the pointer, whatever underPointer says, so a test needs both
    // flags set.
    bool IsUnderPointer() const override { return open && underPointer; }
    // Calls the handler bound to the button, as a click would.
    void Click(const std::string& button);
    // The same with a button object of that name as the event's sender.
    void ClickNamed(const std::string& button);

    // A button starts hidden and disabled, and stays so until ShowButton says otherwise, even if a
    // handler is bound.
    struct sButton {
        bool visible = false, enabled = false;
        cDelegatePtr handler;
    };
    cBuilding* building = nullptr;
    bool open = false;
    bool underPointer = false;
    // Entries appear on first use by name, whether by binding, showing or clicking, so finding a
    // name here does not prove it was bound.
    std::map<std::string, sButton> buttons;

private:
    CallLog& m_log;
    // Owned as raw pointers and deleted in the destructor.
    std::vector<cGameObject*> m_objects; // five info objects, then three rows
    // In eInfoPopup order; GetPopup lends out pointers that stay valid as long as the page.
    std::vector<std::unique_ptr<FakeActionPopup>> m_popups;
};

class FakeGamePanel : public iGamePanel {
public:
    // The menu and the page are declared before m_log and so are built first; they must take the
    // constructor's argument, not the member, which is not yet set.
    explicit FakeGamePanel(CallLog& log) : menu(log), page(log), m_log(log) {}
    void SetLevel(cGameLevel* shown) override { level = shown; }
    cGameLevel* GetLevel() const override { return level; }
    bool IsFrozen() const override { return frozen; }
    void SetFrozen(bool on) override { frozen = on; }
    void SetLocked(bool on) override;
    void SetEnabled(bool on) override { enabled = on; }
    // One of the four is enough. The busy field lets a test force this state without freezing,
    // locking or opening the menu; the enabled flag plays no part.
    bool IsBusy() const override { return frozen || locked || menu.visible || busy; }
    void SelectFirstPage() override;
    void ResetForLevel() override;
    void RefreshPages() override;
    // Only raises the flag; RefreshPages lowers it, so a test can see whether a refresh is still
    // due.
    void MarkPagesForRefresh() override { pagesNeedRefresh = true; }
    void HideBuildingPage() override;
    int GetIncomeTotal() const override { return incomeTotal; }
    // FakeResourceHud::Update pays out this total, so setting it here changes the money earned
    // from the next payout on.
    void SetIncomeTotal(int total) override { incomeTotal = total; }
    int GetTourists() const override { return tourists; }
    // Replaces the count outright, while the display's AddArrivedTourists changes the same field
    // step by step.
    void SetTourists(int n) override { tourists = n; }
    int GetCapacity() const override { return capacity; }
    void SetCapacity(int n) override { capacity = n; }
    void SetMedalTimes(float gold, float silver, float bronze) override;
    float GetMedalTime(int medal) const override;
    eBuildTool GetBuildTool() const override { return buildTool; }
    const BuildingKind* GetKindInPlacement() const override { return kindInPlacement; }
    cBoundBox GetGhostBox() const override { return ghostBox; }
    bool IsPointerHintShown() const override { return pointerHint; }
    void ClearPointerHint() override;
    cGameObject* GetHintLayer() override { return hintLayer; }
    float GetAreaTop() const override { return areaTop; }
    float GetAreaCeiling() const override { return areaCeiling; }
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override;
    iInGameMenu* GetInGameMenu() override { return &menu; }
    iBuildingInfoPage* GetInfoPage() override { return &page; }
    void Close() override;
    // Goes one way: no method of the panel clears startHidden again.
    void HideStartButton() override { startHidden = true; }

    cGameLevel* level = nullptr;
    bool frozen = false, locked = false, busy = false, pagesNeedRefresh = false, pointerHint = false;
    bool startHidden = false;
    bool enabled = true;
    int incomeTotal = 0, tourists = 0, capacity = 0;
    // While all are zero, the display's GetMedal gives 1 during the first second, since 0 is not
    // above 0, and no medal after that.
    float medalTimes[3] = {0.0f, 0.0f, 0.0f};
    eBuildTool buildTool = eBuildTool::kNone;
    // Borrowed pointers like this one, level and hintLayer are null until set, and the panel does
    // not delete them.
    const BuildingKind* kindInPlacement = nullptr;
    cBoundBox ghostBox;
    cGameObject* hintLayer = nullptr;
    float areaTop = -1.0f;
    float areaCeiling = -1.0f;
    std::map<std::string, cDelegatePtr> events;
    FakeInGameMenu menu;
    FakeInfoPage page;

private:
    CallLog& m_log;
};

// The resource display. Update pays the panel's income total out every
// payCycle seconds, so money curves can be followed without the real one.
class FakeResourceHud : public iResourceHud {
public:
    // Keeps a reference to the panel, which must therefore live longer than the display.
    FakeResourceHud(CallLog& log, FakeGamePanel& panel) : m_log(log), m_panel(panel) {}
    void ChangeMoney(int delta, bool silent) override;
    int GetMoney() const override { return money; }
    // Changes the shown amount only; GetMoney still gives the real one.
    void SetMoneyText(int shown) override { moneyText = shown; }
    void SetMaterials(int count) override { materialsText = count; }
    // Stores both counts, but passes only the total on to the pool, if there is one.
    void SetWorkers(int total, int busyWorkers) override;
    void SetBags(int n) override { bags = n; }
    void ShowIncome() override;
    void RefreshFromProfile() override;
    void Reset() override;
    void AddTouristCapacity(int n) override;
    void AddArrivedTourists(int n) override;
    int GetPendingArrivals() const override { return pendingArrivals; }
    // Overwrites the count that AddArrivedTourists builds up, for instance with 0 once the
    // arrivals have been dealt with.
    void SetPendingArrivals(int n) override { pendingArrivals = n; }
    void RefreshWarning() override;
    int GetMedal() const override;
    bool IsIncomeHidden() const override { return incomeHidden; }
    void SetIncomeHidden(bool hidden) override { incomeHidden = hidden; }
    // Null until MakePool is called; the display keeps ownership.
    cWorkerPool* GetWorkerPool() override { return pool.get(); }
    // Not part of the interface calls above: a test drives it with the seconds passed. It does not
    // advance levelTime.
    void Update(float dt);
    // Gives the display its worker pool, the cars under parent.
    void MakePool(cGameObject* parent);

    // The fields money and moneyText are separate so that a test can tell the real amount from the
    // displayed one.
    int money = 0, moneyText = 0, materialsText = 0, workers = 0, busy = 0, bags = 0, pendingArrivals = 0;
    // Set by the test, and read by GetMedal against the panel's medal times.
    float levelTime = 0.0f;
    float payCycle = 10.0f;
    bool incomeHidden = false;
    std::unique_ptr<cWorkerPool> pool;

private:
    CallLog& m_log;
    FakeGamePanel& m_panel;
    // Seconds gathered towards the next payout, including what the last one left over. A double
    // loses less to rounding when many small float steps are added.
    double m_sincePay = 0.0;
};

class FakeGoalsPanel : public iGoalsPanel {
public:
    explicit FakeGoalsPanel(CallLog& log) : m_log(log) {}
    void SetText(const std::string& textId) override;
    void OpenWithCallback(const cDelegatePtr& onClose) override;
    bool IsOpen() const override { return open; }
    bool IsForcedDone() const override { return forcedDone; }
    // Makes AreTasksDone true whatever the tasks say, without altering their own done flags.
    void SetForcedDone(bool done) override { forcedDone = done; }
    void SetTask(const std::string& taskId, const std::string& icon, int need, int second,
                 const std::string& textKey) override;
    void ModifyTask(int value, const std::string& taskId) override;
    bool AreTasksDone() const override;
    // The player closes the window: the callback runs once.
    void CloseByPlayer();

    // The done flag latches once value reaches need, and ModifyTask then leaves both alone. A need
    // of 0 still takes one ModifyTask call to be marked done.
    struct sTask {
        int need = 0, value = 0;
        bool done = false;
    };
    std::string text;
    bool open = false, forcedDone = false;
    std::map<std::string, sTask> tasks;

private:
    CallLog& m_log;
    // Waits for CloseByPlayer, which empties it before running it; closing again without a new
    // callback runs nothing.
    cDelegatePtr m_onClose;
};

// Ghost moves are kept as the last point only and not logged, while stops are both logged and
// counted.
class FakeBuildMode : public iBuildMode {
public:
    explicit FakeBuildMode(CallLog& log) : m_log(log) {}
    void UpdateGhost(const cVector3& point) override { ghost = point; }
    void Stop() override;
    cVector3 ghost;
    int stops = 0;

private:
    CallLog& m_log;
};

// Showing an award while another is open adds it to the list; there is no queue, and a single
// close hides the window.
class FakeAwardWindow : public iAwardWindow {
public:
    explicit FakeAwardWindow(CallLog& log) : m_log(log) {}
    void ShowAward(int award) override;
    void ShowAwardThen(const cDelegatePtr& onClose, int award) override;
    bool IsShown() const override { return shown; }
    // The player closes the window: the close handler runs once.
    void CloseByPlayer();

    bool shown = false;
    std::vector<int> awards; // every award shown, in order

private:
    CallLog& m_log;
    // Set by ShowAwardThen only, and used up by the next CloseByPlayer.
    cDelegatePtr m_onClose;
};

// Of its calls only Show is logged; the location and the handlers are checked through the fields.
// A test runs a handler by taking it from events.
class FakeResultsWindow : public iResultsWindow {
public:
    explicit FakeResultsWindow(CallLog& log) : m_log(log) {}
    void SetLocation(const cLocationDesc& location) override;
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override;
    void Show() override;
    // Borrowed from the caller of SetLocation, and null until then.
    const cLocationDesc* location = nullptr;
    bool shown = false;
    std::map<std::string, cDelegatePtr> events;

private:
    CallLog& m_log;
};

class FakeGlobalPanel : public iGlobalPanel {
public:
    explicit FakeGlobalPanel(CallLog& log) : m_log(log) {}
    bool IsVisible() const override { return visible; }
    void RefreshCharacters() override;
    std::string GetCharacterSide(const std::string& character) const override;
    void ShowCharacterBubble(cGameForm* form, const std::string& character) override;
    bool visible = false;
    // The position decides the side GetCharacterSide reports, so with four names the first three
    // are "_r" and the fourth "_l".
    std::vector<std::string> characters; // shown, in slot order

private:
    CallLog& m_log;
};

// A quest bubble: keeps its message and answers; Answer(i) does what the
// game's bubble does when answered (closes unless stopped by hand, then
// runs the answer's function in the quest's script).
class FakeQuestDialog : public cGameForm, public iQuestDialog {
public:
    // Made without a parent, under the scene name passed to CreateQuestDialogForm.
    explicit FakeQuestDialog(const std::string& name) : cGameForm(name, nullptr) {}
    // Starts a new question: it also drops the answers of the previous one.
    void SetMessage(const std::string& textId, cScriptInterface* script) override;
    void AddAnswer(const std::string& function) override { answers.push_back(function); }
    void SetManualStop(bool on) override { manualStop = on; }
    // Counts from 0 in the order of the AddAnswer calls.
    void Answer(size_t i);

    std::string message;
    std::vector<std::string> answers;
    // Not owned, and it may end before the bubble is answered, which is why Answer asks the script
    // server first.
    cScriptInterface* script = nullptr;
    // When set, Answer leaves the form open, and closing it is up to the script or the test.
    bool manualStop = false;
};

// Answers its lookups from tables the test fills in beforehand; running a level is only logged,
// and saving is only logged and counted.
class FakeShell : public iShell {
public:
    explicit FakeShell(CallLog& log) : m_log(log) {}
    // "name#N" and "name_N" against researchLevels; "name_N" always holds
    // unless name is one of specialBuildings; a plain name always holds.
    bool IsResearched(const std::string& requirement) const override;
    // A building without an entry gives an empty string, the same as an entry with empty text.
    std::string GetSpecialBuildingText(const std::string& building) const override;
    // Null for an unknown name; otherwise the pointer the test put into locations.
    const cLocationDesc* FindLocation(const std::string& name) const override;
    bool IsDialogRunning() const override { return dialogRunning; }
    cGameForm* GetTransitionForm() override { return transitionForm; }
    void RunLevel(const std::string& location) override;
    void SaveProfile() override;
    cGameForm* CreateQuestDialogForm(const std::string& scene) override;

    // Compared with the single digit at the end of a requirement, so a level of 9 or more meets
    // any of them.
    std::map<std::string, int> researchLevels;
    // Names listed here have their "name_N" form checked against researchLevels like "name#N".
    std::set<std::string> specialBuildings;
    std::map<std::string, std::string> specialTexts;
    // The descriptions belong to the test and must outlive the shell's use of them.
    std::map<std::string, const cLocationDesc*> locations;
    bool dialogRunning = false;
    cGameForm* transitionForm = nullptr;
    // Scenes CreateQuestDialogForm has no form for; every other name gets a FakeQuestDialog.
    std::set<std::string> missingQuestForms;
    int saves = 0;

private:
    CallLog& m_log;
};

// Every fake, installed as the game side while it lives (and cleared after).
class FakeGameSide {
public:
    FakeGameSide();
    ~FakeGameSide();
    // A copy would hold references to the first object's log and panel, and its destructor would
    // clear the installed side while the first is still in use.
    FakeGameSide(const FakeGameSide&) = delete;
    FakeGameSide& operator=(const FakeGameSide&) = delete;

    // Has to stay the first member: members are built in order and destroyed in reverse, so the
    // log outlives the fakes that refer to it.
    CallLog log;
    // The current player's progress, installed as the side's profile.
    cGameProfile profile;
    // Must be declared before hud, which is given a reference to it.
    FakeGamePanel panel{log};
    FakeResourceHud hud{log, panel};
    FakeGoalsPanel goals{log};
    FakeBuildMode buildMode{log};
    FakePopupFactory popups{log};
    FakeAwardWindow awards{log};
    FakeResultsWindow results{log};
    FakeGlobalPanel globalPanel{log};
    FakeShell shell{log};
};

} // namespace test
