// Map objects and the building base on a level stub: footprints, the
// progress bar's clock, hover glow, selection and the building page, the
// sale offer; and the faults of models without geometry and of objects
// made before any grid.
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/scene/ObjectHandles.h"
#include "framework/dialogs/MessageBox.h"
#include "tests/game/level/LevelFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// Cells of 40: "house" fills 2 x 2 of them from its origin; "wide" is 2.5
// cells wide around its origin; "bar" fills with the clip "build".
const char* const kModels = R"(
mesh house xyz,tex1
part house_tile
quad 4 4 76 76 0 uv 0 0 1 1

mesh glow xyz,tex1
part glow_tile
quad -4 -4 84 84 1 uv 0 0 1 1

mesh wide xyz,tex1
part house_tile
quad -50 0 50 30 0 uv 0 0 1 1

mesh sign xyz,tex1
part house_tile
quad 0 0 12 16 0 uv 0 0 1 1

mesh bar xyz,tex1
part house_tile
quad 0 0 40 4 0 uv 0 0 1 1
keys 0 1
morph position
frame 0 0 0  0 0 0  0 4 0  0 4 0
frame 0 0 0  40 0 0  40 4 0  0 4 0
clip build 0 1 1
)";

const char* const kConfig = R"(<building_config>
  <building name="hotel_button_0" size="2, 2" pad_type="land" materials="7" upgrade_cost_0="1500"/>
  <building name="tall" size="2, 3" pad_type="land"/>
</building_config>)";

const char* const kHotel = R"(<hotel_button_0>
  <geometry name="body" model="m.house"/>
  <geometry name="parent">
    <geometry name="glow" model="m.glow"/>
    <object name="sales"><button name="buy" model="m.sign" local="1 0 0 0 1 0 0 0 1 60 4 -5"/></object>
  </geometry>
  <object name="light"/>
  <object name="cost"/>
  <object name="not_owned"/>
  <object name="income"/>
  <object name="pb" local="1 0 0 0 1 0 0 0 1 10 60 0"/>
</hotel_button_0>)";

} // namespace

void LevelFixture::WriteContent() {
    test::MakeDirs(m_dir / "data/models");
    test::MakeDirs(m_dir / "data/textures");
    test::WriteFile(m_dir / "data/textures/house_tile.png", texfix::WritePng(texfix::MakeSolid(4, 4, kHouseColour)));
    test::WriteFile(m_dir / "data/textures/glow_tile.png", texfix::WritePng(texfix::MakeSolid(4, 4, kGlowColour)));
    gscenefix::cGSceneBuilder builder;
    std::string error;
    ASSERT_TRUE(gscenefix::BuildFromText(kModels, builder, &error)) << error;
    ASSERT_TRUE(builder.WriteFile(m_dir / "data/models/m.gscene", &error)) << error;
    WriteFile("data/building_config.xml", kConfig);
    WriteFile("data/hotel_button_0.rscene", kHotel);
    WriteFile("data/tall.rscene", R"(<tall><geometry name="body" model="m.wide"/></tall>)");
    WriteFile("data/wide.rscene", R"(<wide><geometry name="body" model="m.wide"/></wide>)");
    WriteFile("data/flat.rscene", R"(<flat><object name="nothing"/></flat>)");
    // One cell wide (0..40), its bar's place starting left of it.
    WriteFile("data/post.rscene", R"(<post><geometry name="body" model="m.sign"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 -30 20 0"/></post>)");
    WriteFile("data/building_bars.rscene", R"(<building_bars><geometry name="fill" model="m.bar"/></building_bars>)");
}

namespace {

using MapObjects = LevelFixture;
using Buildings = LevelFixture;

// A map object built from a scene of the folder under the level.
cMapObject* BuildMapObject(const std::string& scene, cGameObject* level) {
    auto* object = new cMapObject(scene, level);
    cResourcePtr<cSceneResource> model(scene);
    object->BuildFromNode(model->GetRoot());
    return object;
}

TEST_F(MapObjects, FootprintComesFromTheKindElseFromTheModelInWholeCells) {
    struct sCase {
        const char* scene;
        int wide, high;
        float minX, maxX, minY, maxY; // the stretched local box
    };
    const sCase cases[] = {
        // The kind's 2 x 2 over a 72-unit model: stretched to 80 around the origin's share.
        {"hotel_button_0", 2, 2, 0.0f - 80.0f * (-4.0f / 72.0f), 80.0f * (1.0f + 4.0f / 72.0f) - 0.0f, 4.0f * 80 / 72, 80.0f + 4.0f * 80 / 72},
        // No kind: 2.5 cells wide around a centred origin gives 3 cells, -60..60.
        {"wide", 3, 1, -60.0f, 60.0f, 0.0f, 40.0f},
        // A kind of 2 x 3 whatever the model's bounds.
        {"tall", 2, 3, -40.0f, 40.0f, 0.0f, 120.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.scene);
        cMapObject* object = BuildMapObject(c.scene, level);
        EXPECT_EQ(object->GetFootprint(), (CellRect{0, 0, c.wide, c.high}));
        const cBoundBox& box = object->GetTransform().GetLocalBox();
        EXPECT_NEAR(box.max.x - box.min.x, c.wide * kCell, 1e-3);
        EXPECT_NEAR(box.max.y - box.min.y, c.high * kCell, 1e-3);
        if (std::string(c.scene) != "hotel_button_0") {
            EXPECT_NEAR(box.min.x, c.minX, 1e-3);
            EXPECT_NEAR(box.max.x, c.maxX, 1e-3);
            EXPECT_NEAR(box.min.y, c.minY, 1e-3);
            EXPECT_NEAR(box.max.y, c.maxY, 1e-3);
        }
    }
}

TEST_F(MapObjects, NoGeometryOrNoGridGivesZeroCellsAndNoNaN) {
    // A model of no extent divided by its width; a grid that does not exist
    // yet divided by its cell size.
    struct sCase {
        const char* scene;
        float cell;
        int wide;
    };
    const sCase cases[] = {{"flat", kCell, 0}, {"wide", 0.0f, 0}, {"hotel_button_0", 0.0f, 2}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " cell " + std::to_string(c.cell));
        cMapObject::SetCellSize(c.cell, c.cell);
        cMapObject* object = BuildMapObject(c.scene, level);
        EXPECT_EQ(object->GetCellsWide(), c.wide);
        const cBoundBox& box = object->GetTransform().GetLocalBox();
        for (float v : {box.min.x, box.min.y, box.max.x, box.max.y})
            EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

TEST_F(MapObjects, TouchingAfterShrinkingOverlaps) {
    cMapObject* a = BuildMapObject("tall", level); // x -40..40
    auto* others = new cGameObject("others", level);
    struct sCase {
        float x;
        bool overlaps;
    };
    // The other's box is 80 wide from its origin; both shrink by 2 a side.
    for (const sCase& c : {sCase{36.0f, true}, sCase{36.01f, false}, sCase{-116.0f, true}}) {
        SCOPED_TRACE(c.x);
        auto* other = new cGameObject("other", others);
        other->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(80, 40, 0)));
        other->GetTransform().SetLocalMatrix(MatrixTranslation(c.x, 0, 0));
        level->UpdateHierarchy(true, false);
        EXPECT_EQ(a->OverlapsChildren(others), c.overlaps);
        delete other;
    }
}

// Completion counts of the map object's process.
class cCountingObject : public cMapObject {
public:
    using cMapObject::cMapObject;
    void OnProcessComplete() override { ++completions; }
    int completions = 0;
};

TEST_F(MapObjects, TheBarCompletesByItsClipTimeAndWaitsWhileThePanelIsBusy) {
    auto* object = new cCountingObject("wide", level);
    cResourcePtr<cSceneResource> model("wide");
    object->BuildFromNode(model->GetRoot());
    cSceneResource* bars = cBuildingManager::Instance()->GetBar(cBuildingManager::kBuildingBar);
    ASSERT_NE(bars, nullptr);

    // A second bar replaces the first, which never completes.
    object->StartProgressBar(bars, 10.0f);
    object->RestartProgressBar();
    object->StartProgressBar(bars, 1.0f);
    Steps(30);
    EXPECT_EQ(object->completions, 0) << "a bar not restarted is not watched";
    object->RestartProgressBar();
    Steps(30);
    side.panel.busy = true; // a page window opens for half a second
    Steps(30);
    EXPECT_TRUE(object->IsBarPaused());
    side.panel.busy = false;
    Steps(28);
    EXPECT_EQ(object->completions, 0);
    Steps(4);
    EXPECT_EQ(object->completions, 1);
    EXPECT_EQ(object->GetProgressBar(), nullptr);
    Steps(60);
    EXPECT_EQ(object->completions, 1);

    // A released bar goes and its process does not complete.
    object->StartProgressBar(bars, 0.1f);
    object->RestartProgressBar();
    object->ReleaseProgressBar();
    Steps(20);
    EXPECT_EQ(object->completions, 1);
    EXPECT_EQ(object->FindChild("progress"), nullptr);
}

// The 40-unit bar fits in its object's footprint, 4 units in from each
// side, so the bars of neighbours never meet: narrowed over a single cell,
// moved in when it starts outside, left alone where it fits.
TEST_F(MapObjects, TheBarStaysInsideItsFootprint) {
    struct sCase {
        const char* scene;
        float left, right; // the bar's ends in the object's space
    };
    const sCase cases[] = {
        {"post", 4.0f, 36.0f},
        {"wide", 0.0f, 40.0f},
        {"hotel_button_0", 10.0f, 50.0f},
    };
    cSceneResource* bars = cBuildingManager::Instance()->GetBar(cBuildingManager::kBuildingBar);
    ASSERT_NE(bars, nullptr);
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.scene);
        cMapObject* object = BuildMapObject(c.scene, level);
        object->StartProgressBar(bars, 5.0f);
        cGameObject* bar = object->GetProgressBar();
        ASSERT_NE(bar, nullptr);
        const cMatrix& place = bar->GetTransform().GetLocalMatrix();
        EXPECT_NEAR(place.m41, c.left, 1e-3);
        EXPECT_NEAR(place.m41 + 40.0f * place.m11, c.right, 1e-3);
        EXPECT_FLOAT_EQ(place.m22, 1.0f) << "only its length changes";
        const cBoundBox& footprint = object->GetFootprintBox();
        EXPECT_GE(place.m41, footprint.min.x + 4.0f - 1e-3f);
        EXPECT_LE(place.m41 + 40.0f * place.m11, footprint.max.x - 4.0f + 1e-3f);
    }
}

// Buildings.

TEST_F(Buildings, AKindWithoutAModelUpdatesWithEveryChildMissing) {
    cBuilding* b = cBuildingManager::Instance()->CreateBuilding("hq_without_model", level);
    EXPECT_EQ(b->GetGlow(), nullptr);
    b->OnForSale(20.0f);
    side.panel.page.building = b;
    b->Select();
    Steps(3);
    EXPECT_EQ(cBuilding::GetSelected(), b);
}

TEST_F(Buildings, TheHoveredBuildingGlowsAndAPressSelectsIt) {
    cBuilding* a = Create("hotel_button_0", 0, 0);
    cBuilding* b = Create("hotel_button_0", 80, 0);
    // Made by the catalogue: the kind's 2 x 2 over a 72-unit model, stretched to whole cells.
    EXPECT_EQ(b->GetFootprint(), (CellRect{0, 0, 2, 2}));
    EXPECT_NEAR(b->GetTransform().GetLocalBox().Size().x, 2 * kCell, 1e-3);
    PointAt(120, 40);
    Step();
    EXPECT_FALSE(a->IsHovered());
    EXPECT_TRUE(b->IsHovered());
    EXPECT_TRUE(b->GetGlow()->IsVisible());
    EXPECT_FALSE(a->GetGlow()->IsVisible());
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);

    Step(true);
    EXPECT_EQ(cBuilding::GetSelected(), b);
    EXPECT_TRUE(b->GetLight()->IsVisible());
    EXPECT_EQ(side.panel.page.building, b);
    EXPECT_TRUE(side.panel.page.buttons["sell"].handler);
    EXPECT_TRUE(side.panel.page.buttons["remove"].handler);
    // trunc(0.8 x 7) materials back from a demolition; the value a sale pays.
    EXPECT_EQ(dynamic_cast<test::FakeActionPopup*>(side.panel.page.GetPopup(eInfoPopup::kDemolish))->value, 5);
    EXPECT_EQ(dynamic_cast<test::FakeActionPopup*>(side.panel.page.GetPopup(eInfoPopup::kSell))->value, 1500);

    // Held down, then pressed on the other: the selection moves.
    Step(true);
    PointAt(40, 40);
    Step(false);
    Step(true);
    EXPECT_EQ(cBuilding::GetSelected(), a);
    EXPECT_FALSE(b->GetLight()->IsVisible());
}

TEST_F(Buildings, NothingHappensWithAMessageBoxVisible) {
    cBuilding* b = Create("hotel_button_0", 0, 0);
    CreateMessageBoxes();
    manager->Update(0.0f);
    ASSERT_TRUE(AreMessageBoxesReady());
    ASSERT_TRUE(ShowOkBox(u"title", u"text"));
    PointAt(40, 40);
    Step();
    Step(true);
    EXPECT_FALSE(b->IsHovered());
    EXPECT_FALSE(b->GetGlow()->IsVisible());
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    EXPECT_EQ(side.panel.page.building, nullptr);
}

TEST_F(Buildings, ClicksAreRefusedWhileAProcessRunsOrInDemolishMode) {
    struct sCase {
        const char* what;
        bool bar, demolishTool, offerClosed;
    };
    const sCase cases[] = {
        {"progress bar", true, false, false},
        {"demolish tool", false, true, false},
        {"owned with its offer closed", false, false, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cBuilding* b = Create("hotel_button_0", 0, 0);
        if (c.bar)
            b->StartProgressBar(cBuildingManager::Instance()->GetBar(cBuildingManager::kBuildingBar), 5.0f);
        side.panel.buildTool = c.demolishTool ? eBuildTool::kDemolish : eBuildTool::kNone;
        if (c.offerClosed) {
            b->OnForSale(0.01f);
            Steps(2);
            ASSERT_TRUE(b->IsOfferClosed());
        }
        PointAt(40, 40);
        Step();
        Step(true);
        EXPECT_EQ(cBuilding::GetSelected(), nullptr);
        Step();
        level->RemoveBuilding(b);
        Step();
    }
}

TEST_F(Buildings, ANotOwnedBuildingShowsItsSignAndItsOfferRunsOutOnlyWithoutThePointerHint) {
    cBuilding* b = Create("hotel_button_0", 0, 0);
    b->Properties().SetByName("player_own", "false");
    EXPECT_TRUE(b->FindChild("not_owned")->IsVisible());
    EXPECT_FALSE(b->FindChild("income")->IsVisible());
    ASSERT_TRUE(b->CanOfferForSale());

    b->OnForSale(20.0f);
    EXPECT_TRUE(b->GetSaleSign()->IsVisible());
    EXPECT_FALSE(b->CanOfferForSale());
    EXPECT_EQ(b->GetCostDisplay()->Properties().GetString("text"), std::to_string(b->GetSalePrice()));
    side.panel.pointerHint = true;
    Steps(600);
    EXPECT_FLOAT_EQ(b->GetSaleTimeLeft(), 20.0f);
    side.panel.pointerHint = false;
    Steps(1199);
    EXPECT_TRUE(b->GetSaleSign()->IsVisible());
    EXPECT_EQ(side.popups.lastSellHint->moneyCost, b->GetSalePrice());
    Steps(3);
    EXPECT_FALSE(b->GetSaleSign()->IsVisible());
    EXPECT_FALSE(b->GetCostDisplay()->IsVisible());
    EXPECT_TRUE(b->IsOfferClosed());
}

TEST_F(Buildings, SalePricesAreWholeHundredsUnlessFixed) {
    cBuilding* b = Create("hotel_button_0", 0, 0);
    for (int i = 0; i < 200; ++i) {
        b->OnForSale(20.0f);
        const int price = b->GetSalePrice();
        ASSERT_GE(price, 1000);
        ASSERT_LE(price, 9900);
        ASSERT_EQ(price % 100, 0) << price;
    }
    struct sCase {
        int minCost, maxCost, price;
    };
    // A fixed price stays exact; a reversed range (as unsigned numbers) gives min_cost.
    for (const sCase& c : {sCase{2550, 2550, 2550}, sCase{5000, 3000, 5000}, sCase{50, 99, -1}}) {
        SCOPED_TRACE(std::to_string(c.minCost) + ".." + std::to_string(c.maxCost));
        b->SetCosts(c.minCost, c.maxCost);
        b->OnForSale(1.0f);
        if (c.price >= 0)
            EXPECT_EQ(b->GetSalePrice(), c.price);
        else
            EXPECT_TRUE(b->GetSalePrice() >= 50 && b->GetSalePrice() < 99) << "below 100 no cut";
    }
}

TEST_F(Buildings, ClickingANotOwnedBuildingOpensItsOfferOnThePage) {
    cBuilding* b = Create("hotel_button_0", 0, 0);
    b->SetOwned(false);
    b->OnForSale(20.0f);
    side.hud.money = b->GetSalePrice() - 1;
    PointAt(40, 40);
    Step();
    EXPECT_FALSE(b->GetSaleSign()->FindChild("buy")->IsEnabled()) << "money short of the price";
    Step(true);
    EXPECT_EQ(cBuilding::GetSelected(), b);
    EXPECT_TRUE(side.panel.page.open);
    EXPECT_TRUE(side.panel.page.buttons["buy"].handler);
    side.hud.money = b->GetSalePrice();
    Step();
    EXPECT_TRUE(b->GetSaleSign()->FindChild("buy")->IsEnabled());
}

// The sign of an offer is where a player buys: a click on it buys the
// building for its price, while money short of the price buys nothing.
TEST_F(Buildings, AClickOnTheSaleSignBuysTheOfferedBuilding) {
    cBuilding* b = Create("hotel_button_0", 0, 0);
    b->SetOwned(false);
    b->OnForSale(20.0f);
    const int price = b->GetSalePrice();
    PointAt(66, 12);
    for (const int money : {price - 1, price + 100}) {
        SCOPED_TRACE(money);
        side.hud.money = money;
        Step();
        Step(true);
        Step(false);
    }
    EXPECT_TRUE(b->IsOwned());
    EXPECT_EQ(side.hud.money, 100);
    EXPECT_FALSE(b->GetSaleSign()->IsVisible());
}

// Every kind of the sample game that can be offered carries its sign's
// "buy" as a button with a shape: an object without one takes no click,
// and the offer could never be taken.
TEST(SampleBuildings, ASaleSignTakesAClick) {
    int signs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() + "/data/level")) {
        const std::string text = test::ReadFile(entry.path().string());
        const size_t sales = text.find("name=\"sales\"");
        if (entry.path().extension() != ".rscene" || sales == std::string::npos)
            continue;
        ++signs;
        const size_t end = text.find("</object>", sales);
        const std::string sign = text.substr(sales, end - sales);
        EXPECT_NE(sign.find("<button name=\"buy\" model=\""), std::string::npos) << entry.path();
    }
    EXPECT_GT(signs, 0);
}

TEST_F(Buildings, RemovedOrDestroyedBuildingsLeaveNoSelectionOrBusyEntry) {
    cBuilding* a = Create("hotel_button_0", 0, 0);
    cBuilding* b = Create("hotel_button_0", 80, 0);
    level->AddBusyBuilding(a);
    b->StartProcess(nullptr, 1, 1.0f); // waits for a worker no car brings
    a->Select();
    level->RemoveBuilding(a);
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    Step();
    EXPECT_EQ(level->GetBusyBuildings(), (std::list<cBuilding*>{b}));
    b->Select();
    delete b;
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    EXPECT_EQ(side.panel.page.building, nullptr);
    EXPECT_TRUE(level->GetBusyBuildings().empty());
}

} // namespace
