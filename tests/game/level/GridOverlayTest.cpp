// The build-mode overlay drawn on a real device (offscreen, llvmpipe): a
// 24 x 16 grid of 20-pixel cells over a 480 x 320 window, read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/Matrix.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "game/level/GridOverlay.h"
#include "game/level/MapGrid.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/game/level/GridFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// The overlay atlas: 8 x 8 pixels, one colour per 4 x 4 tile.
constexpr uint32_t kTileColour[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// One unit is one pixel, with y upwards. Field, glass and ground cover the whole window; house is
// 20 x 20 around its origin, exactly one cell; window is a strip 40 high at the bottom, so it
// covers rows 14 and 15.
const char* const kFieldModel = R"(
mesh field xyz,tex1
part atlas
quad 0 0 480 320 uv 0 0 1 1

mesh glass xyz,tex1
part glass
quad 0 0 480 320 uv 0 0 1 1

mesh ground xyz,tex1
part stone
quad 0 0 480 320 uv 0 0 1 1

mesh house xyz,tex1
part roof
quad -10 -10 10 10 uv 0 0 1 1

mesh window xyz,tex1
part paper
quad 0 0 480 40 uv 0 0 1 1
)";

// A see-through atlas as the game's fields have: nothing, a faint light,
// half green, half red; and the solid colours of what lies under and over it.
constexpr uint32_t kGlassTile[4] = {0x00000000, 0x40FFFFFF, 0x8000FF00, 0x80FF0000};
constexpr uint32_t kStone = 0xFF808080, kRoof = 0xFF2040C0, kPaper = 0xFFF0F0F0;

cImage Atlas(const uint32_t (&tiles)[4]) {
    cImage image = texfix::MakeSolid(8, 8, 0);
    // Pixel (5, 2) lies in tile (2 / 4) * 2 + 5 / 4 = 1. The shift by 8 * i stores the lowest byte
    // first, so 0xFFFF0000 becomes 00 00 FF FF: blue, green, red, alpha.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            for (int i = 0; i < 4; ++i)
                image.Row(y)[x * 4 + i] = static_cast<uint8_t>(tiles[(y / 4) * 2 + x / 4] >> (8 * i));
    return image;
}

// Sets up a hidden window with a device, a camera that maps units to pixels, textures and models
// written to a temporary folder, and a grid on a field under the level. A test changes the grid,
// calls Frame to draw and read back the window, then looks at single cells with AtCell. The pixels
// are those of the last Frame, so a change shows after the next one.
class GridOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        log = std::make_unique<test::LogCapture>();
        window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        const GfxRect screen{0, 0, kWidth, kHeight};
        ASSERT_TRUE(test::CreateWindowedDevice(window, kWidth, kHeight, 1920, 1080, &screen));
        manager = cSceneManager::Instance();
        auto* camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, kWidth, kHeight, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
        camera->UpdateCameraMatrix();

        test::MakeDirs(dir / "data/models");
        test::MakeDirs(dir / "data/textures");
        test::WriteFile(dir / "data/textures/atlas.png", texfix::WritePng(Atlas(kTileColour)));
        test::WriteFile(dir / "data/textures/glass.png", texfix::WritePng(Atlas(kGlassTile)));
        for (const auto& [name, colour] : {std::pair{"stone", kStone}, {"roof", kRoof}, {"paper", kPaper}})
            test::WriteFile(dir / ("data/textures/" + std::string(name) + ".png"),
                            texfix::WritePng(texfix::MakeSolid(4, 4, colour)));
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(kFieldModel, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(dir / "data/models/m.gscene", &error)) << error;
        // The relative path works because cwd has made dir the current folder.
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));

        level = new cGameObject("level", camera);
        field = static_cast<cGameGeometry*>(manager->CreateObject("geometry", "field", level));
        field->SetModel("m.field");
        field->Properties().SetByName("width", "24");
        field->Properties().SetByName("height", "16");
        manager->GetRoot()->UpdateHierarchy(true, true);
        grid = std::make_unique<cMapGrid>();
        grid->Init(field, level, &host);
        ASSERT_NE(grid->GetOverlay(), nullptr);
    }
    void TearDown() override {
        // The grid goes first, while the field and level it was given still exist; the window goes
        // last, after the singletons that draw to it.
        grid.reset();
        log.reset();
        SingletoneBase::DestroyAll();
        // gtest runs TearDown even when an ASSERT ends SetUp early, so window can still be null.
        if (window)
            GfxDestroyWindow(window);
    }

    void Frame() {
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        manager->Update(0.0f);
        g->BeginFrame();
        manager->Render();
        // The pixels are read before EndFrame, while the frame just drawn is still the current
        // one.
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, pixels));
        g->EndFrame();
    }
    // The pixel at the centre of a cell (row 0 at the top of the window).
    uint32_t AtCell(int column, int row) const {
        // Column 1, row 0 gives x = 30 and y = 10, so index 10 * 480 + 30 = 4830. Alpha is forced
        // to full because just the colour is of interest.
        const int x = 20 * column + 10, yFromTop = 20 * row + 10;
        return pixels[static_cast<size_t>(yFromTop * kWidth + x)] | 0xFF000000u;
    }
    // Compares the three colour channels with a tolerance of 3 and leaves alpha out.
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
                return false;
        return true;
    }

    // A geometry of the model under the level with that sort key at (x, y, z).
    cGameObject* Add(const char* name, const char* model, int sort, float x = 0, float y = 0, float z = 0) {
        auto* object = static_cast<cGameGeometry*>(manager->CreateObject("geometry", name, level));
        object->SetModel(model);
        object->SetSortKey(sort);
        object->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, z));
        return object;
    }
    // Each channel of got is the blend of over at alpha a over under, give or take 4.
    static bool Blend(uint32_t got, uint32_t over, uint32_t under) {
        // The faint light 0x40FFFFFF over the stone's 0x80 has a = 64 / 255, about 0.25, so each
        // channel should come to 64 + 96 = 160.
        const float a = static_cast<float>(over >> 24) / 255.0f;
        for (int shift = 0; shift < 24; shift += 8) {
            const float o = static_cast<float>((over >> shift) & 0xFF), u = static_cast<float>((under >> shift) & 0xFF);
            if (std::abs(static_cast<float>((got >> shift) & 0xFF) - (o * a + u * (1.0f - a))) > 4.0f)
                return false;
        }
        return true;
    }

    test::TempDir dir;
    // Declared after dir because it needs its path. Members are destroyed in reverse, so the old
    // current folder is back before dir goes.
    test::ScopedCurrentDir cwd{dir.Path()};
    std::unique_ptr<test::LogCapture> log;
    void* window = nullptr;
    cSceneManager* manager = nullptr;
    cGameObject* level = nullptr;
    cGameGeometry* field = nullptr;
    gridtest::cFakeHost host;
    std::unique_ptr<cMapGrid> grid;
    std::vector<uint32_t> pixels;
};

TEST_F(GridOverlayTest, BuildModeShowsEachCellsTile) {
    grid->EditCell(0)->state = kCellFree;
    for (int32_t x = 0; x < 24; ++x)
        grid->EditCell(15 * 24 + x)->water = 1;
    grid->PlaceRoad(0);
    grid->PlaceRoad(5 * 24);
    host.padType = kPadLand;
    grid->SetBuildMode(true);
    // Called for its side effect: it marks the footprint's cells in the overlay. The right and
    // bottom edges are exclusive, so {0, 0, 2, 1} is cells 0 and 1 of the top row.
    grid->CanPlace({0, 0, 2, 1}, kPadLand);
    Frame();
    struct Case {
        const char* name;
        int column, row;
        int tile;
    };
    // The tiles read as 0 for not buildable, 1 for free, 2 for a footprint cell that fits and 3
    // for one that does not. The road shows 3 under the footprint and 0 elsewhere.
    const Case cases[] = {
        {"free", 10, 8, 1},
        {"free and fitting", 1, 0, 2},
        {"a road under the footprint", 0, 0, 3},
        {"a road elsewhere", 0, 5, 0},
        {"water while a land kind is placed", 5, 15, 0},
        {"the last cell", 23, 14, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->GetOverlayTile(c.row * 24 + c.column), c.tile);
        EXPECT_TRUE(Near(AtCell(c.column, c.row), kTileColour[c.tile])) << std::hex << AtCell(c.column, c.row);
    }

    grid->SetBuildMode(false);
    Frame();
    EXPECT_TRUE(Near(AtCell(10, 8), 0xFF000000)) << "outside build mode nothing is drawn";
}

TEST_F(GridOverlayTest, AChangeUploadsOnlyTheVerticesItTouched) {
    grid->SetBuildMode(true);
    Frame();
    cGridOverlay* overlay = grid->GetOverlay();
    const uint64_t before = overlay->GetUploadedVertices();
    // Four vertices for each of the 384 cells make 1536, the least that the first drawing has to
    // send.
    EXPECT_GE(before, 24u * 16u * 4u);
    host.padType = kPadLand;
    grid->CanPlace({3, 3, 5, 4}, kPadLand); // two neighbouring cells
    EXPECT_EQ(overlay->GetUploadedVertices(), before) << "sent when drawn";
    Frame();
    // Two cells changed tile, at four vertices each.
    EXPECT_EQ(overlay->GetUploadedVertices() - before, 8u);
    grid->RebuildOverlay();
    Frame();
    EXPECT_EQ(overlay->GetUploadedVertices() - before, 8u) << "nothing changed, nothing sent";
    EXPECT_TRUE(Near(AtCell(4, 3), kTileColour[2]));
    // Column 5 is the footprint's exclusive right edge, so it keeps the free tile.
    EXPECT_TRUE(Near(AtCell(5, 3), kTileColour[1]));
}

// The level as build mode shows it: the ground (sort -2) under the field's
// see-through tint (the field at sort -1), a house standing on a cell and a
// window along the bottom drawn over the tint, though the overlay's quads
// lie nearer the eye than both.
TEST_F(GridOverlayTest, TheTintLetsTheGroundThroughAndStaysUnderHousesAndWindows) {
    Add("ground", "m.ground", -2);
    cGameObject* glassField = Add("glass_field", "m.glass", -1);
    glassField->Properties().SetByName("width", "24");
    glassField->Properties().SetByName("height", "16");
    // x = 210 and y = 320 - 90 = 230 put the house on the centre of cell (10, 4); y is turned over
    // because rows count from the top.
    Add("house", "m.house", 0, 20 * 10 + 10, 320 - (20 * 4 + 10), -5);
    Add("window", "m.window", 31);
    manager->GetRoot()->UpdateHierarchy(true, true);
    // A second grid on the see-through field. The fixture's own grid stays out of build mode and
    // draws nothing here. Being local, this one is gone before TearDown destroys the scene.
    cMapGrid glass;
    glass.Init(glassField, level, &host);
    ASSERT_NE(glass.GetOverlay(), nullptr);
    EXPECT_EQ(glass.GetOverlay()->GetSortKey(), -1) << "drawn in the field's layer";
    // Makes the cell under the house refuse a footprint, so its tint is the red tile and would
    // show if it were drawn over the roof.
    glass.EditCell(4 * 24 + 10)->state = kCellBuilding;
    host.padType = kPadLand;
    glass.SetBuildMode(true);
    glass.CanPlace({2, 2, 4, 3}, kPadLand);
    glass.CanPlace({10, 4, 11, 5}, kPadLand);
    // Columns 22 to 24 are asked for and 24 does not exist, so the whole footprint is refused and
    // column 23 turns red. Marks from the earlier calls stay, as the case at (2, 2) shows.
    glass.CanPlace({22, 0, 25, 1}, kPadLand); // one column past the edge
    Frame();
    struct Case {
        const char* name;
        int column, row;
        uint32_t over, under;
    };
    // Roof and paper are opaque, so Blend has a = 1 and under drops out: those two cases pass just
    // when no tint lies on top.
    const Case cases[] = {
        {"free ground under a faint light", 6, 8, kGlassTile[1], kStone},
        {"where the footprint fits", 2, 2, kGlassTile[2], kStone},
        {"where it does not", 23, 0, kGlassTile[3], kStone},
        {"the house on a refused cell", 10, 4, kRoof, kRoof},
        {"the window over free cells", 6, 15, kPaper, kPaper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Blend(AtCell(c.column, c.row), c.over, c.under)) << std::hex << AtCell(c.column, c.row);
    }

    glass.SetBuildMode(false);
    Frame();
    EXPECT_TRUE(Near(AtCell(6, 8), kStone)) << "outside build mode the ground as it is";
}

} // namespace
