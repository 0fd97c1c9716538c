#pragma once
// Model instances whose meshes carry each kind of animation, built from the
// gscene text form, on a device of a hidden window; the real controller
// factory is in place for each test and given back afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ModelInstance.h"
#include "engine/scene/MeshAnimControllers.h"
#include "tests/engine/mesh/RenderFixture.h"

class MeshAnimFixture : public RenderFixture {
protected:
    // Builds the text into "anim.gscene" and opens the data folder.
    void Open(const std::string& text) {
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(text, builder, &error)) << error;
        PutScene("anim", builder);
        OpenFolder();
    }
    void SetUp() override {
        RenderFixture::SetUp();
        cMeshAnimController::SetFactory(&CreateMeshAnimController);
    }
    void TearDown() override {
        cMeshAnimController::SetFactory(nullptr);
        RenderFixture::TearDown();
    }

    // The instance's own vertex positions after the controller wrote its pose.
    static std::vector<cVector3> Positions(cModelInstance& model) {
        if (model.GetController())
            model.GetController()->ApplyVertices(nullptr);
        std::vector<cVector3> out;
        const uint8_t* v = model.LockVertices(kLockReadOnly);
        if (!v)
            return out;
        const uint32_t stride = model.GetDrawVertexBuffer()->GetStride();
        for (uint32_t i = model.GetFirstVertex(); i < model.GetVertexEnd(); ++i) {
            cVector3 p;
            std::memcpy(&p, v + i * stride, sizeof(p));
            out.push_back(p);
        }
        model.UnlockVertices();
        return out;
    }

    static void ExpectNear(const std::vector<cVector3>& got, const std::vector<cVector3>& expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(got[i].z, expected[i].z, 1e-4f) << "vertex " << i;
        }
    }

    static cMeshAnimPlayParams Params(const std::string& clip, float fadeIn = 0.0f, float fadeOut = 0.0f,
                                      float weight = 1.0f) {
        cMeshAnimPlayParams p;
        p.clip = clip;
        p.fadeIn = fadeIn;
        p.fadeOut = fadeOut;
        p.weight = weight;
        return p;
    }
};
