#pragma once
// A scene on a hidden 64 x 48 window's device under the scene camera (the
// design screen is the window, y up), with a game folder of resources:
// the block-glyph font "fx" (tests/support/FontFixture.h), the mesh scene
// "m" given to Open and whatever the test wrote into data/ before. Every
// singleton is gone after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/MathTypes.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/SceneManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/FontFixture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"

class DrawFixture : public ::testing::Test {
public:
    struct Rgb {
        int r, g, b;
        bool operator==(const Rgb&) const = default;
    };

protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        m_window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        const GfxRect screen{0, 0, kWidth, kHeight};
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1920, 1080, &screen));
        g = cDirectXGraphics::Instance();
        manager = cSceneManager::Instance();
        camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, kWidth, kHeight, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
        camera->UpdateCameraMatrix();
    }
    void TearDown() override {
        m_log.reset();
        SingletoneBase::DestroyAll();
        if (m_window)
            GfxDestroyWindow(m_window);
    }

    // Writes the font fixture (with extra fonts) and the mesh scene "m",
    // then opens the folder.
    void Open(const std::string& models, const std::string& extraFonts = std::string()) {
        test::WriteFixtureFont(m_dir / "data", extraFonts);
        test::MakeDirs(m_dir / "data/models");
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(models, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(m_dir / "data/models/m.gscene", &error)) << error;
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    }

    // Updates with no time, draws a frame and reads it back.
    void Frame() {
        manager->Update(0.0f);
        g->BeginFrame();
        manager->Render();
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
        ASSERT_EQ(m_pixels.size(), size_t(kWidth * kHeight));
        g->EndFrame();
    }
    // The pixel at design coordinates (y grows upwards).
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>((kHeight - 1 - y) * kWidth + x)]; }

    static Rgb Channels(uint32_t argb) {
        return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>(argb & 0xFF)};
    }
    static ::testing::AssertionResult Near(uint32_t got, Rgb want, int tolerance = 3) {
        const Rgb c = Channels(got);
        if (std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
            std::abs(c.b - want.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << c.r << ", " << c.g << ", " << c.b << " want " << want.r
                                             << ", " << want.g << ", " << want.b;
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    void* m_window = nullptr;
    cDirectXGraphics* g = nullptr;
    cSceneManager* manager = nullptr;
    cGameCamera* camera = nullptr;
    std::vector<uint32_t> m_pixels;
};
