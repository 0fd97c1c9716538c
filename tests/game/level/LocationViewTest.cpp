// The sample locations as the player sees them at the start: every cell a
// building, a road or a walker may use, every cell of water where a guest
// can fall in and every building standing at the start (the ones for sale
// too) lies inside the picture the game shows of the level, between the
// panel's bar along the top and its strip along the bottom, and clear of
// the goal rows down the right. Cells are taken through the game's own
// scene camera to the 1024 x 768 design screen, the panel's parts from the
// game's own interface scene under that camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/math/Vector4.h"
#include "engine/scene/SceneResource.h"
#include "game/level/LevelEventKinds.h"
#include "game/shell/FirstScreen.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

// A rectangle of the design screen, y up.
struct sScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Overlaps(const sScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    std::string Text() const {
        char text[96];
        std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", x0, y0, x1, y1);
        return text;
    }
};

class LocationView : public LevelForm {
protected:
    void WriteContent() override {
        // Every location's ground and field, the panel's quads and the goal
        // rows' strip, from the sample's own descriptions (location1's over
        // the fixture's stand-in).
        for (const char* models : {"location1_models", "location2_models", "location3_models", "location4_models",
                                   "location5_models", "location6_models", "earning_models", "dialogs", "panel",
                                   "level_windows"}) {
            const std::string text = test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + models + ".txt");
            gscenefix::cGSceneBuilder builder;
            std::string error;
            ASSERT_TRUE(gscenefix::BuildFromText(text, builder, &error)) << models << ": " << error;
            ASSERT_TRUE(builder.WriteFile(m_dir / ("game/models/" + std::string(models) + ".gscene"), &error))
                << error;
        }
    }
    void SetUp() override {
        LevelForm::SetUp();
        if (HasFatalFailure())
            return;
        RegisterLevelEventKinds();
        for (const char* kind : {"ground_3_3", "raiting_button_1", "income_button_0", "hotel_button_1"})
            cBuildingManager::Instance()->AddKindModel(kind);
        // The camera the game puts every form under.
        ASSERT_TRUE(SetUpSceneCamera());
        ASSERT_NO_FATAL_FAILURE(MeasurePanel());
    }

    // Where a world point of a form under the scene camera shows on the design screen.
    cVector3 OnScreen(const cVector3& world) const {
        auto* gameCamera = dynamic_cast<cGameCamera*>(camera);
        const cGraphicsCamera& view = gameCamera->GetGraphicsCamera();
        cVector4 clip;
        Vec4Transform(clip, cVector4(world, 1.0f), view.GetViewMatrix() * view.GetProjection());
        return cVector3((clip.x / clip.w * 0.5f + 0.5f) * 1024.0f, (clip.y / clip.w * 0.5f + 0.5f) * 768.0f, 0.0f);
    }
    sScreenRect OnScreen(const cBoundBox& box) const {
        const cVector3 a = OnScreen(box.min), b = OnScreen(box.max);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    // The panel as the level's interface scene lays it out: what the level
    // shows between the bar and the strip, and the goal rows' rectangle.
    void MeasurePanel() {
        auto* panel = new cGameObject("interface", camera);
        cResourcePtr<cSceneResource> scene("interface");
        ASSERT_TRUE(scene && scene->GetRoot());
        panel->BuildFromNode(scene->GetRoot());
        cResourcePtr<cSceneResource> row("goals");
        ASSERT_TRUE(row && row->GetRoot());
        for (const char* goal : {"goal_1", "goal_2", "goal_3"}) {
            cGameObject* holder = panel->FindChild(goal);
            ASSERT_NE(holder, nullptr) << goal;
            (new cGameObject("row", holder))->BuildFromNode(row->GetRoot());
        }
        panel->UpdateHierarchy(true, true);
        cGameObject* strip = panel->FindChild("strip");
        cGameObject* bar = panel->FindChild("topbar");
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(bar, nullptr);
        const sScreenRect stripRect = OnScreen(strip->GetTransform().GetWorldBox());
        const sScreenRect barRect = OnScreen(bar->GetTransform().GetWorldBox());
        m_band = {0.0f, stripRect.y1, 1024.0f, barRect.y0};
        cBoundBox rows;
        for (const char* goal : {"goal_1", "goal_2", "goal_3"}) {
            cGameObject* back = panel->FindByPath(std::string(goal) + "/row/goal_back");
            ASSERT_NE(back, nullptr) << goal;
            rows.AddBox(back->GetTransform().GetWorldBox());
        }
        m_goalRows = OnScreen(rows);
        // The panel as it is drawn: the strip along the bottom, the bar
        // along the top and the rows down the right, inside the screen.
        ASSERT_LT(m_band.y0, m_band.y1);
        ASSERT_GT(m_goalRows.x1, m_goalRows.x0);
        ASSERT_GT(m_goalRows.y1, m_goalRows.y0);
        panel->MarkForDeletion();
        Steps(1);
    }

    // What the player needs of a cell: it takes a building, a road or a
    // walker, or it is water where a guest may fall in, or something stands
    // on it.
    static bool Needed(const MapCell& cell) { return cell.available || cell.water || cell.state != kCellFree; }

    sScreenRect CellOnScreen(const cMapGrid& grid, int column, int row) const {
        const cVector3 centre = grid.CellToWorld(column, row);
        const float w = grid.GetCellWidth() * 0.5f, h = grid.GetCellHeight() * 0.5f;
        return OnScreen(cBoundBox(cVector3(centre.x - w, centre.y - h, 0.0f), cVector3(centre.x + w, centre.y + h, 0.0f)));
    }

    sScreenRect m_band;
    sScreenRect m_goalRows;
};

TEST_F(LocationView, EveryCellThePlayerNeedsShowsBetweenTheBarAndTheStripClearOfTheGoalRows) {
    for (const char* name : {"location1", "location2", "location3", "location4", "location5", "location6"}) {
        SCOPED_TRACE(name);
        cGameLevel* level = Build(name);
        // Showing it starts it: its script reads its settings.
        level->Show();
        const cMapGrid& grid = level->GetGrid();
        ASSERT_FALSE(grid.IsEmpty());
        ASSERT_GT(grid.GetBuildingCount(), 0u) << "the buildings of the start";
        std::vector<std::string> outside, underRows;
        int needed = 0;
        for (int row = 0; row < grid.GetHeight(); ++row)
            for (int column = 0; column < grid.GetWidth(); ++column) {
                const MapCell& cell = *grid.GetCell(row * grid.GetWidth() + column);
                if (!Needed(cell))
                    continue;
                ++needed;
                const sScreenRect rect = CellOnScreen(grid, column, row);
                const std::string where = " " + std::to_string(column) + "," + std::to_string(row) + " " + rect.Text();
                if (rect.x0 < m_band.x0 || rect.x1 > m_band.x1 || rect.y0 < m_band.y0 || rect.y1 > m_band.y1)
                    outside.push_back(where);
                else if (rect.Overlaps(m_goalRows))
                    underRows.push_back(where);
            }
        EXPECT_GT(needed, 0);
        auto list = [](const std::vector<std::string>& cells) {
            std::string text;
            for (size_t i = 0; i < cells.size() && i < 12; ++i)
                text += cells[i];
            return cells.size() > 12 ? text + " ..." : text;
        };
        EXPECT_TRUE(outside.empty()) << outside.size() << " cells (column,row) outside the picture "
                                     << m_band.Text() << ":" << list(outside);
        EXPECT_TRUE(underRows.empty()) << underRows.size() << " cells under the goal rows " << m_goalRows.Text()
                                       << ":" << list(underRows);
        level->MarkForDeletion();
        Steps(1);
    }
}

} // namespace
} // namespace leveltest
