#pragma once
#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

// What the level simulation needs of the game's interface and shell, as
// small interfaces. The level library sits below the interface (game/ui)
// and the shell (game/shell), so it never includes them: the game main
// fills one cGameSide with the real objects, and tests fill it with the
// recording fakes of tests/game/level/support.
//
// Every member of cGameSide may be null (a test that needs only the
// catalogue installs nothing); callers check and then do without.
//
// Threads: main thread only, like the level itself.

struct BuildingKind;
class cBuilding;
class cGameForm;
class cGameLevel;
class cGameObject;
class cGameProfile;
class cScriptInterface;
struct cLocationDesc;
class cWorkerPool;

// The build tool of the game panel.
enum class eBuildTool { kNone = 0, kPlaceBuilding = 1, kLayRoad = 2, kDemolish = 3 };

// The information objects of the building page the buildings write into.
enum class eInfoObject { kHotel, kRating, kIncome, kSupport, kSpecial };
// The rows of the building page: the buy row, the building row (upgrade,
// sell, remove), the special row of scripted buildings.
enum class eInfoRow { kBuy, kBuilding, kSpecial };
// The popups the building page owns.
enum class eInfoPopup { kUpgrade, kDemolish, kBuy, kSell };

// The in-game menu window; the level is frozen while it is visible.
class iInGameMenu {
public:
    virtual ~iInGameMenu() = default;
    virtual bool IsVisible() const = 0;
    // "on_restart" and "on_map".
    virtual void BindEvent(const std::string& event, const cDelegatePtr& handler) = 0;
};

// A number popup over a building (sell, value, upgrade, repair).
class iActionPopup {
public:
    virtual ~iActionPopup() = default;
    // In the warning font when the profile's money is below the amount.
    virtual void SetMoneyCost(int amount) = 0;
    // In the warning colour when the player's materials are below it.
    virtual void SetMaterialCost(int materials) = 0;
    virtual void SetUpgradeMaterials(int materials) = 0;
    virtual void SetUpgradeWorkers(int workers) = 0;
    virtual void SetValueText(int value) = 0;
    // The popup as a hint window, for RegisterForChild; null when it has none.
    virtual cGameObject* GetWindow() = 0;
};

// The hotel's and the income building's bubble; destroying the handle
// takes the bubble away.
class iInfoBubble {
public:
    virtual ~iInfoBubble() = default;
    virtual void UpdateTexts() = 0;
    // The bubble as a hint window, for the building's hint manager; null when it has none.
    virtual cGameObject* GetWindow() { return nullptr; }
};

// What the hotel's and the income building's bubbles read of their
// building: the buildings that make a bubble implement it.
class iBubbleFacts {
public:
    virtual ~iBubbleFacts() = default;
    // The upgrade level as the building holds it (scripts may set any number).
    virtual int GetUpgradeLevel() const = 0;
    virtual int GetCurrentIncome() const = 0;
    // An income building's income while it works; 0 for others.
    virtual int GetInfoIncome() const { return 0; }
    // A hotel's income per guest at an upgrade level 0..3.
    virtual int GetIncomeAt(int) const { return 0; }
    // A hotel's income bonus as a fraction.
    virtual float GetIncomeBonus() const { return 0.0f; }
    virtual int GetGuests() const { return 0; }
    virtual int GetCapacity() const { return 0; }
};

// Makes the popups and bubbles a building owns. Destroying a returned
// handle takes its window away.
class iPopupFactory {
public:
    virtual ~iPopupFactory() = default;
    // The repair popup (scene "repair_popup") under parent.
    virtual std::unique_ptr<iActionPopup> InitRepair(const std::string& formName, cGameObject* parent) = 0;
    virtual std::unique_ptr<iInfoBubble> CreateHotelBubble(cBuilding* building) = 0;
    virtual std::unique_ptr<iInfoBubble> CreateIncomeBubble(cBuilding* building) = 0;
    // The popup beside a sale sign's "buy" button that shows the price.
    virtual std::unique_ptr<iActionPopup> CreateSellHint(cBuilding* building) = 0;
};

// The building page of the game panel.
class iBuildingInfoPage {
public:
    virtual ~iBuildingInfoPage() = default;
    // The building shown; null when none.
    virtual cBuilding* GetBuilding() const = 0;
    virtual void SetBuilding(cBuilding* building) = 0;
    // Null when the page lacks that object.
    virtual cGameObject* GetInfoObject(eInfoObject which) = 0;
    virtual cGameObject* GetRow(eInfoRow which) = 0;
    virtual iActionPopup* GetPopup(eInfoPopup which) = 0;
    // "on_click" of the page's button of that name ("buy" in the buy row,
    // the others in the building row).
    virtual void BindButton(const std::string& button, const cDelegatePtr& handler) = 0;
    // Shows exactly that button's row with the button shown or hidden,
    // enabled or not.
    virtual void ShowButton(const std::string& button, bool visible, bool enabled) = 0;
    // Opens the page, remembering the page shown before; false when it did not open.
    virtual bool Open() = 0;
    // Back to the page shown before.
    virtual void Close() = 0;
    // The popup opens when the player points at the page's button of that job.
    virtual void RegisterForChild(cGameObject* popup, const std::string& job) = 0;
    // Shown and under the scene's pick ray: a click there is the page's.
    virtual bool IsUnderPointer() const = 0;
};

// The game panel over a level.
class iGamePanel {
public:
    virtual ~iGamePanel() = default;

    // Set by the level's constructor, cleared by its destructor.
    virtual void SetLevel(cGameLevel* level) = 0;
    virtual cGameLevel* GetLevel() const = 0;

    // Frozen: the level waits for the panel's "start" button, which clears
    // the flag and hides itself.
    virtual bool IsFrozen() const = 0;
    virtual void SetFrozen(bool frozen) = 0;
    virtual void SetLocked(bool locked) = 0;
    // A disabled panel takes none of the player's input: the level enables
    // it as it starts and disables it as it closes.
    virtual void SetEnabled(bool enabled) = 0;
    // Frozen or locked, the in-game menu, the award window, the goals
    // window or the transition form shown.
    virtual bool IsBusy() const = 0;

    virtual void SelectFirstPage() = 0;
    virtual void ResetForLevel() = 0;
    // Every page and the enabled state of the page buttons.
    virtual void RefreshPages() = 0;
    // Workers or materials changed: the pages are refreshed at the next frame.
    virtual void MarkPagesForRefresh() = 0;
    // Hidden when a building action starts.
    virtual void HideBuildingPage() = 0;

    // The frame's income: zeroed by the level each frame, added to by the buildings.
    virtual int GetIncomeTotal() const = 0;
    virtual void SetIncomeTotal(int total) = 0;

    virtual int GetTourists() const = 0;
    virtual void SetTourists(int tourists) = 0;
    virtual int GetCapacity() const = 0;
    virtual void SetCapacity(int capacity) = 0;

    // Gold, silver, bronze; seconds.
    virtual void SetMedalTimes(float gold, float silver, float bronze) = 0;
    virtual float GetMedalTime(int medal) const = 0;

    virtual eBuildTool GetBuildTool() const = 0;
    // Null when no kind is in placement.
    virtual const BuildingKind* GetKindInPlacement() const = 0;
    virtual cBoundBox GetGhostBox() const = 0;

    // While the pointer hint is shown sale offers do not count down; a
    // building clears it when the player starts a sale or a demolition or
    // buys it.
    virtual bool IsPointerHintShown() const = 0;
    virtual void ClearPointerHint() = 0;

    // Parent of the hint windows ("hint_manager"); null when none.
    virtual cGameObject* GetHintLayer() = 0;
    // The top edge of the panel's band along the bottom of the screen
    // (virtual-screen units, y up): the bubbles over the level stay above
    // it. Negative when the panel has no such band.
    virtual float GetAreaTop() const { return -1.0f; }
    // The lower edge of the bar along the top of the screen (y up): the
    // bubbles stay below it, off the clock. Negative when there is none.
    virtual float GetAreaCeiling() const { return -1.0f; }

    // "on_build" and "on_cancel_build".
    virtual void BindEvent(const std::string& event, const cDelegatePtr& handler) = 0;
    virtual iInGameMenu* GetInGameMenu() = 0;
    virtual iBuildingInfoPage* GetInfoPage() = 0;
    virtual void Close() = 0;
    // A completed level stays frozen with no "start" to leave it by.
    virtual void HideStartButton() {}
};

// The resource display of the game panel.
class iResourceHud {
public:
    virtual ~iResourceHud() = default;
    // Adds delta to the profile's money; unless silent shows "+N" or "N".
    virtual void ChangeMoney(int delta, bool silent) = 0;
    // The profile's level money.
    virtual int GetMoney() const = 0;
    virtual void SetMoneyText(int money) = 0;
    virtual void SetMaterials(int count) = 0;
    // Shows free/total and sizes the worker pool to the total.
    virtual void SetWorkers(int total, int busy) = 0;
    // The waiting-tourist (bag) counters.
    virtual void SetBags(int bags) = 0;
    virtual void ShowIncome() = 0;
    virtual void RefreshFromProfile() = 0;
    virtual void Reset() = 0;
    // The tourist capacity += n, not below 0.
    virtual void AddTouristCapacity(int n) = 0;
    // The current tourists += n, not below 0; a positive n also joins the
    // pending arrivals (the bag animations still to play).
    virtual void AddArrivedTourists(int n) = 0;
    virtual int GetPendingArrivals() const = 0;
    virtual void SetPendingArrivals(int n) = 0;
    // Shows the money-loss warning while free hotel places exceed the free
    // capacity or an unstable building is broken.
    virtual void RefreshWarning() = 0;
    // 1 gold, 2 silver, 3 bronze, 0 none, by the whole seconds of the level time.
    virtual int GetMedal() const = 0;
    // Set while a level completion is under way: no income is shown or paid.
    virtual bool IsIncomeHidden() const = 0;
    virtual void SetIncomeHidden(bool hidden) = 0;
    // The workers' cars; null until the display has one.
    virtual cWorkerPool* GetWorkerPool() = 0;
};

// The goals window.
class iGoalsPanel {
public:
    virtual ~iGoalsPanel() = default;
    // The description text id.
    virtual void SetText(const std::string& textId) = 0;
    // Opens the window; onClose is called once when the player closes it.
    virtual void OpenWithCallback(const cDelegatePtr& onClose) = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsForcedDone() const = 0;
    virtual void SetForcedDone(bool done) = 0;
    virtual void SetTask(const std::string& taskId, const std::string& icon, int need, int second,
                         const std::string& textKey) = 0;
    // A task not yet done takes the value and is done when it reaches its need.
    virtual void ModifyTask(int value, const std::string& taskId) = 0;
    // Every task done, or the forced-done flag set.
    virtual bool AreTasksDone() const = 0;
};

class iBuildMode {
public:
    virtual ~iBuildMode() = default;
    virtual void UpdateGhost(const cVector3& point) = 0;
    // Whether the building may stand where the ghost now is: the ghost
    // shows it in its colour.
    virtual void ShowPlacement(bool allowed) { (void)allowed; }
    // Leaves build mode: cursor restored, ghost dropped, placement cancelled.
    virtual void Stop() = 0;
};

class iAwardWindow {
public:
    virtual ~iAwardWindow() = default;
    // Showing again replaces the shown award.
    virtual void ShowAward(int award) = 0;
    // onClose becomes the window's close handler, then the award shows.
    virtual void ShowAwardThen(const cDelegatePtr& onClose, int award) = 0;
    virtual bool IsShown() const = 0;
};

class iResultsWindow {
public:
    virtual ~iResultsWindow() = default;
    virtual void SetLocation(const cLocationDesc& location) = 0;
    // "on_close".
    virtual void BindEvent(const std::string& event, const cDelegatePtr& handler) = 0;
    virtual void Show() = 0;
};

// The global panel over the levels map.
class iGlobalPanel {
public:
    virtual ~iGlobalPanel() = default;
    virtual bool IsVisible() const = 0;
    virtual void RefreshCharacters() = 0;
    // "_r" for the first three character slots, "_l" after, "" when not shown.
    virtual std::string GetCharacterSide(const std::string& character) const = 0;
    // Queued while the panel is not working.
    virtual void ShowCharacterBubble(cGameForm* form, const std::string& character) = 0;
};

// The game shell: research state, the levels map's locations, dialogs, the
// transition form and the running of levels.
class iShell {
public:
    virtual ~iShell() = default;
    // "name#N": the profile's research level of name is at least N;
    // "name_N" the same for the research list's special buildings.
    virtual bool IsResearched(const std::string& requirement) const = 0;
    // The research list's special-building text; "" when none.
    virtual std::string GetSpecialBuildingText(const std::string& building) const = 0;
    // The levels map's description of the location; null when it has none.
    virtual const cLocationDesc* FindLocation(const std::string& name) const = 0;
    // A scripted dialog scene runs: the level takes no input.
    virtual bool IsDialogRunning() const = 0;
    // The transition form "effect"; null when there is none.
    virtual cGameForm* GetTransitionForm() = 0;
    // A script asks for the location's level (load_level, run_level): not
    // inside the script's call, but at the shell's next frame, where the
    // shell allows it.
    virtual void RunLevel(const std::string& location) = 0;
    virtual void SaveProfile() = 0;
    // A quest dialog form built on that scene; null when it cannot be made.
    virtual cGameForm* CreateQuestDialogForm(const std::string& scene) = 0;
};

// A quest's speech bubble as the quests fill it: the forms iShell makes for
// the quests answer to it. The answers run in script, the quest's state.
class iQuestDialog {
public:
    virtual ~iQuestDialog() = default;
    // A new message by text id; the answers are emptied.
    virtual void SetMessage(const std::string& textId, cScriptInterface* script) = 0;
    // The function of the next answer, in button order.
    virtual void AddAnswer(const std::string& function) = 0;
    // While set, an answered bubble stays up until the quest closes it.
    virtual void SetManualStop(bool on) = 0;
};

// The one holder the level simulation reads the game side through. The game
// main installs its objects at start-up and clears them before they go;
// test fixtures do the same with fakes (and must clear it again).
struct cGameSide {
    iGamePanel* panel = nullptr;
    iResourceHud* hud = nullptr;
    iGoalsPanel* goals = nullptr;
    iBuildMode* buildMode = nullptr;
    iPopupFactory* popups = nullptr;
    iAwardWindow* awards = nullptr;
    iResultsWindow* results = nullptr;
    iGlobalPanel* globalPanel = nullptr;
    iShell* shell = nullptr;
    // The current player's progress profile; null without a player.
    cGameProfile* profile = nullptr;

    // The installed holder (all members null until something is installed).
    static cGameSide& Get();
    static void Install(const cGameSide& side) { Get() = side; }
    static void Clear() { Get() = cGameSide(); }
};

// The level and its map objects stand still: the game panel is busy (one of
// its windows is open, or it is frozen or locked). A level's own script
// dialogs hold it besides (cGameLevel). A story screen over the level holds
// nothing of itself: a location that wants it held says so with stop_level.
bool IsPlayHeld();
