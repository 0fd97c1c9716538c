#pragma once
// Emitters from text descriptions, played under a camera that looks down
// the z axis (right x, up y), with the generator seeded; every singleton and
// the generator are back to their start after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/particles/Emitter.h"
#include "engine/particles/EmitterResource.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/GraphicsCamera.h"
#include "tools/emitter/EmitterText.h"

class EmitterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        SeedRand(2024);
        cDirectXGraphics::Instance()->SetCurrentCamera(&m_camera);
    }
    void TearDown() override {
        m_emitters.clear();
        m_data.clear();
        SingletoneBase::DestroyAll();
        SeedRand(1);
    }

    // Data read from the bytes the writer makes of the description, as a
    // file would be.
    const cEmitterData& Data(const std::string& text) {
        std::string bytes, error;
        EXPECT_TRUE(emitterfix::WriteFromText(text, bytes, &error)) << error;
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        m_data.push_back(std::make_unique<cEmitterData>());
        EXPECT_TRUE(m_data.back()->Read(stream, error)) << error;
        return *m_data.back();
    }
    cEmitter& Emitter(const std::string& text) {
        m_emitters.push_back(std::make_unique<cEmitter>(Data(text)));
        return *m_emitters.back();
    }
    static size_t Live(cEmitter& e) {
        size_t n = 0;
        for (size_t i = 0; i < e.GetLayerStateCount(); ++i)
            n += e.GetLayerState(i).m_particles.size();
        return n;
    }

    cGraphicsCamera m_camera;
    std::vector<std::unique_ptr<cEmitterData>> m_data;
    std::vector<std::unique_ptr<cEmitter>> m_emitters;
};
