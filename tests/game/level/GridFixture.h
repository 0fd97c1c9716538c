#pragma once
// A map grid on a "field" geometry under a level object of the scene, with
// a recording host and buildings that only remember what the grid told
// them. Every singleton is gone after each test.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/math/Matrix.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "game/level/MapGrid.h"
#include "tests/support/LogCapture.h"

namespace gridtest {

class cFakeBuilding : public iGridBuilding {
public:
    cFakeBuilding(std::string kind, int32_t w, int32_t h, std::vector<std::string>* events)
        : kind(std::move(kind)), width(w), height(h), m_events(events) {}

    void GetFootprintSize(int32_t& w, int32_t& h) const override { w = width, h = height; }
    void SetFootprint(const CellRect& r) override { rect = r; }
    void PlaceAt(const cVector3& world) override { position = world; }
    void AddCellType(const std::string& name) override { cellTypes.push_back(name); }
    const std::string& GetKindName() const override { return kind; }
    bool IsOwnedByPlayer() const override { return owned; }
    void ShowRange(bool show) override { rangeShown = show; }
    void AskDemolish() override { m_events->push_back("ask demolish " + kind); }
    void DestroyByGrid() override {
        m_events->push_back("destroy " + kind);
        destroyed = true;
    }

    std::string kind;
    int32_t width, height;
    CellRect rect;
    cVector3 position;
    std::vector<std::string> cellTypes;
    bool owned = true;
    bool rangeShown = false;
    bool destroyed = false;

private:
    std::vector<std::string>* m_events;
};

// Knows kinds by footprint size; keeps every building it made.
class cFakeHost : public iGridHost {
public:
    int GetPlacementPadType() const override { return padType; }
    iGridBuilding* CreateBuilding(const std::string& kind) override { return Make(kind); }
    iGridBuilding* CreateCustomBuilding(const std::string& name) override { return Make(name); }
    void OnPlayerPlacing(iGridBuilding* b) override { events.push_back("placing " + b->GetKindName()); }
    void OnPlayerPlaced(iGridBuilding* b) override { events.push_back("placed " + b->GetKindName()); }

    // A building of the kind's size, or null for a kind not in sizes.
    cFakeBuilding* Make(const std::string& kind);

    int padType = kPadNone;
    std::map<std::string, std::pair<int32_t, int32_t>> sizes{
        {"hotel", {2, 2}}, {"hq", {3, 3}}, {"kiosk", {1, 1}}, {"pier", {3, 2}}, {"giant", {30, 2}}};
    std::vector<std::unique_ptr<cFakeBuilding>> made;
    std::vector<std::string> events;
};

class GridFixture : public ::testing::Test {
protected:
    static constexpr float kCell = 40.0f;

    void SetUp() override {
        SingletoneBase::DestroyAll();
        SeedRand(1);
        log = std::make_unique<test::LogCapture>();
        level = new cGameObject("level", cSceneManager::Instance()->GetRoot());
    }
    void TearDown() override {
        grid.reset();
        log.reset();
        SingletoneBase::DestroyAll();
        SeedRand(1);
    }

    // A field of columns x rows cells of 40 units whose box starts at
    // (x, y) in the level, then the grid on it.
    void MakeGrid(const std::string& columns, const std::string& rows, float x = 0.0f, float y = 0.0f,
                  float boxWidth = -1.0f, float boxHeight = -1.0f);

    int32_t Index(int32_t column, int32_t row) const { return row * grid->GetWidth() + column; }
    MapCell& Cell(int32_t column, int32_t row) { return *grid->EditCell(Index(column, row)); }
    cFakeBuilding* Fake(iGridBuilding* b) { return static_cast<cFakeBuilding*>(b); }

    std::unique_ptr<test::LogCapture> log;
    cGameObject* level = nullptr;
    cGameGeometry* field = nullptr;
    cFakeHost host;
    std::unique_ptr<cMapGrid> grid;
};

} // namespace gridtest
