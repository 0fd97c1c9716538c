#pragma once
// A graphics object with a device on a hidden 64 x 48 window, the texture
// and gscene types registered, and a game folder of resources; every
// singleton is gone after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "tools/gscene/GSceneBuilder.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "engine/render/ResourceTexture.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log.Clear();
        m_log.Listen();
        m_window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1024, 768));
        g = cDirectXGraphics::Instance();
        RegisterTextureResourceTypes();
    }

    void TearDown() override {
        SingletoneBase::DestroyAll();
        if (m_window)
            GfxDestroyWindow(m_window);
    }

    void Put(const std::string& name, const std::string& bytes) {
        test::MakeDirs(m_dir / "data");
        test::WriteFile(m_dir / ("data/" + name), bytes);
    }
    void PutScene(const std::string& name, const gscenefix::cGSceneBuilder& builder) {
        std::string error;
        const std::string bytes = builder.BuildBytes(&error);
        ASSERT_FALSE(bytes.empty()) << error;
        Put(name + ".gscene", bytes);
    }
    // Opens the game's "data" folder: every file in it becomes a registered resource.
    void OpenFolder() { ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data")); }

    std::vector<uint32_t> ReadBack() {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, pixels));
        return pixels;
    }

    cDirectXGraphics* g = nullptr;
    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    void* m_window = nullptr;
    test::LogCapture m_log;
};
