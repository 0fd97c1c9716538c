/*
 * Builds the game's screens group by group on request and keeps them by name. Get looks in
 * m_screens first, then finds the name's group in kScreens and runs that group's builder. The
 * builder hands each form to Arrive, which enters it in the map, and a second lookup gives Get its
 * answer. The level builder itself calls Get for the award window, so one request can build two
 * groups.
 */
#include "game/shell/ScreenRegistry.h"

#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "platform/system/Clock.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "framework/options/GameOptions.h"
#include "game/shell/AwardWindow.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameLoader.h"
#include "game/shell/LevelMapForm.h"
#include "game/shell/MainMenuForm.h"
#include "game/shell/TechnologiesForm.h"
#include "game/ui/GamePanel.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/ResearchLab.h"
#include "game/ui/ResultsWindow.h"

namespace {

// The unit of building: asking for one name builds every screen of its group.
enum class eGroup { kMap, kLevel, kAwards };

struct sScreenName {
    const char* name;
    eGroup group;
};

// Used both in the table and to construct the results window, so that the form arrives under the
// name Get looks for.
constexpr const char* kResultsName = "level_complete";

// The array size has to match the rows: a spare row would hold a null name, which FindScreenName
// cannot compare.
constexpr std::array<sScreenName, 8> kScreens = {{
    {cLevelMapForm::kFormName, eGroup::kMap},
    {cGlobalPanel::kFormName, eGroup::kMap},
    {cResearchLabForm::kFormName, eGroup::kMap},
    {cTechnologiesForm::kFormName, eGroup::kMap},
    {cGamePanel::kFormName, eGroup::kLevel},
    {kResultsName, eGroup::kLevel},
    {cAwardRoom::kFormName, eGroup::kAwards},
    {cAwardWindow::kFormName, eGroup::kAwards},
}};

const sScreenName* FindScreenName(std::string_view name) {
    for (const sScreenName& screen : kScreens)
        if (name == screen.name)
            return &screen;
    return nullptr;
}

} // namespace

bool cScreenRegistry::IsScreenName(const std::string& name) { return FindScreenName(name) != nullptr; }

cGameForm* cScreenRegistry::Get(const std::string& name) {
    // The entry found may be null: that is the mark of an earlier failure, answered without
    // building or logging again.
    if (auto it = m_screens.find(name); it != m_screens.end())
        return it->second;
    const sScreenName* screen = FindScreenName(name);
    if (!screen) {
        LOG_WARN("No screen is named \"%s\"", name.c_str());
        return nullptr;
    }
    switch (screen->group) {
    case eGroup::kMap:
        BuildMapScreens();
        break;
    case eGroup::kLevel:
        BuildLevelScreens();
        break;
    case eGroup::kAwards:
        BuildAwardScreens();
        break;
    }
    // The builders return nothing, and Arrive files each form under its own GetName. A form that
    // names itself differently from its kScreens row is therefore missed here and counts as a
    // failed build.
    auto it = m_screens.find(name);
    if (it == m_screens.end()) {
        // Not asked again: a screen that failed once fails the same way.
        m_screens[name] = nullptr;
        LOG_WARN("The screen \"%s\" could not be built", name.c_str());
        return nullptr;
    }
    return it->second;
}

void cScreenRegistry::Arrive(cGameForm* form) {
    // Entered before the application hears of the form, so a Get for this name from within
    // OnFormArrived finds it instead of starting the builder again. That holds only for forms that
    // have already arrived, not for companions still to come.
    m_screens[form->GetName()] = form;
    m_app->OnFormArrived(form);
    cSceneManager::Instance()->QueueReparent(form, cSceneManager::Instance()->GetFormParent(), cDelegatePtr());
}

void cScreenRegistry::BuildMapScreens() {
    const double started = GetMonotonicSeconds();
    auto* panel = new cGlobalPanel(cGlobalPanel::kFormName, nullptr);
    // The handlers are bound before Arrive, so the application receives a panel that is already
    // connected to it.
    panel->FindAndBind("menu", "on_click", MakeDelegate(m_app, &cGameApplication::OnMainMenu));
    panel->BindEvent("on_increase_income", MakeDelegate(m_app, &cGameApplication::OnIncreaseIncome));
    panel->FindAndBind("line/bonus/research", "on_click", MakeDelegate(m_app, &cGameApplication::OnOpenResearchLab));
    Arrive(panel);

    auto* lab = new cResearchLabForm(cResearchLabForm::kFormName, nullptr);
    lab->SetShowMusic(cGameFormSteps::kMenuMusic);
    Arrive(lab);

    auto* map = new cLevelMapForm(cLevelMapForm::kFormName, nullptr);
    map->BindEvent("on_level_run", MakeDelegate(m_app, &cGameApplication::OnLevelRun));
    map->FindAndBind("zoom_parent/zoom_parent_scale/bonus/buy_house", "on_click",
                     MakeDelegate(m_app, &cGameApplication::OnBuyHouseClick));
    map->FindAndBind("zoom_parent/zoom_parent_scale/bonus/try_house", "on_click",
                     MakeDelegate(m_app, &cGameApplication::OnTryHouseClick));
    map->SetShowMusic(cGameFormSteps::kMenuMusic);
    Arrive(map);
    Arrive(new cTechnologiesForm(nullptr));
    // The clock counts seconds, so a build that took 0.25 is logged as 250.0 ms.
    LOG_MSG("Map screens built in %.1f ms\n", (GetMonotonicSeconds() - started) * 1000.0);
}

void cScreenRegistry::BuildLevelScreens() {
    const double started = GetMonotonicSeconds();
    auto* panel = new cGamePanel();
    panel->FindAndBind("in_game_options", "on_main_menu", MakeDelegate(m_app, &cGameApplication::OnMainMenu));
    // Both menus share the main menu's options window.
    if (cMainMenuForm* mainMenu = m_app->GetMainMenu(); mainMenu && panel->GetMenu())
        panel->GetMenu()->SetOptionsWindow(mainMenu->GetOptionsWindow());
    Arrive(panel);
    Arrive(new cResultsWindow(kResultsName, nullptr));
    // Logged before the award window is asked for, so the figure leaves out the award group, which
    // logs its own time. If that group was built earlier, the Get below is only a lookup.
    LOG_MSG("Level screens built in %.1f ms\n", (GetMonotonicSeconds() - started) * 1000.0);
    // The level announces its awards through the award window.
    Get(cAwardWindow::kFormName);
}

void cScreenRegistry::BuildAwardScreens() {
    const double started = GetMonotonicSeconds();
    // The award window follows up with the award room.
    auto* awardWindow = new cAwardWindow(nullptr);
    auto* awardRoom = new cAwardRoom(nullptr);
    // Linked while both are still local, so the window already knows its room when the application
    // first sees it.
    awardWindow->SetRoom(awardRoom);
    Arrive(awardWindow);
    Arrive(awardRoom);
    LOG_MSG("Award screens built in %.1f ms\n", (GetMonotonicSeconds() - started) * 1000.0);
}
