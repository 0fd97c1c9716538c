#pragma once
// A map grid on a field object of the scene, for the grid benchmarks: the
// field's box is columns x rows cells of 8 units (or cell) from the origin.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "game/level/MapGrid.h"

namespace gridbench {

constexpr float kCell = 8.0f;

struct cBenchGrid {
    cGameGeometry* field = nullptr;
    std::unique_ptr<cMapGrid> grid;

    cBenchGrid(int columns, int rows, cGameObject* parent, float cell = kCell) {
        field = static_cast<cGameGeometry*>(cSceneManager::Instance()->CreateObject("geometry", "field", parent));
        field->Properties().SetByName("width", std::to_string(columns));
        field->Properties().SetByName("height", std::to_string(rows));
        field->GetTransform().SetLocalBox(
            cBoundBox(cVector3(0, 0, 0), cVector3(cell * static_cast<float>(columns), cell * static_cast<float>(rows), 0)));
        cSceneManager::Instance()->GetRoot()->UpdateHierarchy(true, true);
        grid = std::make_unique<cMapGrid>();
        grid->Init(field, parent, nullptr);
        if (grid->IsEmpty())
            std::abort();
    }
    // The field leaves the scene with its grid: a later benchmark in the same
    // process would otherwise draw this one's overlay under its own.
    ~cBenchGrid() {
        grid.reset();
        delete field;
    }
    cBenchGrid(const cBenchGrid&) = delete;
    cBenchGrid& operator=(const cBenchGrid&) = delete;
};

} // namespace gridbench
