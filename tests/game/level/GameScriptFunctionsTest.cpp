// The game's script functions as scripts call them: resources by key, tasks,
// texts, location results, object properties by handle, the switch to
// another level, kind models and the cars' speed.
#include <limits>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/WorkerCar.h"
#include "game/progress/ProgressLimits.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

// A hotel as get_param("max_tourist") sees it.
class cPlacesBuilding : public cBuilding {
public:
    cPlacesBuilding(const std::string& name, cGameObject* owner) : cBuilding(name, owner) {}
    // Four places a hotel let the max_tourist sums show how many buildings were counted: 4 is one,
    // 8 is two.
    int GetGuestPlaces() const override { return 4; }
};
cBuilding* MakePlacesBuilding(const std::string& kind, cGameObject* owner) { return new cPlacesBuilding(kind, owner); }

// Runs chunks through the level form and brings answers back: Ask evaluates an expression in the
// script, the script hands the text to set_result, and SetResult stores it in m_result. A test
// that uses Ask has to call RecordResults first, since that is what registers set_result.
class GameFunctions : public LevelForm {
protected:
    void SetUp() override {
        LevelForm::SetUp();
        cGameScriptAPI::Instance();
    }
    // The script's answer as text ("nil" for none).
    std::string Ask(const std::string& expression) {
        // The inner parentheses make Lua cut the expression to exactly one value, so a call that
        // returns nothing becomes nil and reads "nil"; without them tostring would get no argument
        // and raise an error.
        RunScript("answer = tostring((" + expression + "))");
        // answer is a global because a local would end with the first chunk.
        RunScript("set_result(answer)");
        return m_result;
    }
    void RecordResults() {
        // The delegate is bound to this fixture object, so the registration is good for the
        // running test alone.
        cScriptServer::Instance()->RegisterFunction("set_result", MakeDelegate(this, &GameFunctions::SetResult));
    }
    void SetResult(cScriptArgs* args) { args->GetString(1, m_result); }

    std::string m_result;
};

TEST_F(GameFunctions, ResourcesChangeAndReadByKey) {
    RecordResults();
    struct sCase {
        const char* chunk;
        const char* read;
        const char* expected;
    } cases[] = {
        {"add_param('money', 250)", "get_param('money')", "1250"},
        {"add_param('money', -300)", "get_param('money')", "700"},
        {"add_param('workers', 2)", "get_param('workers')", "5"},
        {"add_param('workers', -100)", "get_param('workers')", "0"},
        {"add_param('workers', 100000)", "get_param('workers')", "200"},
        {"add_param('materials', 7)", "get_param('materials')", "17"},
        // Money and materials go below 0 as the script says; only the
        // tourists stop there.
        {"add_param('money', -5000)", "get_param('money')", "-4000"},
        {"add_param('materials', -25)", "get_param('materials')", "-15"},
        {"add_param('materials', 99999995)", "get_param('materials')", "100000005"},
        {"add_param('wealth', 40)", "get_param('wealth')", "140"},
        {"add_param('tourists', -10)", "get_param('cur_tourist')", "3"},
        {"add_param('Money', 99)", "get_param('money')", "1000"},
        {"", "get_param('income')", "35"},
        {"", "get_param('unknown')", "0"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.chunk);
        // Every case starts from these values, so each expected number is the start plus the
        // change, with no carry from the case before: money 1000 + 250 = 1250, materials 10 - 25 =
        // -15.
        side.hud.money = 1000;
        profile.m_workers = 3;
        profile.m_busyWorkers = 1;
        profile.m_materials = 10;
        profile.m_wealth = 100;
        side.panel.capacity = 4;
        side.panel.tourists = 3;
        side.panel.incomeTotal = 35;
        side.panel.pagesNeedRefresh = false;
        RunScript(c.chunk);
        // Workers stop at both ends: 3 - 100 gives 0 and 3 + 100000 gives 200. Keys are
        // case-sensitive, so 'Money' leaves the 1000 alone, and an unknown key reads as 0.
        EXPECT_EQ(Ask(c.read), c.expected);
    }
    // The 'tourists' key changes the capacity, not the tourists present, which is why cur_tourist
    // stayed 3 in the loop. The capacity itself is checked here on the panel.
    side.panel.capacity = 4;
    RunScript("add_param('tourists', -10)");
    EXPECT_EQ(side.panel.capacity, 0) << "from 4, it stops at 0";

    profile.m_workers = 3;
    side.panel.pagesNeedRefresh = false;
    // m_busyWorkers is still 1 from the loop's last pass; the call has to send both numbers to the
    // display and mark the panel's pages for a refresh.
    RunScript("add_param('workers', 2)");
    EXPECT_EQ(side.hud.workers, 5);
    EXPECT_EQ(side.hud.busy, 1) << "the display shows 1 busy of 5";
    EXPECT_TRUE(side.panel.pagesNeedRefresh);
    RunScript("add_param('materials', 1)");
    EXPECT_EQ(side.hud.materialsText, profile.m_materials);
}

TEST_F(GameFunctions, PeopleTasksTextsAndLocationResults) {
    RecordResults();
    profile.m_people = 2;
    side.panel.capacity = 5;
    // The two counts part here: people stop at 0 (2 - 3), while the capacity takes the whole
    // change (5 - 3 = 2).
    RunScript("add_people(-3)");
    EXPECT_EQ(profile.m_people, 0);
    EXPECT_EQ(side.panel.capacity, 2);

    RunScript("set_task('t', 'icon_t', 3, 0, 'task_text')");
    ASSERT_EQ(side.goals.tasks.count("t"), 1u);
    EXPECT_EQ(side.goals.tasks["t"].need, 3);
    // Without a number the question is about the current tasks: the one task needs 3, so the
    // answer turns true once modify_task has added 3.
    EXPECT_EQ(Ask("is_level_completed()"), "false");
    RunScript("modify_task('t', 3)");
    EXPECT_EQ(Ask("is_level_completed()"), "true");

    // With a number the question is about the stored result under "location12", whatever the tasks
    // say.
    EXPECT_EQ(Ask("is_level_completed(12)"), "false");
    // count() comes first because operator[] would insert a missing entry itself, and the cup
    // check would then pass without the script having recorded anything.
    ASSERT_EQ(profile.m_locationResults.count("location12"), 1u) << "asking records the location";
    EXPECT_EQ(profile.m_locationResults["location12"].m_cup, 0);
    profile.m_locationResults["location3"].m_tourists = 77;
    RunScript("set_level_complete(3)");
    // Completing changes the cup alone; the 77 tourists stored before stay.
    EXPECT_EQ(profile.m_locationResults["location3"], (cLocationResult{cLocationResult::kPassed, 77}));
    EXPECT_EQ(Ask("is_level_completed(3)"), "true");

    cXmlDocument texts;
    const std::string xml = R"(<set><group name="camp"><group name="yard"><phrase name="hello" text="Grüß dich"/></group></group></set>)";
    cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
    ASSERT_TRUE(texts.Load(in));
    TextManager::Instance()->LoadGroups(texts.GetRoot());
    // Four backslashes here are two in the chunk and one in the Lua string, so the path looked up
    // is camp\yard\hello: the group names, then the phrase.
    EXPECT_EQ(Ask("get_text('camp\\\\yard\\\\hello')"), "Grüß dich") << "in UTF-8";
    EXPECT_EQ(Ask("get_text('camp\\\\yard\\\\nothing')"), "");
}

TEST_F(GameFunctions, SetLevelCompleteMarksALocationPassedAndNeverLowersAWonCup) {
    struct sCase {
        const char* name;
        bool recorded; // a result exists before the call
        int32_t cupBefore;
        int32_t cupAfter;
    };
    // A result with no cup rises to kPassed; one that is passed or better keeps what it has.
    const sCase cases[] = {
        {"never played", false, 0, cLocationResult::kPassed},
        {"asked about only", true, cLocationResult::kNoCup, cLocationResult::kPassed},
        {"passed", true, cLocationResult::kPassed, cLocationResult::kPassed},
        {"bronze", true, cLocationResult::kBronze, cLocationResult::kBronze},
        {"silver", true, cLocationResult::kSilver, cLocationResult::kSilver},
        {"gold", true, cLocationResult::kGold, cLocationResult::kGold},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the clear, "never played" could find an entry and the other cases would start
        // from the last one's cup.
        profile.m_locationResults.clear();
        if (c.recorded)
            profile.m_locationResults["location1"] = {c.cupBefore, 31};
        RunScript("set_level_complete(1)");
        ASSERT_EQ(profile.m_locationResults.count("location1"), 1u);
        EXPECT_EQ(profile.m_locationResults["location1"].m_cup, c.cupAfter);
        EXPECT_EQ(profile.m_locationResults["location1"].m_tourists, c.recorded ? 31 : 0) << "the tourists stay";
    }
}

// A script that marks locations without end keeps only numbers a location
// can have, as asking about one does; each refused call is one line.
TEST_F(GameFunctions, SetLevelCompleteMarksOnlyLocationNumbers) {
    profile.m_locationResults.clear();
    // Of the seven numbers just 9999 and 1 are kept; 10000 is the first one too high, and 0 and
    // the negatives are too low. That leaves two results and five refusals.
    RunScript("for _, n in ipairs({-2147483648, -1, 0, 10000, 2147483647, 9999, 1}) do set_level_complete(n) end");
    EXPECT_EQ(profile.m_locationResults.size(), 2u);
    EXPECT_EQ(profile.m_locationResults["location1"].m_cup, cLocationResult::kPassed);
    EXPECT_EQ(profile.m_locationResults["location9999"].m_cup, cLocationResult::kPassed);
    EXPECT_EQ(m_log->Count("set_level_complete: "), 5);
    m_log->Clear();
    RunScript("for n = 1, 20000 do set_level_complete(n) end");
    // The run covers 1 and 9999 again, but they are the same keys, so the store ends with one
    // entry for each allowed number.
    EXPECT_EQ(profile.m_locationResults.size(), static_cast<size_t>(cGameProfile::kMaxLocationNumber));
    EXPECT_EQ(m_log->Count("set_level_complete: "), 20000 - cGameProfile::kMaxLocationNumber);
}

// The level's own variables are bounded as the stores a script keeps in the
// profile are: past the bounds a new variable (or one too large) is refused
// with one line a call, and a kept one still changes.
TEST_F(GameFunctions, TheLevelsVariablesAreBounded) {
    cGameLevel* level = Build("location1");
    const size_t before = level->GetLocalVarCount(); // the level's own script's
    // Fifty more than the store can hold, so the loop is sure to run past the bound even if the
    // level's own script set no variables.
    const size_t asked = progress_limits::kMaxStoreEntries + 50;
    m_log->Clear();
    // Three kinds of refusal in one chunk: a name that is too long, a value that is too long, and
    // then plain variables until the store is full.
    RunScript("set_loc_var(string.rep('x', 70000), '1') "
              "set_loc_var('big', string.rep('y', 70000)) "
              "for i = 1, " + std::to_string(asked) + " do set_loc_var('v' .. i, 'value') end");
    const size_t kept = progress_limits::kMaxStoreEntries - before;
    // The two oversized calls add 2 to the loop's refusals. If the level's script had set 3
    // variables, kept would be the bound less 3, and 53 + 2 = 55 calls would be refused.
    const int refused = static_cast<int>(asked - kept + 2);
    EXPECT_EQ(level->GetLocalVarCount(), progress_limits::kMaxStoreEntries);
    EXPECT_EQ(m_log->Count("set_loc_var: "), refused);
    EXPECT_TRUE(m_log->Contains("set_loc_var: xxxx"));
    EXPECT_TRUE(level->GetLocalVar("big").empty());
    EXPECT_EQ(level->GetLocalVar("v1"), "value");
    EXPECT_EQ(level->GetLocalVar("v" + std::to_string(kept)), "value");
    EXPECT_EQ(level->GetLocalVar("v" + std::to_string(kept + 1)), "");
    RunScript("set_loc_var('v1', 'changed')");
    EXPECT_EQ(level->GetLocalVar("v1"), "changed") << "a kept variable still changes";
    EXPECT_EQ(m_log->Count("set_loc_var: "), refused);
    // Every variable near the bound of one: the whole is bounded too.
    RunScript("for i = 1, 40 do set_loc_var('v' .. i, string.rep('z', 60000)) end");
    // Each 60000 passes the bound on one value, which 70000 did not, but forty of them come to 2.4
    // million characters. The total runs out before the last, so v1 takes its new value and v40
    // keeps its old one.
    EXPECT_EQ(level->GetLocalVar("v1").size(), 60000u);
    EXPECT_EQ(level->GetLocalVar("v40"), "value");
}

TEST_F(GameFunctions, AddsBeyondTheIntRangeStopAtItsEnds) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct sCase {
        const char* chunk;
        // A pointer to member lets one table set and read different counters of the profile.
        int32_t cGameProfile::*field;
        int32_t before;
        int32_t after;
    };
    // A plain int sum would overflow in each case, which is undefined in C++: 10 + 2147483647 has
    // to end at kMax. People have 0 as their lower end, so 5 less 2147483648 gives 0, not kMin.
    const sCase cases[] = {
        {"add_param('materials', 2147483647)", &cGameProfile::m_materials, 10, kMax},
        {"add_param('materials', -2147483648)", &cGameProfile::m_materials, -10, kMin},
        {"add_param('wealth', 2147483647)", &cGameProfile::m_wealth, 100, kMax},
        {"add_param('wealth', -2147483648)", &cGameProfile::m_wealth, -100, kMin},
        {"add_people(2147483647)", &cGameProfile::m_people, 5, kMax},
        {"add_people(-2147483648)", &cGameProfile::m_people, 5, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.chunk);
        profile.*c.field = c.before;
        RunScript(c.chunk);
        EXPECT_EQ(profile.*c.field, c.after);
    }
    // The second materials case was the last to touch the materials, so the display is left at
    // kMin.
    EXPECT_EQ(side.hud.materialsText, kMin) << "the display shows what the profile holds";
}

TEST_F(GameFunctions, MaxTouristCountsWorkingHotelsOfEveryOwner) {
    RecordResults();
    // Registered before Build so that the lodge from the level's file is made by this factory too
    // and brings its 4 places.
    cBuildingManager::Instance()->RegisterFactory("hotel_button_0", &MakePlacesBuilding);
    cGameLevel* level = Build("location1");
    level->Show();
    EXPECT_EQ(Ask("get_param('max_tourist')"), "4") << "the file's lodge";
    cMapGrid& grid = level->GetGrid();
    auto* notOwned = dynamic_cast<cBuilding*>(grid.PlaceBuilding(Index(10, 2), "hotel_button_0", true));
    notOwned->SetOwned(false);
    grid.PlaceBuilding(Index(14, 2), "hotel_button_0", false); // under construction
    // The lodge's 4 and the 4 of the hotel the player does not own; the one under construction
    // adds nothing.
    EXPECT_EQ(Ask("get_param('max_tourist')"), "8");
}

TEST_F(GameFunctions, SetVarTakesALiveHandleAndAPathThatFindsSomething) {
    RecordResults();
    cGameLevel* level = Build("location1");
    auto* sign = new cGameObject("sign", level);
    auto* label = new cGameObject("label", sign);
    const int handle = ObjectHandles::Get(sign);
    // Scripts know objects by number, so the handle is pasted into each chunk as text.
    const std::string h = std::to_string(handle);

    RunScript("set_var(" + h + ", 'colour', 'red')");
    EXPECT_EQ(sign->Properties().GetString("colour"), "red");
    // The fourth argument is a path from the handle's object; without it the object itself is
    // changed.
    RunScript("set_var(" + h + ", 'colour', 'blue', 'label')");
    EXPECT_EQ(label->Properties().GetString("colour"), "blue");
    EXPECT_EQ(sign->Properties().GetString("colour"), "red");

    // A path that finds nothing must not fall back to the object: sign stays red and the log names
    // the path.
    RunScript("set_var(" + h + ", 'colour', 'green', 'no/such')");
    EXPECT_TRUE(m_log->Contains("has nothing at \"no/such\""));
    EXPECT_EQ(sign->Properties().GetString("colour"), "red");

    delete sign;
    // A script can keep the number after its object is gone. The lookup then fails with a log line
    // instead of reaching the deleted sign.
    RunScript("set_var(" + h + ", 'colour', 'green')");
    RunScript("set_var(0, 'colour', 'green')");
    EXPECT_TRUE(m_log->Contains("no object has the handle " + h));
}

TEST_F(GameFunctions, LoadLevelAsksTheShellKindModelsAndCarSpeed) {
    cGameLevel* level = Build("location1");
    // The call only asks the shell, which the fake records in side.log; the current level stays
    // until the shell acts.
    RunScript("load_level('location5')");
    EXPECT_EQ(side.log.back(), "Shell.RunLevel location5") << "the shell runs it as the map does";
    EXPECT_EQ(cGameLevel::GetCurrent(), level) << "nothing built behind the shell's back";

    // Null beforehand proves that add_building made the model, not the level's own file.
    EXPECT_EQ(cBuildingManager::Instance()->FindModel("workshop"), nullptr);
    RunScript("add_building('workshop')");
    EXPECT_NE(cBuildingManager::Instance()->FindModel("workshop"), nullptr);

    RunScript("worker_speed(75)");
    // The speed is a static default, so it can be set and read with no car on the map.
    EXPECT_EQ(cWorkerCar::GetDefaultSpeed(), 75.0f);
}

TEST_F(GameFunctions, TheBetaWindowAsksThenQuits) {
    CreateMessageBoxes();
    // Message boxes get ready during a manager update, so one runs, with no time passing, before
    // they are asked for.
    manager->Update(0.0f);
    ASSERT_TRUE(AreMessageBoxesReady());
    RunScript("beta_window()");
    EXPECT_TRUE(IsAnyMessageBoxVisible());
    CloseMessageBoxes();
}

TEST_F(GameFunctions, WithoutALevelTheLevelFunctionsDoNothing) {
    RecordResults();
    {
        cGameLevel* level = Build("location1");
        level->MarkForDeletion();
        // MarkForDeletion leaves the level in place until the next update, which removes it and
        // leaves the script API without one.
        manager->Update(0.0f);
    }
    EXPECT_EQ(cGameScriptAPI::Instance()->GetLevel(), nullptr);
    EXPECT_EQ(Ask("build_custom(0, 'workshop')"), "nil");
    // There is no answer to compare; the call just has to return with no level there.
    RunScript("custom_command(1, 'add_button', 'x')");
}

} // namespace
} // namespace leveltest
