// Textured gscene quads drawn through model instances and read back from the
// back buffer (hidden window, offscreen driver).
#include <algorithm>
#include <cstring>

#include "tools/gscene/GSceneBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "tests/engine/mesh/RenderFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

using gscenefix::cGSceneBuilder;

// The channel distance of two 0xAARRGGBB colours, alpha left out.
int RgbDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) {
        const int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        d = std::max(d, x < 0 ? -x : x);
    }
    return d;
}

class ModelPixelTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // 2 x 2 texels: red, green on top; blue, white below.
        cImage checker = texfix::MakeSolid(2, 2, 0xFFFF0000u);
        const uint32_t others[3] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        for (uint32_t i = 1; i < 4; ++i)
            std::memcpy(checker.Row(i / 2) + 4 * (i % 2), &others[i - 1], 4);
        ASSERT_EQ(checker.ArgbAt(1, 0), 0xFF00FF00u);
        Put("checker.png", texfix::WritePng(checker));
        Put("half.png", texfix::WritePng(texfix::MakeSolid(2, 2, 0x80FFFFFFu)));
        // Unit quads; the world matrix places them.
        cGSceneBuilder b;
        for (const char* texture : {"checker", "half", "absent"}) {
            b.BeginMesh(texture);
            b.BeginPart({texture});
            b.AddQuad(0, 0, 1, 1);
        }
        PutScene("pix", b);
        OpenFolder();

        g->BeginFrame();
        // Pixels with y up: x 0..64 and y 0..48 fill the window.
        test::UsePixelSpace(kWidth, kHeight);
        // The quad covers x 16..48 and y 8..40, so window rows 8..40 from the top.
        cMatrix world;
        world.m11 = 32.0f;
        world.m22 = 32.0f;
        world.m41 = 16.0f;
        world.m42 = 8.0f;
        g->SetWorldMatrix(world);
    }

    // The colour at a window pixel (row 0 at the top).
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int row) { return pixels[row * kWidth + x]; }

    void ExpectQuad(const std::vector<uint32_t>& pixels, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                    uint32_t bottomRight) {
        // Inside each quarter, away from the edges; outside the quad the clear colour.
        const struct {
            int x, row;
            uint32_t expected;
        } probes[] = {
            {20, 12, topLeft},  {28, 20, topLeft},     {36, 12, topRight}, {44, 20, topRight},
            {20, 28, bottomLeft}, {28, 36, bottomLeft}, {36, 28, bottomRight}, {44, 36, bottomRight},
            {4, 24, 0xFF000000u}, {60, 24, 0xFF000000u}, {32, 2, 0xFF000000u}, {32, 45, 0xFF000000u},
        };
        for (const auto& p : probes)
            EXPECT_LE(RgbDistance(At(pixels, p.x, p.row), p.expected), 2)
                << std::hex << "pixel (" << std::dec << p.x << ", " << p.row << ") is 0x" << std::hex
                << At(pixels, p.x, p.row) << ", expected 0x" << p.expected;
    }
};

TEST_F(ModelPixelTest, TexturedQuadIsModulatedByTheTextureFactor) {
    cModelInstance model;
    model.SetModel("pix.checker", true);
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    model.Draw(color);
    // Each texel times (1, 0.5, 0.25): red, green at half, blue at a quarter, white at all three.
    ExpectQuad(ReadBack(), 0xFFFF0000u, 0xFF008000u, 0xFF000040u, 0xFFFF8040u);
}

TEST_F(ModelPixelTest, OpaqueFlagIgnoresTexelAlphaAtFullFactorAlpha) {
    cModelInstance model;
    model.SetModel("pix.half", true);
    cMaterial& material = *model.GetParts()[0].GetMaterial();
    const float solid[4] = {1, 1, 1, 1};
    const float almost[4] = {1, 1, 1, 0.99f};
    struct Case {
        uint32_t flags;
        const float* color;
        uint32_t expected; // over the black clear colour
    } cases[] = {
        {0, solid, 0xFF808080u},                         // texel alpha 0x80 blends
        {cMaterial::kOpaqueWhenSolid, solid, 0xFFFFFFFFu}, // drawn without blending
        {cMaterial::kOpaqueWhenSolid, almost, 0xFF7F7F7Fu}, // 0.99 x 0x80 / 255 blends again
    };
    for (const Case& c : cases) {
        g->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        material.SetFlags(c.flags);
        model.Draw(c.color);
        const uint32_t e = c.expected;
        ExpectQuad(ReadBack(), e, e, e, e);
    }
}

TEST_F(ModelPixelTest, MissingTextureDrawsPlainFactorColourNotThePreviousTexture) {
    cModelInstance checker;
    checker.SetModel("pix.checker", true);
    cModelInstance absent;
    absent.SetModel("pix.absent", true);
    EXPECT_EQ(m_log.Count("texture missing: absent"), 1);
    const float white[4] = {1, 1, 1, 1};
    const float tint[4] = {0.5f, 1.0f, 0.5f, 1.0f};
    checker.Draw(white);
    absent.Draw(tint);
    ExpectQuad(ReadBack(), 0xFF80FF80u, 0xFF80FF80u, 0xFF80FF80u, 0xFF80FF80u);
}

} // namespace
