// The scripted building on a small yard level: placed by build_custom,
// driven by custom_command (jobs, hint windows, timed jobs), and the page it
// fills.
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "framework/dialogs/HintWindow.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/QuestManager.h"
#include "game/level/ScriptedBuilding.h"
#include "tests/game/level/LevelFormFixture.h"

namespace {
// Set in a child that leaves through std::exit on purpose: the test's own
// objects on the stack are never freed there, and a leak report would name
// only them.
bool g_skipLeakCheck = false;
} // namespace

// Asked by the leak checker at exit.
extern "C" int __lsan_is_turned_off() { return g_skipLeakCheck ? 1 : 0; }

namespace leveltest {
namespace {

// Fixture for a level called "yard", made of files written at run time. Tests drive it as a level
// script would, through RunScript, and read the effects from C++. Answers come back through
// set_result, which stores its argument in m_result, and from there BuildAt and Place turn a
// handle into a building.
class Workshop : public LevelForm {
protected:
    void SetUp() override {
        // The yard's files, in the game folder before it is read.
        test::MakeDirs(m_dir / "game");
        test::WriteFile(m_dir / "game/yard.rscene",
                        R"(<yard><geometry name="field" model="location1_models.field" width="24" height="12"/></yard>)");
        // The script's functions leave traces the tests can read: on_saw stores the handle it was
        // called with, and on_done appends an "x", so a second call would show as "xx". can_saw
        // follows the variable "wood", which lets a test switch the button from script.
        test::WriteFile(m_dir / "game/yard.lua", R"(
function OnLoading() add_building("workshop") end
function Initialize() load_xml("yard_settings") end
function can_saw(b) return get_loc_var("wood") == "1" end
function can_paint(b) return true end
function on_saw(b) set_loc_var("clicked", "saw " .. b) end
function on_done(b) set_loc_var("done", get_loc_var("done") .. "x") end
)");
        // The office at index 30 and the road at index 100 are the obstacles that the placement
        // test runs into.
        test::WriteFile(m_dir / "game/yard_settings.xml", R"(<l><settings workers="4"/>
            <buildings><building index="30" type="hq" player_own="True"/></buildings>
            <cells><cell index="100" road="True"/></cells></l>)");
        // The scene run_job needs for its progress bar. A name without such a file, like "no_bar",
        // starts nothing.
        test::WriteFile(m_dir / "game/job_bar.rscene",
                        R"(<job_bar><geometry name="bar" model="location1_models.bar"/></job_bar>)");
        // The two children are the targets of hint_icon and hint_update, which find them by name.
        test::WriteFile(m_dir / "game/saw_hint.rscene",
                        R"(<saw_hint><object name="icon"/><object name="count"/></saw_hint>)");
        LevelForm::SetUp();
        // Registered after the base SetUp and before Build, so it is there for the scripts the
        // tests run later.
        cServer()->RegisterFunction("set_result", MakeDelegate(this, &Workshop::SetResult));
        hintLayer = new cGameObject("hint_manager", camera);
        side.panel.hintLayer = hintLayer;
        // The text the page shows for this kind, expected in "bag_text" once the page is filled.
        side.shell.specialTexts["workshop"] = "Mends boats";
        level = Build("yard");
        level->Show();
        side.panel.frozen = false; // the player pressed "start": bars run
    }
    static cScriptServer* cServer() { return cScriptServer::Instance(); }
    void SetResult(cScriptArgs* args) { args->GetString(1, m_result); }
    // Places a workshop at the cell; its handle or "nil".
    std::string BuildAt(int cell) {
        // The extra brackets cut the result to exactly one value: in Lua, tostring raises an error
        // when it is given none, while a nil becomes the text "nil".
        RunScript("set_result(tostring((build_custom(" + std::to_string(cell) + ", 'workshop'))))");
        return m_result;
    }
    // For a refused cell atoi turns "nil" into 0, so the result must be checked before use, as the
    // tests do with ASSERT_NE.
    cCustomBuilding* Place(int cell) {
        const std::string handle = BuildAt(cell);
        return cCustomBuilding::Find(std::atoi(handle.c_str()), level);
    }
    // rest is pasted into the call as Lua source: strings need their own single quotes, while
    // numbers and expressions such as 0/0 are evaluated by Lua.
    void Command(cCustomBuilding* b, const std::string& rest) {
        RunScript("custom_command(" + std::to_string(ObjectHandles::Get(b)) + ", " + rest + ")");
    }
    void Frames(int n) { Steps(n); }

    std::string m_result;
    cGameObject* hintLayer = nullptr;
    cGameLevel* level = nullptr;
};

// The refusals come first and the one good cell last, so no refusal can be caused by a workshop
// placed earlier in the test.
TEST_F(Workshop, BuildCustomPlacesOnlyOnFreeCellsInsideTheGrid) {
    struct sCase {
        int cell;
        bool placed;
    } cases[] = {
        {-1, false}, {24 * 16, false}, {23, false} /* 2 wide from the last column */, {30, false} /* the office */,
        {99, false} /* over the road */, {200, true},
    };
    std::string placed;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.cell);
        // Read anew for each case: a refusal must leave the count as it was and a placement must
        // add exactly one.
        const size_t before = level->GetGrid().GetBuildingCount();
        const std::string handle = BuildAt(c.cell);
        EXPECT_EQ(handle != "nil", c.placed);
        EXPECT_EQ(level->GetGrid().GetBuildingCount(), before + (c.placed ? 1 : 0));
        if (c.placed)
            placed = handle;
    }
    cCustomBuilding* b = cCustomBuilding::Find(std::atoi(placed.c_str()), level);
    ASSERT_NE(b, nullptr);
    // Cell 200 in rows of 24 is column 8, row 8 (8 * 24 + 8). Two cells each way end at 10, the
    // right and bottom edges being exclusive.
    EXPECT_EQ(b->GetFootprint(), (CellRect{8, 8, 10, 10})) << "the kind's 2 x 2";
    const cGameObject* finished = b->FindChild("parent");
    EXPECT_TRUE(finished && finished->FindChild("body")) << "the model add_building registered";
    // The cell at column 9, row 9 is the far corner of the footprint, so the whole square is
    // marked and not just the cell that was asked for.
    EXPECT_EQ(level->GetGrid().GetCell(Index(9, 9))->state, kCellBuilding);
    EXPECT_FALSE(b->CanOfferForSale());
}

TEST_F(Workshop, JobsFillThePageWithButtonsEnabledByTheScript) {
    cCustomBuilding* b = Place(200);
    ASSERT_NE(b, nullptr);
    iBuildingInfoPage& page = side.panel.page;
    cGameObject* special = page.GetInfoObject(eInfoObject::kSpecial);
    // The page stub has no such children of its own, so they are made here for the building to
    // fill by name.
    for (const char* part : {"name", "desc", "bag_text"})
        new cGameObject(part, special);
    page.SetBuilding(b);
    b->RefreshPanel();
    // Before any job is added the description uses this key. With jobs and the page bound it
    // becomes "polza_close", checked further down.
    EXPECT_EQ(special->FindChild("desc")->Properties().GetString("text_id"), "rating_info\\polza");

    Command(b, "'add_button', 'saw', 'on_saw', 'can_saw', 'saw_hint'");
    // The same job name with other functions: the first registration stays, as the check for
    // "on_saw" shows.
    Command(b, "'add_button', 'saw', 'x', 'y', 'z'");
    Command(b, "'add_button', 'paint', 'on_paint', 'can_paint', 'saw_hint'");
    // An unknown method is ignored without disturbing the jobs already there.
    Command(b, "'no_such_method', 'saw'");
    ASSERT_EQ(b->GetJobs().size(), 2u) << "a name already used adds nothing";
    EXPECT_EQ(b->GetJobs()[0].clickFunction, "on_saw");
    cHintWindow* window = b->GetHintWindow("saw_hint");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), hintLayer);
    EXPECT_EQ(window->GetPlacement(), cCustomBuilding::kHintPlacement);
    EXPECT_EQ(window->GetTransform().GetLocalMatrix().m43, cCustomBuilding::kHintDepth);
    EXPECT_EQ(hintLayer->GetChildren().size(), 1u) << "jobs of one hint scene share its window";

    // Sent through "paint" although "saw" made the window: both jobs name one hint scene, so
    // either reaches the same children.
    Command(b, "'hint_icon', 'paint', 'icon', false");
    EXPECT_FALSE(window->FindChild("icon")->IsVisible());
    Command(b, "'hint_update', 'saw', 'count', 'text', '3'");
    EXPECT_EQ(window->FindChild("count")->Properties().GetString("text"), "3");
    // An unknown job and an unknown child are both passed over. The count still reads "3" and not
    // "9" afterwards.
    Command(b, "'hint_update', 'nobody', 'count', 'text', '9'");
    Command(b, "'hint_icon', 'saw', 'no_child', true");
    EXPECT_EQ(window->FindChild("count")->Properties().GetString("text"), "3");

    // "wood" has not been set yet, so can_saw answers false: the button is shown but disabled,
    // while can_paint always allows its own.
    b->BindPanelActions();
    EXPECT_FALSE(side.panel.page.buttons["saw"].enabled) << "can_saw answers false";
    EXPECT_TRUE(side.panel.page.buttons["saw"].visible);
    EXPECT_TRUE(side.panel.page.buttons["paint"].enabled);
    EXPECT_TRUE(side.panel.page.open);
    EXPECT_EQ(special->FindChild("name")->Properties().GetString("text_id"), "rating_info\\workshop_name");
    EXPECT_EQ(special->FindChild("desc")->Properties().GetString("text_id"), "rating_info\\polza_close");
    EXPECT_EQ(special->FindChild("bag_text")->Properties().GetString("text"), "Mends boats");
    EXPECT_TRUE(special->IsVisible());
    EXPECT_NE(std::find(side.log.begin(), side.log.end(), "InfoPage.RegisterForChild paint"), side.log.end());

    // Frozen first, so that the check after the click proves that the click itself lets play go
    // on.
    side.panel.frozen = true;
    side.panel.page.ClickNamed("saw");
    EXPECT_EQ(level->GetLocalVar("clicked"), "saw " + std::to_string(ObjectHandles::Get(b)));
    EXPECT_FALSE(side.panel.frozen);
    EXPECT_EQ(side.log.back(), "Panel.HideBuildingPage");

    level->SetElapsed(0.0f);
    RunScript("set_loc_var('wood', '1')");
    // The button is asked about again on a frame while the building is selected. Changing "wood"
    // alone is not what the test relies on.
    b->Select();
    Frames(1);
    EXPECT_TRUE(side.panel.page.buttons["saw"].enabled) << "the page follows the script while selected";

    // Removing an unknown name changes nothing, so the one job left below is "paint", which still
    // uses the hint window.
    Command(b, "'remove_button', 'nothing'");
    Command(b, "'remove_button', 'saw'");
    ASSERT_EQ(b->GetJobs().size(), 1u);
    EXPECT_EQ(b->GetHintWindow("saw_hint"), window) << "the window stays";
}

TEST_F(Workshop, RunJobTimesItsBarAndCallsTheLastCompletionFunction) {
    cCustomBuilding* b = Place(200);
    ASSERT_NE(b, nullptr);
    b->Select();
    // The arguments are bar scene, workers, seconds and completion function. Without a bar the
    // function is still stored and the selection still cleared, so a caller must not take either
    // as a sign that a job runs.
    Command(b, "'run_job', 'no_bar', 1, 1.0, 'on_other'");
    EXPECT_EQ(b->GetProgressBar(), nullptr) << "no bar scene: nothing starts";
    EXPECT_EQ(b->GetCompletionFunction(), "on_other");
    EXPECT_EQ(cBuilding::GetSelected(), nullptr) << "but the building is deselected";

    struct sCase {
        const char* workers;
        const char* seconds;
        int needed;
        // Seconds times 60 frames: 2.0 s gives 120. A negative or not-a-number time ends on about
        // the first frame.
        int frames; // until "on_done" ran
    } cases[] = {
        {"0", "2.0", 0, 120},
        {"-5", "1.0", 0, 60},      // no workers below none
        {"0", "0/0", 0, 1},        // no time that is not a number
        {"0", "-3", 0, 1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.workers) + " workers, " + c.seconds + " s");
        // Emptied for each case, because the loop below waits for it to fill and on_done only
        // appends.
        RunScript("set_loc_var('done', '')");
        Command(b, std::string("'run_job', 'job_bar', ") + c.workers + ", " + c.seconds + ", 'on_done'");
        ASSERT_NE(b->GetProgressBar(), nullptr);
        EXPECT_EQ(b->GetWorkersNeeded(), c.needed);
        int frames = 0;
        // The limit of 400 lies well above the longest case, 120, so a bar that never ends fails
        // the test and does not hang it.
        while (level->GetLocalVar("done").empty() && frames < 400) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(level->GetLocalVar("done"), "x") << "called once";
        EXPECT_NEAR(frames, c.frames, 3);
        // Two more frames after the end: a completion function fired again would turn "x" into
        // "xx".
        Frames(2);
        EXPECT_EQ(level->GetLocalVar("done"), "x");
    }

    // With the -5 case above this gives both ends of the range: -5 becomes 0, and 50 with a pool
    // of 4 becomes 4.
    profile.m_workers = 4;
    Command(b, "'run_job', 'job_bar', 50, 1.0, 'on_done'");
    EXPECT_EQ(b->GetWorkersNeeded(), 4) << "never more workers than the pool has";
}

TEST_F(Workshop, CommandsReachOnlyTheLevelsOwnLiveWorkshops) {
    cCustomBuilding* b = Place(200);
    ASSERT_NE(b, nullptr);
    // Taken while the building lives: after its removal b must not be touched, and the number is
    // the one way left to ask for it.
    const int handle = ObjectHandles::Get(b);
    EXPECT_EQ(cCustomBuilding::Find(handle, nullptr), nullptr) << "another level's lookup";
    level->RemoveBuilding(b);
    // Removal deletes at the level's next update, so one frame has to pass before the handle is
    // dead.
    Frames(1);
    EXPECT_EQ(cCustomBuilding::Find(handle, level), nullptr);
    EXPECT_TRUE(cCustomBuilding::GetLive(level).empty());
    // A script may keep a handle longer than its building lives. The command must simply return,
    // so there is nothing to compare after it.
    RunScript("custom_command(" + std::to_string(handle) + ", 'add_button', 'a', 'b', 'c', 'd')");
}

TEST_F(Workshop, LeavingThroughExitWithWorkshopsAndScriptFunctionsUpIsClean) {
    // The fatal log line leaves through std::exit: the singletons, and the
    // level's buildings with the scene, die after the function-local statics.
    ASSERT_NE(Place(200), nullptr);
    // Both singletons are created before the exit, so that their destruction is part of what the
    // child process goes through.
    cQuestManager::Instance();
    cGameScriptAPI::Instance();
    // A fresh process runs up to here: forking the drawing threads is not safe.
    const std::string style = ::testing::GTEST_FLAG(death_test_style);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The block runs in the child only, so the leak flag set there stays false in the parent. A
    // crash during the teardown ends the child by a signal or another code, and the check for exit
    // code 0 fails. The flag for the style belongs to the whole process, hence it is put back
    // afterwards.
    EXPECT_EXIT(
        {
            g_skipLeakCheck = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::GTEST_FLAG(death_test_style) = style;
}

} // namespace
} // namespace leveltest
