#pragma once
// The level stub with a grid of 12 x 6 cells of 40 units under it, a road
// along row 2 from the work cell (0, 2) to column 8, the worker pool of the
// fake display with two cars, and a level script that reports each
// building event with the building's state and ownership.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameGeometry.h"
#include "game/level/MapGrid.h"
#include "game/level/WalkerGround.h"
#include "game/level/WorkerCar.h"
#include "game/level/WorkerPool.h"
#include "tests/game/level/LevelFixture.h"

class cScriptArgs;

class ProcessFixture : public LevelFixture {
protected:
    static constexpr int kColumns = 12;
    static constexpr int kRows = 6;
    static constexpr int kRoadRow = 2;
    static constexpr int kRoadEnd = 8;

    void SetUp() override;
    void TearDown() override;

    int32_t Index(int column, int row) const { return row * kColumns + column; }
    // A building of the kind standing with its top-left cell at (column, row).
    cBuilding* Stand(const std::string& kind, int column, int row);
    // One level frame: input, then the update (the busy buildings wait for
    // their workers in the level's).
    void Frame() { Step(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until done() holds, at most limit; the count, or -1.
    template <class F>
    int FramesUntil(F done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done())
                return i;
        }
        return -1;
    }
    cWorkerPool& Pool() { return *side.hud.pool; }
    cWorkerCar* Car(size_t i) { return Pool().GetCar(i); }
    // The script's reports: "event state owned", in order.
    std::vector<std::string> reports;

    std::unique_ptr<cMapGrid> grid;
    cGameGeometry* field = nullptr;
    cGameObject* display = nullptr;

private:
    void Report(cScriptArgs* args);
};
