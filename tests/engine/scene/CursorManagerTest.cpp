// The cursor manager over a scene drawn on a real device (llvmpipe through
// the offscreen SDL driver), with the pixels read back: the software cursor
// at the mouse, the window's pointer in the other modes, switching by name
// and through the settings, and the window going inactive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/application/Win32Application.h"
#include "engine/core/Config.h"
#include "engine/input/InputManager.h"
#include "engine/render/MeshAnimController.h"
#include "engine/scene/CursorManager.h"
#include "engine/scene/GameGeometry.h"
#include "platform/window/WindowCursor.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/scene/TimedController.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// Cursor models 4 x 4 hanging below their origin, and a background quad
// over the whole 64 x 48 design screen.
const char* const kModels = R"(
mesh arrow xyz,diffuse,tex1
part red
quad 0 -4 4 0 uv 0 0 1 1

mesh ring xyz,diffuse,tex1
part green
quad 0 -4 4 0 uv 0 0 1 1

# An animated cursor: one looping clip of two seconds.
mesh spin xyz,diffuse,tex1
part green
quad 0 -4 4 0 uv 0 0 1 1
keys 0 1 2
clip turn 0 2 2 loop

mesh screen xyz,diffuse,tex1
part blue
quad 0 0 64 48 uv 0 0 1 1
)";

const DrawFixture::Rgb kRed{255, 0, 0};
const DrawFixture::Rgb kGreen{0, 255, 0};
const DrawFixture::Rgb kBlue{0, 0, 255};

constexpr int kArrowPicture = 106;
constexpr int kRingPicture = 2;

class CursorManagerTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/textures");
        const std::pair<const char*, uint32_t> solids[] = {
            {"red", 0xFFFF0000}, {"green", 0xFF00FF00}, {"blue", 0xFF0000FF}, {"pointer", 0xFFFFFFFF}};
        for (const auto& [name, argb] : solids)
            test::WriteFile(m_dir / ("data/textures/" + std::string(name) + ".png"),
                            texfix::WritePng(texfix::MakeSolid(8, 8, argb)));
        test::WriteFile(m_dir / "data/textures/huge.png", texfix::WritePng(texfix::MakeSolid(300, 4, 0xFF000000)));
        test::WriteFile(m_dir / "data/textures/broken.png", "\x89PNG\r\n\x1a\n not really");
        Open(kModels);
        app = cWin32Application::Instance();
        cInputManager::Instance()->Init(false);

        // The scene in front of where the cursor lies in depth: only a
        // cursor drawn without the depth test shows over it.
        auto* back = static_cast<cGameGeometry*>(manager->CreateObject("geometry", "back", camera));
        back->SetModel("m.screen");
        back->GetTransform().SetLocalMatrix(MatrixTranslation(0, 0, -1500));
    }

    void TearDown() override {
        DrawFixture::TearDown();
        cMeshAnimController::SetFactory(nullptr);
    }

    // The manager with the red "arrow" and green "ring" cursors, both with
    // a window cursor, showing "arrow".
    cCursorManager* MakeCursors() {
        cCursorManager* c = cCursorManager::Instance();
        c->SetCursorResource(kArrowPicture, {"pointer", 0, 0});
        c->SetCursorResource(kRingPicture, {"pointer", 3, 3});
        c->AddCursor("arrow", "m.arrow");
        c->AddCursor("ring", "m.ring");
        c->AddResourceCursor("arrow", kArrowPicture);
        c->AddResourceCursor("ring", kRingPicture);
        c->SetCursorName("arrow");
        c->Apply(true);
        c->Update(0.0f);
        return c;
    }

    // The mouse at a client point (y down), as the window reports it.
    void MoveMouse(int x, int y) {
        sWindowMessage move;
        move.type = eWindowMessage::kMouseMove;
        move.x = x;
        move.y = y;
        app->HandleMessage(move);
        cInputManager::Instance()->Update(0.0f);
    }

    // One frame of the game: updates, the scene, then the cursor.
    void CursorFrame(cCursorManager* c) {
        manager->Update(0.0f);
        c->Update(0.0f);
        g->BeginFrame();
        manager->Render();
        c->DrawCursor();
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
        g->EndFrame();
    }

    // Pixels of the frame within a small tolerance of the colour.
    int CountOf(Rgb colour) const {
        int n = 0;
        for (uint32_t pixel : m_pixels) {
            const Rgb c = Channels(pixel);
            n += std::abs(c.r - colour.r) <= 3 && std::abs(c.g - colour.g) <= 3 && std::abs(c.b - colour.b) <= 3;
        }
        return n;
    }

    void SetModes(const char* hardware, const char* system) {
        cConfig::Instance()->SetString(cConfig::kHardwareCursor, hardware);
        cConfig::Instance()->SetString(cConfig::kSystemCursor, system);
    }

    cWin32Application* app = nullptr;
};

} // namespace

TEST_F(CursorManagerTest, SoftwareCursorIsDrawnAtTheMouseOverTheScene) {
    cCursorManager* c = MakeCursors();
    EXPECT_EQ(app->GetCursor(), nullptr);
    EXPECT_FALSE(IsWindowPointerShown());
    g->SetDepthTest(true);
    g->SetLighting(true);

    const struct {
        int x, y; // client pixels, y down
    } places[] = {{20, 10}, {40, 30}, {2, 44}, {0, 4}};
    for (const auto& p : places) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        MoveMouse(p.x, p.y);
        CursorFrame(c);
        // The quad's top-left corner is the mouse point: x .. x + 4 and,
        // in design coordinates, down from kHeight - y.
        const int top = kHeight - p.y;
        EXPECT_TRUE(Near(At(p.x + 2, top - 2), kRed));
        EXPECT_EQ(CountOf(kRed), 16);
        EXPECT_TRUE(Near(At(p.x + 6, top - 2), kBlue));
        if (top + 2 < kHeight) {
            EXPECT_TRUE(Near(At(p.x + 2, top + 2), kBlue));
        }
    }
    // What the cursor turned off for itself comes back.
    EXPECT_TRUE(g->GetDepthTest());
    EXPECT_TRUE(g->GetLighting());

    // A cursor's offset moves it from the mouse point when it is switched to.
    c->SetCursorOffset("ring", cVector3(8, -6, 0));
    c->SetCursorName("ring");
    MoveMouse(20, 10);
    CursorFrame(c);
    EXPECT_TRUE(Near(At(30, 30), kGreen));
    EXPECT_EQ(CountOf(kGreen), 16);
    EXPECT_EQ(CountOf(kRed), 0);
}

TEST_F(CursorManagerTest, ModesSwitchThroughTheSettingsWithOneCursorVisible) {
    cCursorManager* c = MakeCursors();
    MoveMouse(20, 10);
    const struct {
        const char* hardware;
        const char* system;
        WindowCursorHandle pointer; // null: the software cursor is drawn
    } modes[] = {
        {"false", "false", nullptr},
        {"true", "false", c->GetHandle("arrow")},
        {"false", "true", app->GetArrowCursor()},
        {"true", "true", c->GetHandle("arrow")},
        {"1", "0", c->GetHandle("arrow")},
        {"false", "false", nullptr},
    };
    ASSERT_NE(c->GetHandle("arrow"), nullptr);
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string(m.hardware) + " / " + m.system);
        SetModes(m.hardware, m.system);
        CursorFrame(c);
        EXPECT_EQ(app->GetCursor(), m.pointer);
        EXPECT_EQ(GetWindowCursor(), m.pointer);
        const bool drawn = CountOf(kRed) > 0;
        EXPECT_EQ(drawn, m.pointer == nullptr);
        EXPECT_NE(drawn, IsWindowPointerShown());
        EXPECT_EQ(c->IsSoftwareCursorVisible(), drawn);
        // The store reads the switches back from the manager.
        EXPECT_EQ(cConfig::Instance()->GetBool(cConfig::kHardwareCursor), c->GetHardwareCursor());
    }
}

TEST_F(CursorManagerTest, NamedCursorsSwitchAtTheNextUpdateAndUnknownNamesKeepTheCurrentOne) {
    cCursorManager* c = MakeCursors();
    MoveMouse(20, 10);
    c->SetCursorName("ring");
    g->BeginFrame();
    manager->Render();
    c->DrawCursor();
    ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
    g->EndFrame();
    EXPECT_EQ(CountOf(kRed), 16) << "drawn before the update that switches";
    EXPECT_EQ(c->GetCursorName(), "arrow");

    CursorFrame(c);
    EXPECT_EQ(CountOf(kGreen), 16);
    EXPECT_EQ(c->GetCursorName(), "ring");

    c->SetCursorName("nothing");
    CursorFrame(c);
    EXPECT_EQ(CountOf(kGreen), 16);
    EXPECT_EQ(c->GetCursorName(), "nothing");
    EXPECT_TRUE(m_log->Contains("Cursor nothing has no model; the previous one stays"));

    // In hardware mode a name without a window cursor shows the arrow.
    SetModes("true", "false");
    c->SetCursorName("ring");
    c->Update(0.0f);
    EXPECT_EQ(app->GetCursor(), c->GetHandle("ring"));
    c->SetCursorName("nothing");
    c->Update(0.0f);
    EXPECT_EQ(app->GetCursor(), app->GetArrowCursor());
}

TEST_F(CursorManagerTest, TheDrawnCursorPlaysItsClipButNotInHardwareMode) {
    cMeshAnimController::SetFactory(&cTimedController::Make);
    cCursorManager* c = MakeCursors();
    c->AddCursor("busy", "m.spin");
    c->SetCursorName("busy");
    c->Update(0.0f);
    ASSERT_NE(c->GetCurrentModel(), nullptr);
    cMeshAnimController* clip = c->GetCurrentModel()->GetController();
    ASSERT_NE(clip, nullptr);
    c->Update(0.5f);
    EXPECT_EQ(clip->GetTime(), 0.0f) << "no clip played yet";
    ASSERT_TRUE(clip->Play(0, {1.0f, "turn"}));

    const struct {
        const char* hardware;
        const char* system;
        float step;
        float time; // after the step
    } steps[] = {
        {"false", "false", 0.5f, 0.5f},
        {"true", "false", 0.5f, 0.5f},
        {"false", "true", 0.25f, 0.75f}, // drawn or not, it keeps time
        {"false", "false", 1.5f, 0.25f}, // looped
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.hardware) + " / " + s.system);
        SetModes(s.hardware, s.system);
        c->Update(s.step);
        EXPECT_FLOAT_EQ(clip->GetTime(), s.time);
    }
}

TEST_F(CursorManagerTest, ChangingTheHardwareSwitchDropsANameAskedForSinceTheLastUpdate) {
    cCursorManager* c = MakeCursors();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        c->SetCursorName("ring");
        c->SetHardwareCursor(on);
        EXPECT_EQ(c->GetRequestedName(), "arrow");
        c->Update(0.0f);
        EXPECT_EQ(c->GetCursorName(), "arrow");
        EXPECT_EQ(app->GetCursor(), on ? c->GetHandle("arrow") : nullptr);
    }
    // Setting it to what it is changes nothing, not even the asked-for name.
    c->SetCursorName("ring");
    c->SetHardwareCursor(false);
    EXPECT_EQ(c->GetRequestedName(), "ring");
}

TEST_F(CursorManagerTest, HiddenCursorsShowNoPointerUntilTheHardwareNameChanges) {
    cCursorManager* c = MakeCursors();
    MoveMouse(20, 10);
    c->Apply(false);
    CursorFrame(c);
    EXPECT_EQ(CountOf(kRed), 0);
    EXPECT_FALSE(IsWindowPointerShown());

    SetModes("true", "false");
    EXPECT_EQ(app->GetCursor(), nullptr);
    EXPECT_FALSE(IsWindowPointerShown());
    // A new name puts the hardware cursor up again.
    c->SetCursorName("ring");
    c->Update(0.0f);
    EXPECT_EQ(app->GetCursor(), c->GetHandle("ring"));
    EXPECT_TRUE(IsWindowPointerShown());
}

TEST_F(CursorManagerTest, AnInactiveWindowShowsTheArrowInPlaceOfTheDrawnCursor) {
    cCursorManager* c = MakeCursors();
    MoveMouse(20, 10);
    app->NotifyActive(false);
    CursorFrame(c);
    EXPECT_EQ(app->GetCursor(), app->GetArrowCursor());
    EXPECT_EQ(CountOf(kRed), 0);

    app->NotifyActive(true);
    CursorFrame(c);
    EXPECT_EQ(app->GetCursor(), nullptr);
    EXPECT_EQ(CountOf(kRed), 16);

    // The other modes keep their pointer whatever the window does.
    SetModes("true", "false");
    for (bool active : {false, true}) {
        app->NotifyActive(active);
        EXPECT_EQ(app->GetCursor(), c->GetHandle("arrow"));
    }
}

TEST_F(CursorManagerTest, SavedSwitchesApplyWhenTheManagerComes) {
    cConfig* config = cConfig::Instance();
    config->SetString(cConfig::kHardwareCursor, "true");
    config->SetString(cConfig::kSystemCursor, "1");
    cCursorManager* c = cCursorManager::Instance();
    EXPECT_TRUE(c->GetHardwareCursor());
    EXPECT_TRUE(c->GetSystemCursor());
    EXPECT_TRUE(config->IsSavedKey(cConfig::kHardwareCursor));
    EXPECT_TRUE(config->IsSavedKey(cConfig::kSystemCursor));
    EXPECT_EQ(config->GetString(cConfig::kSystemCursor), "true");
    // Not shown yet: no pointer until the game shows the cursor.
    EXPECT_EQ(app->GetCursor(), nullptr);
    c->Apply(true);
    EXPECT_EQ(app->GetCursor(), app->GetArrowCursor());
}

TEST_F(CursorManagerTest, WindowCursorsComeFromPicturesOfTheData) {
    cCursorManager* c = cCursorManager::Instance();
    c->SetCursorResource(1, {"pointer", 0, 0});
    c->SetCursorResource(3, {"missing", 0, 0});
    c->SetCursorResource(4, {"huge", 0, 0});
    c->SetCursorResource(5, {"broken", 0, 0});
    const struct {
        int id;
        const char* log; // null: the cursor is made
    } cases[] = {
        {1, nullptr},
        {2, "Cursor resource 2 not found"},
        {3, "Cursor image not found: missing"},
        {4, "a cursor is at most 256 pixels"},
        {5, "Cursor image broken is not a picture a cursor can show"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id);
        const std::string name = "c" + std::to_string(k.id);
        c->AddResourceCursor(name, k.id);
        EXPECT_EQ(c->GetHandle(name) != nullptr, k.log == nullptr);
        if (k.log) {
            EXPECT_TRUE(m_log->Contains(k.log));
        }
    }
    // A name that has its window cursor keeps it.
    WindowCursorHandle first = c->GetHandle("c1");
    c->SetCursorResource(6, {"pointer", 1, 1});
    c->AddResourceCursor("c1", 6);
    EXPECT_EQ(c->GetHandle("c1"), first);

    c->AddCursor("lost", "m.nowhere");
    EXPECT_TRUE(m_log->Contains("Cursor lost: model not found: m.nowhere"));
}
