// A level's script as the level starts: a start that the script fails
// leaves a level that nothing can win (its goals are gone, so "all" of none
// would be met at once), and level_complete is refused while the level
// starts and once the player has left it.
#include <cstdint>
#include <cstdio>

#include "engine/script/ScriptInterface.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

// Small levels on the sample's field, each with one goal set by its
// "Initialize", which also counts the level's starts.
class LevelStart : public LevelForm {
protected:
    void WriteContent() override {
        const struct {
            const char* name;
            const char* loading;    // body of OnLoading
            const char* initialize; // after the goal and the count
            const char* top;        // after the functions, at the top of the chunk
        } levels[] = {
            {"plainstart", "", "", ""},
            {"loopstart", "", "while true do end", ""},
            {"greedystart", "", "local t = {} for i = 1, 100000000 do t[i] = string.rep('x', 1000) .. i end", ""},
            {"errorstart", "", "error('no settings')", ""},
            {"loadingfails", "error('no loading')", "", ""},
            {"chunkfails", "", "", "error('at the top')"},
            {"winsatstart", "level_complete()", "level_complete()", ""},
        };
        for (const auto& level : levels) {
            char script[1024];
            std::snprintf(script, sizeof script, R"(
function OnLoading() %s end
function Initialize()
    starts = (starts or 0) + 1
    set_loc_var("starts", tostring(starts))
    set_task("goal", "icon_goal", 5, 1, "goal_text")
    %s
end
%s
)",
                          level.loading, level.initialize, level.top);
            const std::string name = level.name;
            test::WriteFile(m_dir / ("game/" + name + ".lua"), script);
            test::WriteFile(m_dir / ("game/" + name + ".rscene"),
                            "<" + name + R"(><geometry name="field" model="location1_models.field" width="24" height="12"/></)" +
                                name + ">");
        }
    }

    // The script's own end of the level, as a location's OnTimer calls it.
    bool Won(const std::string& level) {
        RunScript("level_complete()");
        const auto it = profile.m_locationResults.find(level);
        return it != profile.m_locationResults.end() && it->second.m_cup != cLocationResult::kNoCup;
    }
};

TEST_F(LevelStart, AStartTheScriptFailsLeavesALevelNothingCanWin) {
    const struct {
        const char* level;
        uint64_t instructions;
        size_t bytes;
        const char* logged;
    } cases[] = {
        {"loopstart", 100000, cScriptInterface::kMemoryLimit, "stopped: more than 100000 instructions"},
        {"greedystart", cScriptInterface::kInstructionBudget, size_t{4} << 20, "in Initialize: stopped: it holds more than 4 MB"},
        {"errorstart", cScriptInterface::kInstructionBudget, cScriptInterface::kMemoryLimit, "no settings"},
        {"loadingfails", cScriptInterface::kInstructionBudget, cScriptInterface::kMemoryLimit, "no loading"},
        {"chunkfails", cScriptInterface::kInstructionBudget, cScriptInterface::kMemoryLimit, "at the top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        m_log->Clear();
        cGameLevel* level = Build(c.level);
        ASSERT_NE(level->GetScriptInterface(), nullptr);
        level->GetScriptInterface()->SetLimits(c.instructions, c.bytes);
        level->Show();
        EXPECT_TRUE(m_log->Contains(c.logged));
        EXPECT_TRUE(level->HasStartFailed());
        EXPECT_FALSE(Won(c.level)) << "a failed start records no cup";
        EXPECT_FALSE(side.results.shown);
        EXPECT_TRUE(m_log->Contains("level_complete is refused after its script failed to start it"));
    }
    // A start that went well is won as ever.
    Build("plainstart")->Show();
    EXPECT_TRUE(Won("plainstart"));
}

TEST_F(LevelStart, LevelCompleteIsRefusedWhileTheLevelStartsAndOnceItWasLeft) {
    cGameLevel* level = Build("winsatstart");
    level->Show();
    EXPECT_EQ(m_log->Count("level_complete is refused while it starts"), 2) << "from OnLoading and from Initialize";
    EXPECT_EQ(profile.m_locationResults.count("winsatstart"), 0u);
    EXPECT_FALSE(level->HasStartFailed()) << "a refused call fails nothing";
    EXPECT_TRUE(Won("winsatstart")) << "once started, the script ends it as ever";

    // The player leaves a level for the map: it closes, and on the way no
    // script can win it.
    cGameLevel* left = Build("plainstart");
    left->Show();
    left->OnMap();
    left->Close();
    EXPECT_FALSE(Won("plainstart"));
    EXPECT_TRUE(m_log->Contains("level_complete is refused as it closes"));
}

} // namespace
} // namespace leveltest
