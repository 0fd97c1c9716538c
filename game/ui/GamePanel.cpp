/*
 * Builds the in-game panel from the scene "interface" and joins its tabs, build buttons, HUD,
 * goals window and build mode. The constructor collects the parts, registers the script functions
 * and publishes the panel last; InstallIntoGameSide then hands its parts to the rest of the game.
 * Show prepares the panel for a level, and Close brings back what the script had hidden. Input
 * goes through OnInput, which tests tabs and disabled build buttons by itself before the form's
 * own handling. Update holds time still while IsBusy is true, and refreshes the pages when the HUD
 * asks for it. Tabs, pages, backs and click sounds are matched by index, so their lists must keep
 * the same order.
 */
#include "game/ui/GamePanel.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputManager.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/HotelBuilding.h"
#include "game/level/UnstableBuilding.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GoalsPanel.h"
#include "game/ui/BuildButtonPopups.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PanelPages.h"
#include "game/ui/PanelQuests.h"

namespace {

// Null before a panel's constructor has finished and after its destructor, so the script functions
// test it before use.
cGamePanel* g_panel = nullptr;

// The build buttons of pages 0 to 2, in order, then the special buttons
// (paths under page 6), which belong to no catalogue kind.
const char* const kPageButtonPrefixes[3] = {"hotel_button_", "raiting_button_", "income_button_"};
// How many numbered buttons are looked up on each page, counting from 0: the 5 on page 0 are
// "hotel_button_0" to "hotel_button_4".
const int kPageButtonCounts[3] = {5, 6, 6};
const char* const kSpecialButtons[] = {"special/cb_snowboard", "special/cb_skate",    "special/cb_speleo",
                                       "special/cb_dog",       "special/cb_rafting",  "special/cb_alpinizm",
                                       "special/cb_balloon",   "special/cb_cog_railway"};

// A decimal number at the start of a localised text; 0 when there is none.
int TextNumber(const std::string& key) {
    const std::string text = ToUtf8(TextManager::Instance()->GetText(key));
    // std::from_chars does not skip blanks itself, so they are passed over first. " 250 men" gives
    // 250; a text that starts with a letter, or a number too large for int, leaves the 0.
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    int value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

void PanelHide(cScriptArgs* args) {
    if (!g_panel)
        return;
    // Each argument gets an entry, whatever it holds, because HideByScript treats the last entry
    // as the end mark.
    std::vector<std::string> paths;
    for (int i = 1; i <= args->GetCount(); ++i) {
        std::string path;
        args->GetString(i, path);
        paths.push_back(path);
    }
    g_panel->HideByScript(paths);
}

void SetupColor(cScriptArgs* args) {
    // Script arguments count from 1 and colours from 0, so argument 1 sets colour 0. Arguments
    // after the third are ignored, and missing ones leave their colours unchanged.
    for (int i = 0; g_panel && i < 3 && i < args->GetCount(); ++i) {
        std::string text;
        args->GetString(i + 1, text);
        g_panel->SetColourFromText(i, text);
    }
}

void SetFreeze(cScriptArgs* args) {
    bool frozen = false;
    args->GetBool(1, frozen);
    if (g_panel)
        g_panel->SetFrozen(frozen);
    // The script gets the value back even when there is no panel to freeze.
    args->PushBool(frozen);
}

void HideAwards(cScriptArgs*) {
    if (g_panel)
        g_panel->ShowGoalsBlank(true);
}

} // namespace

cGamePanel* cGamePanel::GetInstance() {
    return g_panel;
}

// For parts the scene is expected to have: a missing one is logged, but null is still returned, so
// callers must test it. FindChild serves where a missing part needs no warning.
cGameObject* cGamePanel::Find(const std::string& path) {
    cGameObject* object = FindByPath(path);
    if (!object)
        LOG_WARN("The game panel has no \"%s\"", path.c_str());
    return object;
}

cGamePanel::cGamePanel() : cGameForm(kFormName, nullptr) {
    SetKeepWorking(true);
    // Colours start as opaque white, until the script's setupColor changes them.
    for (auto& colour : m_colours)
        std::fill(std::begin(colour), std::end(colour), 1.0f);
    cResourcePtr<cSceneResource> scene("interface");
    if (scene)
        BuildFromNode(scene->GetRoot());
    else
        LOG_WARN("The game panel has no scene \"interface\"");
    // The strip and the bar are drawn opaque: what of the level lies beneath
    // them would never show.
    for (const char* name : {"strip", "topbar"})
        if (cGameObject* cover = FindChild(name))
            cover->SetFlag(cGameObject::kFlagCover, true);
    m_menu = new cInGameMenu("in_game_options", this);
    m_line = Find("line");
    m_hintManager = new cHintManager("hint_manager", this);
    m_hintManager->SetDelay(0.1f);
    // The three lists belong together by index: button_2 opens page_2, and back_2 is shown or
    // hidden along with that button.
    FindNumbered(m_pages, "page_", 0);
    FindNumbered(m_pageButtons, "button_", 0);
    FindNumbered(m_pageBacks, "back_", 0);
    for (cGameObject* button : m_pageButtons) {
        button->BindEvent("on_click", MakeDelegate(this, &cGamePanel::OnPageButtonClick));
        // One sound is added per tab, in the same loop, so OnInput can use the tab's index for
        // both lists.
        m_clickSounds.emplace_back().SetByName(button->Properties().GetString("click_snd"));
    }
    // The panel works on without these tabs; the code that points at them tests the list's size
    // first.
    if (m_pageButtons.size() <= kWorkerPage)
        LOG_WARN("The game panel has %zu page buttons; the workers' and materials' tabs are missing",
                 m_pageButtons.size());
    m_hud.Init(this);
    m_buildMode.Init(this, cBuildingManager::Instance()->GetPreviewScene(this));
    m_goalsPanel = std::make_unique<cGoalsPanel>();
    m_goalsPanel->Build(this);
    cResourcePtr<cSceneResource> preload("hotel_button_0");
    if (preload) {
        m_preload = CreateNamedObjectFromNode(preload->GetRoot(), "asdf", this);
        if (m_preload) {
            m_preload->LoadMaterials();
            m_preload->SetVisible(false);
        }
    }
    // Needs m_pages, so it has to come after the numbered pages are collected.
    CollectBuildButtons();
    // Popups of the build buttons.
    CreateBuildButtonPopups(this, m_hintManager);
    if (cGameObject* remove = Find("remove"))
        remove->BindEvent("on_click", MakeDelegate(this, &cGamePanel::OnRemoveClick));
    if (cGameObject* menu = Find("menu"))
        menu->BindEvent("on_click", MakeDelegate(this, &cGamePanel::OnMenuClick));
    m_start = Find("start");
    if (m_start)
        m_start->BindEvent("on_click", MakeDelegate(this, &cGamePanel::OnStartClick));
    // Looked up only for the warning when it is missing; Show finds the object again when it
    // measures it.
    Find("line_bound");
    m_moneyIcon = Find("money_icon/money");
    // With too few pages the info page is set up with null in place of its object.
    m_infoPage.Init(this, m_pages.size() > kInfoPage ? m_pages[kInfoPage] : nullptr, m_hintManager);
    for (int i = 0; i < 3; ++i)
        m_goals[i] = FindChild("goal_" + std::to_string(i + 1));
    RegisterScriptFunctions();
    // Published last, so that nobody gets a half-built panel from GetInstance. Pages that ask for
    // it while the scene is being built get null.
    g_panel = this;
}

cGamePanel::~cGamePanel() {
    // Here and below a pointer is cleared only if it still leads to this panel, so a newer panel
    // that has already taken its place stays installed.
    if (g_panel == this)
        g_panel = nullptr;
    cGameSide& side = cGameSide::Get();
    if (side.panel == this) {
        side.panel = nullptr;
        side.hud = nullptr;
    }
    m_goalsPanel.reset();
    if (side.buildMode == &m_buildMode)
        side.buildMode = nullptr;
    if (side.popups == &m_popupFactory)
        side.popups = nullptr;
}

// The game side receives plain pointers to this panel and its members, which are valid only as
// long as the panel lives.
void cGamePanel::InstallIntoGameSide() {
    cGameSide& side = cGameSide::Get();
    side.panel = this;
    side.hud = &m_hud;
    side.goals = m_goalsPanel.get();
    side.buildMode = &m_buildMode;
    side.popups = &m_popupFactory;
}

// Kept as a handle, with 0 for none, so a form destroyed in the meantime is found as null and not
// through a stale pointer.
void cGamePanel::SetAwardFollowUp(cGameForm* form) {
    m_awardFollowUp = form ? ObjectHandles::Get(form) : 0;
}

cGameForm* cGamePanel::GetAwardFollowUp() const {
    return dynamic_cast<cGameForm*>(ObjectHandles::Find(m_awardFollowUp));
}

// Buttons the scene lacks are skipped, so the list holds at most 5 + 6 + 6 + 8 = 25 entries, and a
// position in it does not tell the page or the kind.
void cGamePanel::CollectBuildButtons() {
    for (int page = 0; page < 3; ++page)
        for (int i = 0; i < kPageButtonCounts[page]; ++i)
            if (page < static_cast<int>(m_pages.size()))
                if (cGameObject* button = m_pages[page]->FindChild(kPageButtonPrefixes[page] + std::to_string(i)))
                    m_buildButtons.push_back(button);
    if (static_cast<int>(m_pages.size()) > kInfoPage)
        for (const char* path : kSpecialButtons)
            if (cGameObject* button = m_pages[kInfoPage]->FindByPath(path))
                m_buildButtons.push_back(button);
}

void cGamePanel::RegisterScriptFunctions() {
    cScriptServer* server = cScriptServer::Instance();
    server->RegisterFunction("panel_hide", MakeFunctionDelegate(&PanelHide));
    server->RegisterFunction("setupColor", MakeFunctionDelegate(&SetupColor));
    server->RegisterFunction("setFreeze", MakeFunctionDelegate(&SetFreeze));
    server->RegisterFunction("hide_awards", MakeFunctionDelegate(&HideAwards));
}

void cGamePanel::PlayBoth(const std::string& name) {
    Animator().PlayClip(name);
    Motion().Play(name);
}

void cGamePanel::Show() {
    PlayBoth("start");
    cGameForm::Show();
    m_hud.Show();
    // Page 0 is chosen before the reset, so HideBuildingPage finds nothing left to do there.
    SelectPage(0, true);
    m_buildMode.Reset();
    cBuilding::DeselectBuilding();
    ResetForLevel();
    // The reset can empty pages, so they are refreshed again to bring tabs and contents in line
    // with the new level.
    RefreshPages();
    if (cGameObject* bound = FindChild("line_bound")) {
        // Brings the transforms up to date first; the world box read next would otherwise rest on
        // old positions.
        bound->UpdateHierarchy(true, false);
        m_lineBound = bound->GetTransform().GetWorldBox();
    }
    ShowGoalsBlank(false);
}

void cGamePanel::Close() {
    cGameForm::Close();
    // What a script hides lasts until the panel closes, so the next level starts with these
    // objects visible again.
    for (cGameObject* object : m_hiddenByScript)
        object->SetVisible(true);
    m_hiddenByScript.clear();
}

void cGamePanel::SetLevel(cGameLevel* level) {
    m_level = level ? ObjectHandles::Get(level) : 0;
    m_hud.SetLevelForm(level);
    // Must follow the change of m_level, since the warning sources are built around that handle.
    InstallWarningSources();
    if (!level) {
        // The level's build-mode handlers go with it: build mode must not
        // call into a level that is gone.
        cGameObject::BindEvent("on_build", cDelegatePtr());
        cGameObject::BindEvent("on_cancel_build", cDelegatePtr());
    }
}

cGameLevel* cGamePanel::GetLevel() const {
    return dynamic_cast<cGameLevel*>(ObjectHandles::Find(m_level));
}

void cGamePanel::InstallWarningSources() {
    if (!m_level) {
        m_hud.SetWarningSources(nullptr, nullptr);
        return;
    }
    // By handle: while levels change the old one may be gone before the
    // panel hears of the new one, and then there is nothing to weigh.
    const int32_t handle = m_level;
    // The handle is copied into the functions, so they stay bound to this level; another level
    // needs a new call, which SetLevel makes.
    const auto levelOf = [handle] { return dynamic_cast<const cGameLevel*>(ObjectHandles::Find(handle)); };
    m_hud.SetWarningSources(
        [levelOf] {
            const cGameLevel* level = levelOf();
            return level ? cHotelBuilding::CountFreePlaces(level) : 0;
        },
        [levelOf] {
            const cGameLevel* level = levelOf();
            return level && cUnstableBuilding::AnyBroken(level);
        });
}

// Hides the button alone: a frozen panel stays frozen, unlike after SetFrozen(false).
void cGamePanel::HideStartButton() {
    if (m_start)
        m_start->SetVisible(false);
}

void cGamePanel::SetFrozen(bool frozen) {
    m_frozen = frozen;
    // The start button is the way out of the freeze, so it appears and disappears with it.
    if (m_start)
        m_start->SetVisible(frozen);
}

void cGamePanel::SetLocked(bool locked) {
    // The income animation is halted on locking and unlocking alike, before the new state is
    // stored.
    Motion().StopMotion("income_done");
    Animator().PauseClip("income_done");
    m_locked = locked;
}

// True while something holds play up: the freeze, the lock, the menu, the awards, the goals window
// or a visible transition. Update then gives the panel a step of 0.
bool cGamePanel::IsBusy() const {
    if (m_frozen || m_locked || (m_menu && m_menu->IsVisible()))
        return true;
    const cGameSide& side = cGameSide::Get();
    if ((side.awards && side.awards->IsShown()) || (side.goals && side.goals->IsOpen()))
        return true;
    cGameForm* effect = side.shell ? side.shell->GetTransitionForm() : nullptr;
    return effect && effect->IsVisible();
}

void cGamePanel::ShowOnlyPage(int index) {
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->SetVisible(static_cast<int>(i) == index);
}

void cGamePanel::RefreshPage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    // Not all pages have to be cPanelPage; others have nothing to refresh and are passed over.
    if (auto* page = dynamic_cast<cPanelPage*>(m_pages[static_cast<size_t>(index)]))
        page->Refresh();
}

// An index without a page is ignored and the current page stays. With show false the page becomes
// current, but which page is visible does not change.
void cGamePanel::SelectPage(int index, bool show) {
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    m_currentPage = index;
    if (show)
        ShowOnlyPage(index);
    RefreshPage(index);
    RefreshPages();
}

void cGamePanel::SelectFirstPage() {
    SelectPage(0, true);
}

void cGamePanel::RefreshPages() {
    // Pages come first, so that HasItems below answers for their refreshed contents.
    for (size_t i = 0; i < m_pages.size(); ++i)
        RefreshPage(static_cast<int>(i));
    for (size_t i = 0; i < m_pageButtons.size() && i < m_pages.size(); ++i) {
        const auto* page = dynamic_cast<const cPanelPage*>(m_pages[i]);
        // The material and worker tabs stay even without items, and so do tabs whose page is no
        // cPanelPage. The rest disappear while their page has nothing to offer.
        const bool offers = i == kMaterialPage || i == kWorkerPage || !page || page->HasItems();
        m_pageButtons[i]->SetVisible(offers);
        if (i < m_pageBacks.size())
            m_pageBacks[i]->SetVisible(offers);
    }
}

void cGamePanel::ResetForLevel() {
    if (m_start)
        m_start->SetVisible(true);
    // Done before the pages are reset, so the panel does not stay on the info page of a building
    // from the last level.
    HideBuildingPage();
    m_hud.Reset();
    m_goalsPanel->Reset();
    m_excludedKinds.clear();
    // For the delivery pages this also ends a running delivery and clears the rows, so the script
    // has to configure them after this call.
    for (cGameObject* object : m_pages)
        if (auto* page = dynamic_cast<cPanelPage*>(object))
            page->ResetForLevel();
}

void cGamePanel::HideBuildingPage() {
    if (m_currentPage == kInfoPage)
        SelectPage(0, true);
}

void cGamePanel::SetMedalTimes(float gold, float silver, float bronze) {
    m_hud.SetMedalTimes(gold, silver, bronze);
}

int cGamePanel::GetBuildButtonState(const std::string& button) const {
    const cBuildingManager* catalogue = cBuildingManager::Instance();
    const BuildingKind* kind = catalogue->FindKind(button);
    if (!kind || !catalogue->IsAvailable(button))
        return kButtonUnavailable;
    const cGameProfile* profile = cGameProfile::s_current;
    const int materials = profile ? profile->m_materials : 0, workers = profile ? profile->m_workers : 0;
    // Money is not weighed here. A kind that needs 20 materials and 3 workers is ready with
    // exactly 20 and 3, and short with 20 and 2. Without a profile both stocks count as 0.
    if (materials < kind->materials || workers < kind->worker || IsKindExcluded(button))
        return kButtonShort;
    return kButtonReady;
}

bool cGamePanel::IsHiddenByScript(const cGameObject* object) const {
    return std::find(m_hiddenByScript.begin(), m_hiddenByScript.end(), object) != m_hiddenByScript.end();
}

const float* cGamePanel::GetColour(int colour) const {
    // An index out of range gives the nearest colour: -1 reads colour 0 and 5 reads colour 2. The
    // pointer leads to four floats inside the panel: red, green, blue, alpha.
    return m_colours[std::clamp(colour, 0, 2)];
}

cGameObject* cGamePanel::GetHintLayer() {
    return m_hintManager;
}

namespace {
// The world box of a band of the panel; asked once per building, maybe
// before the panel's first update.
cBoundBox PanelBandBox(const cGameObject* panel, const char* name) {
    cGameObject* band = panel->FindChild(name);
    if (!band)
        return cBoundBox();
    band->UpdateHierarchy(true, false);
    return band->GetTransform().GetWorldBox();
}
} // namespace

// The upper edge of the strip in world units, where the free area between the two bands begins; -1
// when the strip is missing or has no extent.
float cGamePanel::GetAreaTop() const {
    const cBoundBox box = PanelBandBox(this, "strip");
    return box.IsEmpty() ? -1.0f : box.max.y;
}

// The lower edge of the top bar, which closes the free area from above; -1 when there is no such
// bar or its box is empty.
float cGamePanel::GetAreaCeiling() const {
    const cBoundBox box = PanelBandBox(this, "topbar");
    return box.IsEmpty() ? -1.0f : box.min.y;
}

void cGamePanel::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    cGameObject::BindEvent(event, handler);
}

iInGameMenu* cGamePanel::GetInGameMenu() {
    return m_menu;
}

const BuildingKind* cGamePanel::GetKindInPlacement() const {
    // The kind counts only while a building is being placed; for demolition or without a tool the
    // answer is null.
    return m_buildMode.GetTool() == eBuildTool::kPlaceBuilding ? m_buildMode.GetKind() : nullptr;
}

void cGamePanel::StopBuildMode() {
    m_buildMode.Stop();
}

void cGamePanel::OnPageButtonClick(cGameObject* button) {
    // Leaves the info page first, so even a button that is not in the list brings the panel back
    // to page 0 from there.
    HideBuildingPage();
    const auto it = std::find(m_pageButtons.begin(), m_pageButtons.end(), button);
    if (it != m_pageButtons.end())
        SelectPage(static_cast<int>(it - m_pageButtons.begin()), true);
}

void cGamePanel::OnRemoveClick(cGameObject*) {
    // The selection is dropped before the tool starts. Demolishing concerns no particular kind,
    // hence the null.
    cBuilding::DeselectBuilding();
    m_buildMode.Start(nullptr, eBuildTool::kDemolish);
}

void cGamePanel::OnMenuClick(cGameObject*) {
    if (m_menu)
        m_menu->Show();
}

void cGamePanel::OnStartClick(cGameObject*) {
    SetFrozen(false);
}

// A call with "strip", "menu" and a closing argument hides the first two. A single argument hides
// nothing, and neither does an empty list.
void cGamePanel::HideByScript(const std::vector<std::string>& paths) {
    // The last argument is not a path: callers end the list with it.
    for (size_t i = 0; i + 1 < paths.size(); ++i)
        if (cGameObject* object = FindByPath(paths[i])) {
            object->SetVisible(false);
            // An object hidden twice is listed once, so Close shows it once and the list does not
            // grow with repeated calls.
            if (!IsHiddenByScript(object))
                m_hiddenByScript.push_back(object);
        }
}

void cGamePanel::SetColourFromText(int colour, const std::string& text) {
    if (colour < 0 || colour > 2)
        return;
    // The text gives alpha first; the colour keeps red, green, blue, alpha.
    static const int kSlot[4] = {3, 0, 1, 2};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // "0.5 1 0.2 0" sets alpha 0.5, red 1, green 0.2 and blue 0. Reading stops at the first thing
    // that is no number, and the parts read before it stay set: "0.5 1 x" changes alpha and red
    // only.
    for (int n = 0; n < 4; ++n) {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        float value = 0.0f;
        const auto [next, error] = std::from_chars(at, end, value);
        // std::from_chars also accepts "inf" and "nan", so a successful read alone does not prove
        // the value usable as a colour.
        if (error != std::errc() || !std::isfinite(value))
            return;
        m_colours[colour][kSlot[n]] = value;
        at = next;
    }
}

void cGamePanel::ShowArrow(const char* arrow, cGameObject* at) const {
    if (iPanelQuests* quests = GetPanelQuests())
        quests->ShowWorkingArrow(arrow, at);
}

void cGamePanel::OnGreyedButtonClick(cGameObject* button) {
    const cGameProfile* profile = cGameProfile::s_current;
    const int workers = profile ? profile->m_workers : 0;
    const int materials = profile ? profile->m_materials : 0;
    const int money = profile ? profile->m_money : 0;
    // A scene with too few tabs gives null here instead of a read past the end of the list.
    cGameObject* workerTab = m_pageButtons.size() > kWorkerPage ? m_pageButtons[kWorkerPage] : nullptr;
    cGameObject* materialTab = m_pageButtons.size() > kMaterialPage ? m_pageButtons[kMaterialPage] : nullptr;
    // Signed comparisons: a stock driven below zero still points the way.
    if (const BuildingKind* kind = cBuildingManager::Instance()->FindKind(button->GetName())) {
        // Each shortage is checked by itself, so both arrows can appear. Having exactly the number
        // needed raises none.
        if (kind->worker > workers)
            ShowArrow("super_arrow", workerTab);
        if (kind->materials > materials)
            ShowArrow("super_arrow2", materialTab);
        return;
    }
    const std::string& name = button->GetName();
    // Special buttons have no catalogue kind; their needs come from localised texts. The name is
    // cut at the first underscore only: "cb_cog_railway" becomes "cog_railway", which leads to the
    // keys "cog_railway_worker" and "cog_railway_money".
    const size_t cut = name.find('_');
    const std::string special = cut == std::string::npos ? name : name.substr(cut + 1);
    // A text without a number counts as 0 and raises no arrow unless the stock is below zero.
    if (TextNumber(special + "_worker") > workers)
        ShowArrow("super_arrow", workerTab);
    if (TextNumber(special + "_money") > money)
        ShowArrow("super_arrow_up", m_moneyIcon);
}

void cGamePanel::OnDisabledButtonClick(cGameObject* button) {
    // A button can be disabled because its kind is being placed or because something is short.
    // Only in the second case do arrows point at what is needed.
    if (button != m_buildMode.GetPressedButton()) {
        OnGreyedButtonClick(button);
        return;
    }
    // The pressed button is disabled, so its own click cannot come: a
    // second click on it leaves build mode here, and nothing else (the
    // button enabled again, the map below) takes this click.
    m_buildMode.Stop();
    cSceneManager::SetInputStop();
}

bool cGamePanel::OnInput() {
    iPanelQuests* quests = GetPanelQuests();
    const iShell* shell = cGameSide::Get().shell;
    // While a quest withholds control or waits for its click, or a dialog runs, neither tabs nor
    // build buttons are looked at.
    if ((quests && (!quests->IsControlAllowed() || quests->IsWaitingForClick())) ||
        (shell && shell->IsDialogRunning()))
        return true;
    const cKeyStateBuffer& mouse = cInputManager::Instance()->MouseButtons();
    if (mouse.IsPressed(cInputManager::kMouseLeft)) {
        for (size_t i = 0; i < m_pageButtons.size(); ++i) {
            cGameObject* tab = m_pageButtons[i];
            if (!tab->IsVisible() || !tab->HitTestPickRay())
                continue;
            cSoundPlayer::Instance()->PlayEffect(m_clickSounds[i], false, 0.0f, 1.0f);
            SelectPage(static_cast<int>(i), true);
            // The player has followed the arrows to a tab, so both tab arrows go. The one at the
            // money icon is not touched.
            if (quests) {
                quests->HideWorkingArrow("super_arrow");
                quests->HideWorkingArrow("super_arrow2");
            }
            // Changing tabs drops the tool in hand, so a building picked on one page is not placed
            // from another.
            if (m_buildMode.GetTool() != eBuildTool::kNone)
                StopBuildMode();
        }
        // Disabled buttons send no click of their own, so they are hit-tested here. Visibility is
        // read after the tab loop and thus fits the page chosen by this same click.
        for (cGameObject* button : m_buildButtons)
            if (button->IsEffectivelyVisible() && !button->IsEnabled() && button->HitTestPickRay())
                OnDisabledButtonClick(button);
    } else if (m_buildMode.GetTool() != eBuildTool::kNone && mouse.IsPressed(cInputManager::kMouseRight)) {
        // The right button puts the tool away, but only in a step where the left one is not
        // pressed.
        StopBuildMode();
    }
    return cGameForm::OnInput();
}

void cGamePanel::Update(float dt) {
    // While the panel is busy, the menu, the goals window, the hints, the goal objects and the
    // HUD's popup get the real step directly, so they keep moving. Everything after that sees a
    // step of 0, which stops deliveries too. It must not be negative, since the delivery pages
    // take that as a request to refresh.
    if (IsBusy() && GetState() == kWorking) {
        if (m_menu && m_menu->IsVisible())
            m_menu->Update(dt);
        m_goalsPanel->UpdateWindow(dt);
        m_hintManager->Update(dt);
        for (cGameObject* goal : m_goals)
            if (goal)
                goal->Update(dt);
        m_hud.UpdatePopupObject(dt);
        dt = 0.0f;
    }
    cGameForm::Update(dt);
    m_hud.Update();
    if (m_hud.IsPagesRefreshNeeded()) {
        RefreshPage(m_currentPage);
        RefreshPages();
        // Cleared after the refresh, so a request made while the pages refresh is dropped with the
        // one just served.
        m_hud.SetPagesRefreshNeeded(false);
    }
    // Visible pages are left to the form's update above; stepping them here too would run their
    // deliveries at double speed. A hidden delivery that ends here raises the refresh flag after
    // it was tested, so the next Update serves it.
    for (int index : {kMaterialPage, kWorkerPage})
        if (index < static_cast<int>(m_pages.size()) && !m_pages[static_cast<size_t>(index)]->IsVisible())
            m_pages[static_cast<size_t>(index)]->Update(dt);
}
