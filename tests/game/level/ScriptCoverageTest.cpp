// Every script function of the game and the quests, and every event the
// quests hear, is used by the sample content or a test's script, and a test
// asserts what it does: a function nothing calls shows up here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/level/GameScriptAPI.h"
#include "game/level/QuestManager.h"
#include "tests/support/TestSupport.h"

namespace {

// One row of the coverage tables: a script name, the file that uses it and the test that checks
// its effect. CheckEveryNameHasARow compares the rows with the names the game registers, and
// CheckUses then proves each row by searching the source text, so no script runs here.
struct sUse {
    const char* name;
    // The path is joined to test::SourceDir() by ReadSource, so it is written with forward slashes
    // and no leading one.
    const char* file;     // below the source root: content, or the test whose script calls it
    // Written as "Suite.Case" with one dot, because IsTestWritten splits at the first dot and
    // rebuilds the TEST_F line from the two halves.
    const char* asserted; // the test that checks the effect
};

// "intro" is the welcome quest; "functions", "quests" and "workshop" are the test files.
constexpr const char* kIntro = "data/level/quest_intro.lua";
constexpr const char* kLocation1 = "data/level/location1.lua";
constexpr const char* kLevelHelpers = "data/level/level_helpers.lua";
// This file and the next two play two parts: rows name them as the place of use, and IsTestWritten
// searches them for the asserting test. A test moved to a fourth file is not found until that file
// joins the list there.
constexpr const char* kFunctions = "tests/game/level/GameScriptFunctionsTest.cpp";
constexpr const char* kQuests = "tests/game/level/QuestManagerTest.cpp";
constexpr const char* kWorkshop = "tests/game/level/ScriptedBuildingTest.cpp";

// Must hold exactly the names of cGameScriptAPI::Functions(): a function registered without a row
// fails the test, and so does a row whose function is no longer registered.
const sUse kGameFunctions[] = {
    {"add_param", kFunctions, "GameFunctions.ResourcesChangeAndReadByKey"},
    {"get_param", kLocation1, "GameFunctions.ResourcesChangeAndReadByKey"},
    {"set_task", kLevelHelpers, "GameFunctions.PeopleTasksTextsAndLocationResults"},
    {"modify_task", kLevelHelpers, "GameFunctions.PeopleTasksTextsAndLocationResults"},
    {"get_text", kFunctions, "GameFunctions.PeopleTasksTextsAndLocationResults"},
    {"is_level_completed", kLevelHelpers, "GameFunctions.PeopleTasksTextsAndLocationResults"},
    {"set_level_complete", kFunctions, "GameFunctions.PeopleTasksTextsAndLocationResults"},
    {"load_level", kFunctions, "GameFunctions.LoadLevelAsksTheShellKindModelsAndCarSpeed"},
    {"add_people", kFunctions, "GameFunctions.PeopleTasksTextsAndLocationResults"},
    {"set_var", kFunctions, "GameFunctions.SetVarTakesALiveHandleAndAPathThatFindsSomething"},
    {"beta_window", kFunctions, "GameFunctions.TheBetaWindowAsksThenQuits"},
    {"add_building", kLocation1, "GameFunctions.LoadLevelAsksTheShellKindModelsAndCarSpeed"},
    {"worker_speed", kLocation1, "GameFunctions.LoadLevelAsksTheShellKindModelsAndCarSpeed"},
};

// Held against cQuestManager::Functions() in the same way. Several rows may share one asserting
// test, since one quest scenario exercises many functions.
const sUse kQuestFunctions[] = {
    {"add_dialog_form", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"add_scene", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"quest_add", kQuests, "Quests.AddingAQuestTwiceOrAddingAndRemovingItInOneFrame"},
    {"quest_check", kLocation1, "Quests.TheBubbleSideFollowsTheCharactersPlaceOnTheShownPanel"},
    {"quest_get_progress", kIntro, "Quests.ProgressParametersAndCharacterLists"},
    {"quest_progress", kIntro, "Quests.ProgressParametersAndCharacterLists"},
    {"quest_remove", kQuests, "Quests.AClickArmedByAQuestThatWasRemovedCallsNothing"},
    {"quest_startup", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"quest_get_param", kQuests, "Quests.ProgressParametersAndCharacterLists"},
    {"quest_display_dlg", kIntro, "Quests.TheBubbleSideFollowsTheCharactersPlaceOnTheShownPanel"},
    {"dlg_manual_stop", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"dlg_close", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"show_form", kIntro, "Quests.FormsAreShownAtMarkersHiddenAndClosed"},
    {"hide_form", kIntro, "Quests.FormsAreShownAtMarkersHiddenAndClosed"},
    {"check_click", kQuests, "Quests.AClickCheckOnAMarkerThatIsMissingModelLessOrGone"},
    {"allow_control", kQuests, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"char_enable", kIntro, "Quests.ProgressParametersAndCharacterLists"},
    {"char_quest", kIntro, "Quests.ProgressParametersAndCharacterLists"},
    {"release_build", kQuests, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
};

// The events a quest hears, defined by the welcome quest or a test's quest.
const sUse kQuestEvents[] = {
    {"on_init", kIntro, "Quests.QuestsLoadAtTheNextUpdateWithTheirStartupFunctionAndGoAtTheOneAfterRemoval"},
    {"on_resume", kIntro, "Quests.QuestsLoadAtTheNextUpdateWithTheirStartupFunctionAndGoAtTheOneAfterRemoval"},
    {"on_timer", kQuests, "Quests.QuestsLoadAtTheNextUpdateWithTheirStartupFunctionAndGoAtTheOneAfterRemoval"},
    {"on_level_start", kQuests, "Quests.QuestsLoadAtTheNextUpdateWithTheirStartupFunctionAndGoAtTheOneAfterRemoval"},
    {"on_level_complete", kIntro, "Quests.QuestsLoadAtTheNextUpdateWithTheirStartupFunctionAndGoAtTheOneAfterRemoval"},
    {"on_demand", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"on_character_click", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"on_show_around", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
    {"on_camp_started", kIntro, "Quests.TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp"},
};

// The scripted buildings' level functions and methods.
const sUse kWorkshopCalls[] = {
    {"build_custom", kWorkshop, "Workshop.BuildCustomPlacesOnlyOnFreeCellsInsideTheGrid"},
    {"custom_command", kWorkshop, "Workshop.JobsFillThePageWithButtonsEnabledByTheScript"},
};

// Reads the whole file at every call, with no cache. A file that cannot be opened yields an empty
// text, so a wrong path shows up as a failed expectation for its row and not as a crash.
std::string ReadSource(const std::string& file) {
    std::ifstream in(test::SourceDir() + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Called as name(...), named in a string, or defined
// as an event function.
bool IsUsedIn(const std::string& text, const std::string& name) {
    // The opening bracket ends the name, so "quest_add(" is not found in "quest_add_more(". The
    // quoted form covers functions handed over by name, as add_button takes its click function.
    // Only double quotes count.
    return text.find(name + "(") != std::string::npos || text.find("\"" + name + "\"") != std::string::npos;
}

// The test named "Suite.Case" is written in one of the test files.
bool IsTestWritten(const std::string& test) {
    // "Workshop.JobsFill" splits into the suite "Workshop" and the case "JobsFill", and the text
    // looked for is "TEST_F(Workshop, JobsFill)". The match is literal: one space after the comma,
    // all on one line, and the TEST_F macro.
    const size_t dot = test.find('.');
    const std::string suite = test.substr(0, dot), name = test.substr(dot + 1);
    for (const char* file : {kFunctions, kQuests, kWorkshop})
        if (ReadSource(file).find("TEST_F(" + suite + ", " + name + ")") != std::string::npos)
            return true;
    return false;
}

// The table is taken by reference to an array, so N comes from the table itself and a new row is
// checked without a count to keep up to date.
template <size_t N>
void CheckUses(const sUse (&uses)[N]) {
    for (const sUse& use : uses) {
        // Both expectations below print this name on failure, which tells the rows apart when many
        // share one file or test.
        SCOPED_TRACE(use.name);
        // EXPECT and not ASSERT, so one run reports all the failing rows of a table.
        EXPECT_TRUE(IsUsedIn(ReadSource(use.file), use.name)) << "not used in " << use.file;
        EXPECT_TRUE(IsTestWritten(use.asserted)) << use.asserted << " is missing";
    }
}

// Compares both ways: the loop finds registered names without a row, the sizes find rows without a
// registered name. Registered can be any container of name and handler pairs that has size().
template <class Registered, size_t N>
void CheckEveryNameHasARow(const Registered& registered, const sUse (&uses)[N]) {
    // As a set, the table counts a name once even when it has two rows, so the size compared below
    // is the number of different names.
    std::set<std::string> rows;
    for (const sUse& use : uses)
        rows.insert(use.name);
    for (const auto& [name, handler] : registered)
        EXPECT_EQ(rows.count(name), 1u) << name << " has no row";
    // Once the loop has found each registered name, a larger set can only mean a row for something
    // not registered: 14 rows against 13 functions fails here.
    EXPECT_EQ(rows.size(), registered.size());
}

// The two function tables are compared with the registries first. The event and workshop tables
// have no registry to be held against here, so a new event or workshop call must be added to them
// by hand.
TEST(ScriptCoverage, EveryGameAndQuestFunctionIsCalledAndItsEffectTested) {
    CheckEveryNameHasARow(cGameScriptAPI::Functions(), kGameFunctions);
    CheckEveryNameHasARow(cQuestManager::Functions(), kQuestFunctions);
    CheckUses(kGameFunctions);
    CheckUses(kQuestFunctions);
    CheckUses(kQuestEvents);
    CheckUses(kWorkshopCalls);
}

} // namespace
