/*
 * Supplies the game content and the running scene that building-process tests work on.
 * WriteContent puts models, configuration, scenes and a level script on disk; SetUp then lays a
 * grid with a road over the level and gives the fake display its worker pool. Stand puts finished
 * footprints straight onto that grid. Building events travel from the Lua handlers through the
 * report function into Report, which turns them into strings the tests compare. TearDown takes the
 * pieces apart before the base fixture removes the level.
 */
#include "tests/game/level/ProcessFixture.h"

#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// "house" fills 2 x 2 cells around its origin and sinks in "demolish_process";
// "bar" fills with the clip "build".
const char* const kModels = R"(
mesh house xyz,tex1
part house_tile
quad -36 -36 36 36 0 uv 0 0 1 1
keys 0 1
morph position
frame -36 -36 0  36 -36 0  36 36 0  -36 36 0
frame -36 -36 0  36 -36 0  36 -30 0  -36 -30 0
clip demolish_process 0 1 0.5

mesh bar xyz,tex1
part house_tile
quad 0 0 40 4 0 uv 0 0 1 1
keys 0 1
morph position
frame 0 0 0  0 0 0  0 4 0  0 4 0
frame 0 0 0  40 0 0  40 4 0  0 4 0
clip build 0 1 1
)";

// Stand takes one of these names as its kind. The hut needs no worker and no building time, while
// the shed leaves out the demolish and upgrade attributes.
const char* const kConfig = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" materials="4" worker="2" demolish_worker="1"
            building_time="2" demolish_time="1" upgrade_cost_0="1000"/>
  <building name="hut" size="1, 1" pad_type="land" materials="1" worker="0" building_time="0"
            upgrade_cost_0="100"/>
  <building name="shed" size="2, 1" pad_type="land" materials="1" worker="1" building_time="1"/>
</building_config>)";

const char* const kHotel = R"(<hotel_button_0>
  <geometry name="body" model="m.house"/>
  <object name="builds"/>
  <object name="parent"><object name="glow"/></object>
  <object name="workers"/>
  <object name="cost"/>
  <object name="income"/>
  <object name="pb"><object name="sfx"><object name="income"><object name="money"/></object></object></object>
</hotel_button_0>)";

// Each handler passes its own name and the building's handle, in the order Report reads them.
const char* const kScript = R"(
function OnBuild(h) report("OnBuild", h) end
function OnBuildComplete(h) report("OnBuildComplete", h) end
function OnSellComplete(h) report("OnSellComplete", h) end
function OnDemolishComplete(h) report("OnDemolishComplete", h) end
)";

} // namespace

// A member of the base LevelFixture, so fixtures derived from it share this definition. A failed
// ASSERT leaves only this function, with the later files unwritten.
void LevelFixture::WriteContent() {
    test::MakeDirs(m_dir / "data/models");
    test::MakeDirs(m_dir / "data/textures");
    test::WriteFile(m_dir / "data/textures/house_tile.png", texfix::WritePng(texfix::MakeSolid(4, 4, kHouseColour)));
    gscenefix::cGSceneBuilder builder;
    std::string error;
    ASSERT_TRUE(gscenefix::BuildFromText(kModels, builder, &error)) << error;
    // The scenes refer to m.house and m.bar, the file's base name and then the mesh, so renaming
    // this file breaks both.
    ASSERT_TRUE(builder.WriteFile(m_dir / "data/models/m.gscene", &error)) << error;
    WriteFile("data/building_config.xml", kConfig);
    WriteFile("data/hotel_button_0.rscene", kHotel);
    WriteFile("data/car_work.rscene", R"(<car_work><object name="body"/></car_work>)");
    for (const char* bar : {"building_bars", "sell_bars", "demolishing_bars"})
        WriteFile(std::string("data/") + bar + ".rscene",
                  std::string("<") + bar + R"(><geometry name="fill" model="m.bar"/></)" + bar + ">");
    WriteFile("data/awards_balance.xml",
              R"(<awards_balance><award type="hotel_button" name="20hut" count="1"/></awards_balance>)");
    WriteFile("data/stub.lua", kScript);
    // Scripts are a resource type once the server exists, before the folder is read.
    cScriptServer::Instance();
}

void ProcessFixture::SetUp() {
    LevelFixture::SetUp();
    // A fatal failure in the base SetUp returns only from there, so it has to be checked before
    // the level is used.
    if (HasFatalFailure())
        return;
    cScriptServer::Instance()->RegisterFunction("report", MakeDelegate(this, &ProcessFixture::Report));
    ASSERT_NE(level->GetScriptInterface(), nullptr);
    cGameObject* camera = level->GetParent();

    field = new cGameGeometry("field", level);
    field->Properties().SetByName("width", std::to_string(kColumns));
    field->Properties().SetByName("height", std::to_string(kRows));
    field->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(kColumns * kCell, kRows * kCell, 0)));
    manager->GetRoot()->UpdateHierarchy(true, true);
    grid = std::make_unique<cMapGrid>();
    grid->Init(field, level, nullptr);
    // Column 0 gets no road piece, being the work cell handed to the walker ground below. The
    // indices run from 2 * 12 + 1 = 25 to 32.
    for (int column = 1; column <= kRoadEnd; ++column)
        grid->PlaceRoad(Index(column, kRoadRow));
    cWalkerGround::Install(level, grid.get(), {CellRect{0, kRoadRow, 1, kRoadRow + 1}});

    display = new cGameObject("display", camera);
    // Pool() and Car() dereference this pool, so they work only from here until TearDown.
    side.hud.MakePool(display);
    side.profile.m_workers = 2;
    side.profile.m_materials = 10;
    side.hud.SetWorkers(2, 0);
}

void ProcessFixture::TearDown() {
    // A case that changed the cars' speed and stopped half-way leaves none behind.
    cWorkerCar::SetDefaultSpeed(cWalker::kDefaultSpeed);
    side.hud.pool.reset();
    // The ground was given a bare pointer to the grid, so it goes before the grid is freed, and
    // while the level still exists.
    cWalkerGround::Remove(level);
    grid.reset();
    LevelFixture::TearDown();
}

cBuilding* ProcessFixture::Stand(const std::string& kind, int column, int row) {
    cBuilding* b = cBuildingManager::Instance()->CreateBuilding(kind, level);
    // The right and bottom edges are exclusive: a 2 x 2 building at (3, 0) gets {3, 0, 5, 2} and
    // marks cells 3, 4, 15 and 16. Keep it inside the grid, since Index checks nothing: (12, 0)
    // would give 12, the first cell of row 1.
    const CellRect rect{column, row, column + b->GetCellsWide(), row + b->GetCellsHigh()};
    b->SetFootprint(rect);
    for (int y = rect.y0; y < rect.y1; ++y)
        for (int x = rect.x0; x < rect.x1; ++x)
            grid->EditCell(Index(x, y))->state = kCellBuilding;
    // Takes the midpoint between the first and last cells, because the house mesh is drawn around
    // its origin.
    const cVector3 a = grid->CellToWorld(rect.x0, rect.y0), c = grid->CellToWorld(rect.x1 - 1, rect.y1 - 1);
    b->GetTransform().SetWorldMatrix(MatrixTranslation((a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f, -10.0f));
    manager->Update(0.0f);
    return b;
}

void ProcessFixture::Report(cScriptArgs* args) {
    std::string event;
    int handle = 0;
    args->GetString(1, event);
    args->GetInt(2, handle);
    // State and ownership are read as the event fires, so later changes don't alter the entry. A
    // handle that no longer finds a building gives, for example, "OnSellComplete gone".
    const auto* b = dynamic_cast<cBuilding*>(ObjectHandles::Find(handle));
    reports.push_back(b ? event + " " + std::to_string(b->GetState()) + (b->IsOwned() ? " owned" : " not owned")
                        : event + " gone");
}
