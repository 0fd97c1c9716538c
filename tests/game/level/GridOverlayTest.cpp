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

const char* const kFieldModel = R"(
mesh field xyz,tex1
part atlas
quad 0 0 480 320 uv 0 0 1 1
)";

cImage Atlas() {
    cImage image = texfix::MakeSolid(8, 8, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            for (int i = 0; i < 4; ++i)
                image.Row(y)[x * 4 + i] = static_cast<uint8_t>(kTileColour[(y / 4) * 2 + x / 4] >> (8 * i));
    return image;
}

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
        test::WriteFile(dir / "data/textures/atlas.png", texfix::WritePng(Atlas()));
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(kFieldModel, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(dir / "data/models/m.gscene", &error)) << error;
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
        grid.reset();
        log.reset();
        SingletoneBase::DestroyAll();
        if (window)
            GfxDestroyWindow(window);
    }

    void Frame() {
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        manager->Update(0.0f);
        g->BeginFrame();
        manager->Render();
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, pixels));
        g->EndFrame();
    }
    // The pixel at the centre of a cell (row 0 at the top of the window).
    uint32_t AtCell(int column, int row) const {
        const int x = 20 * column + 10, yFromTop = 20 * row + 10;
        return pixels[static_cast<size_t>(yFromTop * kWidth + x)] | 0xFF000000u;
    }
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
                return false;
        return true;
    }

    test::TempDir dir;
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
    grid->CanPlace({0, 0, 2, 1}, kPadLand);
    Frame();
    struct Case {
        const char* name;
        int column, row;
        int tile;
    };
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
    EXPECT_GE(before, 24u * 16u * 4u);
    host.padType = kPadLand;
    grid->CanPlace({3, 3, 5, 4}, kPadLand); // two neighbouring cells
    EXPECT_EQ(overlay->GetUploadedVertices(), before) << "sent when drawn";
    Frame();
    EXPECT_EQ(overlay->GetUploadedVertices() - before, 8u);
    grid->RebuildOverlay();
    Frame();
    EXPECT_EQ(overlay->GetUploadedVertices() - before, 8u) << "nothing changed, nothing sent";
    EXPECT_TRUE(Near(AtCell(4, 3), kTileColour[2]));
    EXPECT_TRUE(Near(AtCell(5, 3), kTileColour[1]));
}

} // namespace
