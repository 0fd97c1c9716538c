// The six sample levels played to their end by an autopilot, headless:
// the mouse goes through SDL's event queue on the hidden window, as the
// player's own would, and the autopilot does what a player does - closes the
// goals window and presses start, builds from its list once the level's
// clock reaches each entry, closes a notice the level shows, sends the
// helicopter to a tourist in the water, clicks what has broken down, closes
// award windows and, at the end, the results. Nothing is placed or finished
// behind the level's back. The generator is seeded and every frame is a step
// of 1/60 s; frames are updated, not drawn.
//
// The resource display here is the recording fake: it pays the income
// total every 10 s and grades the medal by the profile's level time, as the
// game's display does.
//
// Each run also holds the level to its pacing: a first-time player should
// need 4 to 10 minutes of play for gold, so the gold time lies in that span
// and a player who builds as briskly as the autopilot earns gold only after
// the first four minutes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "game/level/LevelEventKinds.h"
#include "game/level/UnstableBuilding.h"
#include "tests/game/level/LevelEventsFixture.h"
#include "tests/game/level/LevelFrameFixture.h"

namespace leveltest {
namespace {

// One entry of the build list: at that many seconds of play, the kind with
// the pointer on that cell (a kind two cells wide or high then covers the
// cell before it too). Roads are the level's own: a player lays none.
struct sOrder {
    float at;
    const char* kind;
    int column, row;
};

struct sRun {
    const char* level;
    float viewWidth; // world units across the window; the height follows at 3:2
    std::vector<sOrder> orders;
    float deadline;  // seconds of play the run may take
    int cup;         // the cup the run earns
};

// The task values, for a run that misses its deadline.
std::string Tasks(const test::FakeGoalsPanel& goals) {
    std::string out;
    for (const auto& [id, task] : goals.tasks)
        out += " " + id + " " + std::to_string(task.value) + "/" + std::to_string(task.need);
    return out;
}

class Autopilot : public LevelFrame {
protected:
    void WriteContent() override {
        LevelFrame::WriteContent();
        // The other levels' meshes and the notice's button, from the
        // sample's own descriptions.
        for (const char* models : {"location2_models", "location3_models", "location4_models", "location5_models",
                                   "location6_models", "earning_models", "dialogs"}) {
            const std::string text = test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + models + ".txt");
            gscenefix::cGSceneBuilder builder;
            std::string error;
            ASSERT_TRUE(gscenefix::BuildFromText(text, builder, &error)) << models << ": " << error;
            ASSERT_TRUE(builder.WriteFile(m_dir / ("game/models/" + std::string(models) + ".gscene"), &error)) << error;
        }
    }
    void SetUp() override {
        LevelFrame::SetUp();
        if (HasFatalFailure())
            return;
        RegisterLevelEventKinds();
        cBuildingManager::Instance()->AddKindModel("ground_3_3");
        cBuildingManager::Instance()->AddKindModel("raiting_button_1");
        cBuildingManager::Instance()->AddKindModel("income_button_0");
        cBuildingManager::Instance()->AddKindModel("hotel_button_1");
        side.hud.MakePool(camera);
    }

    void View(float width) {
        m_scale = width / kWidth;
        auto* gameCamera = dynamic_cast<cGameCamera*>(camera);
        gameCamera->GetGraphicsCamera().SetOrtho(0, 0, width, m_scale * kHeight, 1, 2000);
        gameCamera->UpdateCameraMatrix();
    }
    // One frame with the pointer over the world point.
    void Point(float x, float y, eButton button = eButton::kNone) {
        PixelFrame(static_cast<int>(x / m_scale), static_cast<int>(kHeight - y / m_scale), button);
        side.hud.Update(kStep);
        side.hud.levelTime = profile.m_levelTime;
    }
    void ClickAt(const cVector3& at) {
        Point(at.x, at.y, eButton::kPress);
        Point(at.x, at.y, eButton::kRelease);
    }

    // Where the player would click next, in the order a player minds things.
    std::optional<cVector3> NextClick(cGameLevel* level, const sRun& run) {
        if (cGameObject* close = OpenNoticeButton(level)) {
            // The button's mesh starts at its origin: the middle of its box.
            const cBoundBox& box = close->GetTransform().GetWorldBox();
            if (box.min.x <= box.max.x)
                return (box.min + box.max) * 0.5f;
            return Centre(close);
        }
        if (level->GetRescueState() == cGameLevel::kRescueIdle)
            if (cGameObject* tourist = level->GetTouristTemplate(level->GetTouristVariant());
                tourist && tourist->IsVisible() && tourist->FindChild("tourist") &&
                tourist->FindChild("tourist")->IsVisible())
                return Centre(tourist);
        if (m_next < run.orders.size() && level->GetElapsed() >= run.orders[m_next].at) {
            const sOrder& order = run.orders[m_next++];
            side.panel.buildTool = eBuildTool::kPlaceBuilding;
            side.panel.kindInPlacement = cBuildingManager::Instance()->FindKind(order.kind);
            const cVector3 at = level->GetGrid().CellToWorld(order.column, order.row);
            Point(at.x, at.y); // the ghost follows the pointer before the click
            EXPECT_TRUE(level->IsPlacementAllowed()) << order.kind << " at " << order.column << ", " << order.row;
            m_placing = true;
            return at;
        }
        for (cUnstableBuilding* building : cUnstableBuilding::ForLevel(level))
            if (building->IsOwned() && building->IsBroken() && building->GetState() == cBuilding::kWorking &&
                building->CanAffordRepair())
                return Centre(building);
        return std::nullopt;
    }
    cGameObject* OpenNoticeButton(cGameLevel* level) {
        if (!level->IsDialogOpen())
            return nullptr;
        for (cGameObject* child : level->GetChildren())
            if (child->IsVisible())
                if (cGameObject* close = child->FindByPath("back/close"))
                    return close;
        return nullptr;
    }
    static cVector3 Centre(cGameObject* object) {
        const cMatrix& world = object->GetTransform().GetWorldMatrix();
        return cVector3(world.m41, world.m42, 0.0f);
    }

    // Plays the level from its goals window to the results; the level, or
    // null when it was not completed by the deadline.
    cGameLevel* Play(const sRun& run) {
        View(run.viewWidth);
        cGameLevel* level = Build(run.level);
        level->BindEvent("on_level_stop", MakeDelegate(&m_stops, &sEventRecorder::OnLevelStop));
        AppearAndCloseGoals(level);
        if (HasFatalFailure())
            return nullptr;
        side.panel.frozen = false; // the player pressed "start"
        const int lastFrame = static_cast<int>((run.deadline + 60.0f) * 60.0f);
        bool started = false;
        for (int frame = 0; frame < lastFrame && !side.results.shown; ++frame) {
            if (!started && level->IsGameStarted()) {
                // What the display shows once play starts: the level's money.
                side.hud.money = profile.m_money;
                started = true;
            }
            if (side.awards.shown)
                side.awards.CloseByPlayer();
            // A player takes a look about four times a second.
            std::optional<cVector3> click;
            if (frame % 15 == 0 && level->IsGameStarted() && level->GetElapsed() < run.deadline)
                click = NextClick(level, run);
            if (click) {
                const size_t before = level->GetGrid().GetBuildingCount();
                ClickAt(*click);
                ++frame;
                if (m_placing) {
                    EXPECT_EQ(level->GetGrid().GetBuildingCount(), before + 1) << "the click placed it";
                    side.panel.buildTool = eBuildTool::kNone;
                    side.panel.kindInPlacement = nullptr;
                    m_placing = false;
                }
            } else {
                Point(m_rest.x, m_rest.y);
            }
        }
        if (!side.results.shown)
            return nullptr;
        return level;
    }

    // The results checked, then closed by the player: the level's script
    // has its last word and the level stops.
    void Finish(cGameLevel* level, const sRun& run, int pointsBefore) {
        EXPECT_TRUE(level->IsCompleted());
        auto it = profile.m_locationResults.find(run.level);
        ASSERT_NE(it, profile.m_locationResults.end());
        EXPECT_EQ(it->second.m_cup, run.cup) << "after " << profile.m_levelTime << " s";
        EXPECT_EQ(profile.m_researchPoints, pointsBefore + level->GetLocation().m_researchPoints[run.cup]);
        ASSERT_TRUE(side.results.events.count("on_close"));
        InvokeDelegate(side.results.events["on_close"]);
        EXPECT_EQ(m_stops.stops, 1);
        EXPECT_EQ(m_next, run.orders.size()) << "the whole build list was played";
    }

    // The medal times of the level's settings, and when the run met its goals.
    void CheckPacing() {
        const float gold = side.panel.GetMedalTime(0);
        EXPECT_GE(gold, kMinGold);
        EXPECT_LE(gold, kMaxGold);
        EXPECT_LT(gold, side.panel.GetMedalTime(1)) << "silver takes longer";
        EXPECT_LT(side.panel.GetMedalTime(1), side.panel.GetMedalTime(2)) << "bronze longer still";
        EXPECT_GE(profile.m_levelTime, kMinGold) << "gold came too easily";
        EXPECT_LE(profile.m_levelTime, gold);
        std::printf("[ pacing ] %s: goals met after %.0f s; medal times %.0f / %.0f / %.0f s\n", m_level.c_str(),
                    profile.m_levelTime, gold, side.panel.GetMedalTime(1), side.panel.GetMedalTime(2));
    }

    // The whole run: the level played to gold within its pacing.
    cGameLevel* PlayToGold(const sRun& run) {
        m_level = run.level;
        const int before = profile.m_researchPoints;
        cGameLevel* level = Play(run);
        EXPECT_NE(level, nullptr) << run.level << " not completed:" << Tasks(side.goals);
        if (!level)
            return nullptr;
        CheckPacing();
        Finish(level, run, before);
        EXPECT_GE(profile.m_materials, 0) << "the build list fits the level's materials";
        return level;
    }

    static constexpr float kMinGold = 4 * 60.0f;
    static constexpr float kMaxGold = 10 * 60.0f;
    std::string m_level;

    float m_scale = 2.0f;
    size_t m_next = 0;
    bool m_placing = false;
    cVector3 m_rest{4.0f, 4.0f, 0.0f}; // the pointer's resting place, a corner of the field
    sEventRecorder m_stops;
};

TEST_F(Autopilot, Location1) {
    // The camp: lodges beside the road, benches, and a fourth lodge once
    // the first have filled.
    const sRun run{"location1", 960.0f,
                   {{1, "hotel_button_0", 12, 10},
                    {1, "hotel_button_0", 16, 10},
                    {2, "raiting_button_0", 6, 9},
                    {60, "hotel_button_0", 20, 10},
                    {90, "raiting_button_0", 7, 9}},
                   600.0f, cLocationResult::kGold};
    ASSERT_NE(PlayToGold(run), nullptr);
}

TEST_F(Autopilot, Location2) {
    const sRun run{"location2", 1080.0f,
                   {{1, "hotel_button_0", 1, 11},
                    {1, "hotel_button_0", 8, 11},
                    {2, "hotel_button_0", 21, 8},
                    {3, "hotel_button_0", 19, 8},
                    // The saunas on the bay's water row, the last above the panel.
                    {6, "raiting_button_1", 1, 13},
                    {6, "raiting_button_1", 3, 13},
                    {6, "raiting_button_1", 5, 13},
                    {6, "raiting_button_1", 7, 13},
                    {6, "raiting_button_1", 9, 13},
                    {6, "raiting_button_1", 11, 13}},
                   600.0f, cLocationResult::kGold};
    cGameLevel* level = PlayToGold(run);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLocalVar("ended"), "1");
    // Each drowning the bay's events bring is answered by the helicopter,
    // but for one still in the water when the goals were met.
    const int drowned = std::atoi(level->GetLocalVar("drowned").c_str());
    EXPECT_GE(drowned, 1);
    EXPECT_GE(profile.m_savedTourists, drowned - 1) << "the helicopter fetched everyone who fell in";
    EXPECT_LE(profile.m_savedTourists, drowned);
}

TEST_F(Autopilot, Location3) {
    // The forest lake: lodges along the forest road and by the lake, a
    // sauna on the lake; the old lodges break down and are mended.
    const sRun run{"location3", 1080.0f,
                   {{1, "hotel_button_0", 9, 6},
                    {1, "hotel_button_0", 12, 9},
                    {2, "raiting_button_0", 5, 8},
                    {30, "hotel_button_0", 9, 10},
                    {60, "hotel_button_0", 14, 9},
                    {90, "raiting_button_1", 12, 10},
                    {120, "hotel_button_0", 16, 9},
                    {150, "raiting_button_0", 6, 8}},
                   600.0f, cLocationResult::kGold};
    cGameLevel* level = PlayToGold(run);
    ASSERT_NE(level, nullptr);
    EXPECT_GE(std::atoi(level->GetLocalVar("repairs").c_str()), 2) << "breakdowns were mended";
    // Every fall into the lake is answered by a click, but for one still in
    // the water when the goals were met.
    const int drowned = std::atoi(level->GetLocalVar("drowned").c_str());
    EXPECT_GE(drowned, 1);
    EXPECT_GE(profile.m_savedTourists, drowned - 1) << "every tourist who fell in was fetched";
    EXPECT_LE(profile.m_savedTourists, drowned);
}

TEST_F(Autopilot, Location4) {
    // The ski slope: lodges along the valley road and up the lift, two ski
    // schools among them; the workshop stands from the start.
    const sRun run{"location4", 1080.0f,
                   {{1, "hotel_button_0", 10, 8},
                    {1, "hotel_button_0", 14, 8},
                    {2, "income_button_0", 7, 11},
                    {30, "hotel_button_0", 16, 8},
                    {60, "income_button_0", 11, 11},
                    {90, "hotel_button_0", 14, 4},
                    {120, "hotel_button_0", 14, 6},
                    {150, "raiting_button_0", 8, 10},
                    {160, "raiting_button_0", 5, 10},
                    {170, "raiting_button_0", 12, 10}},
                   600.0f, cLocationResult::kGold};
    cGameLevel* level = PlayToGold(run);
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->GetLocalVar("workshop"), "") << "the script built its workshop";
}

TEST_F(Autopilot, Location5) {
    const sRun run{"location5", 960.0f,
                   {{37, "hotel_button_0", 5, 9},
                    {37, "raiting_button_0", 13, 6},
                    {40, "hotel_button_0", 8, 6}},
                   600.0f, cLocationResult::kGold};
    cGameLevel* level = PlayToGold(run);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLocalVar("chapter_end"), "1");
}

TEST_F(Autopilot, Location6) {
    // The coast: lodges on both roads, boathouses on the shore with their
    // slips in the sea, a ski school and saunas off the boardwalk.
    const sRun run{"location6", 1080.0f,
                   {{1, "hotel_button_0", 12, 3},
                    {1, "hotel_button_0", 14, 3},
                    {2, "hotel_button_1", 3, 12},
                    {20, "hotel_button_1", 7, 12},
                    {40, "income_button_0", 19, 6},
                    {60, "hotel_button_0", 21, 9},
                    {80, "hotel_button_0", 24, 9},
                    {100, "raiting_button_1", 15, 12},
                    {120, "raiting_button_1", 17, 12},
                    {140, "hotel_button_0", 18, 9},
                    {150, "raiting_button_0", 10, 5},
                    {160, "raiting_button_0", 11, 5}},
                   600.0f, cLocationResult::kGold};
    ASSERT_NE(PlayToGold(run), nullptr);
}

} // namespace
} // namespace leveltest
