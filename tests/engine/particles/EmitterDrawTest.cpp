// Emitter effects in a scene on a real device (llvmpipe through the
// offscreen SDL driver): "emitter" objects load their files from the game
// folder, answer clip requests for their clip name, and draw their layers
// in order, in the owner's colour, textured, and in parts past what 16-bit
// indices address.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/EmitterVisual.h"
#include "engine/particles/ParticleControllerRegistry.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/emitter/EmitterText.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// An object that plays the emitter its "emitter" property names.
class cEffectObject : public cGameObject {
public:
    cEffectObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
        SetVisual(&m_visual);
        Properties().BindFunctionProperty(
            "emitter", [this](const std::string& v) { m_visual.SetEmitterName(v); },
            [this](std::string& out) { out = m_visual.GetEmitterName(); });
    }
    ~cEffectObject() override { SetVisual(nullptr); }
    cEmitterVisual& GetEmitterVisual() { return m_visual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) { return new cEffectObject(name, parent); }

private:
    cEmitterVisual m_visual;
};

// A red square of 16 at the object, and a blue one of 8 eight to the right
// in the layer above; one particle each, living long.
const char kSquares[] =
    "clip dot\n"
    "layer\n"
    "emitter emit_rate event 0.01 1 10 0\n"
    "emitter life curve 0 100\n"
    "emitter size curve 0 16\n"
    "particle color particle_curve 0 1 0 0 1\n"
    "layer\n"
    "emitter emit_rate event 0.01 1 10 0\n"
    "emitter life curve 0 100\n"
    "emitter size curve 0 8\n"
    "emitter offset_x curve 0 8\n"
    "particle color particle_curve 0 0 0 1 1\n";

const char kTextured[] =
    "texture green\n"
    "clip tex\n"
    "layer\n"
    "emitter emit_rate event 0.01 1 10 0\n"
    "emitter life curve 0 100\n"
    "emitter size curve 0 12\n";

// 20,000 particles at once, of no size; the test gives one of the last a quad.
const char kCrowd[] =
    "clip crowd\n"
    "layer\n"
    "emitter emit_rate event 0.01 20000 10 0\n"
    "emitter life curve 0 100\n"
    "emitter size curve 0 0\n";

class EmitterDrawTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        RegisterEmitterResource();
        RegisterObjectType("test_effect", &cEffectObject::Create);
        test::MakeDirs(m_dir / "data/effects");
        const std::pair<const char*, const char*> files[] = {
            {"squares", kSquares}, {"textured", kTextured}, {"crowd", kCrowd}};
        for (const auto& [name, text] : files) {
            std::string bytes, error;
            ASSERT_TRUE(emitterfix::WriteFromText(text, bytes, &error)) << error;
            test::WriteFile(m_dir / ("data/effects/" + std::string(name) + ".emitter"), bytes);
        }
        // One layer whose five emitter controllers are not there.
        test::WriteFile(m_dir / "data/effects/broken.emitter", std::string("\x01\0\0\0\x05\0\0\0\0\0\0\0", 12));
        test::WriteFile(m_dir / "data/green.png", texfix::WritePng(texfix::MakeSolid(8, 8, 0xFF00FF00u)));
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    }

    cEffectObject* Effect(const std::string& file, const std::string& clip, float x, float y) {
        auto* object = dynamic_cast<cEffectObject*>(manager->CreateObject("test_effect", file, camera));
        EXPECT_NE(object, nullptr);
        if (!object)
            return nullptr;
        object->Properties().SetByName("emitter", file);
        object->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
        object->Animator().PlayClip(clip);
        return object;
    }
    // A first frame makes the scene camera current; then time runs.
    void Run(int frames) {
        Frame();
        for (int i = 0; i < frames; ++i)
            manager->Update(0.02f);
    }
};

} // namespace

TEST_F(EmitterDrawTest, LayersDrawInOrderAtTheObject) {
    Effect("squares", "dot", 32, 24);
    Run(3);
    Frame();
    struct Probe {
        int x, y;
        Rgb want;
    };
    const Probe probes[] = {
        {26, 24, {255, 0, 0}}, {37, 24, {0, 0, 255}}, // the blue layer lies above the red one
        {43, 24, {0, 0, 255}}, {46, 24, {0, 0, 0}},   {32, 34, {0, 0, 0}},
        {25, 17, {255, 0, 0}}, {22, 24, {0, 0, 0}},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(p.x, p.y), p.want)) << p.x << ", " << p.y;
}

TEST_F(EmitterDrawTest, TheOwnersColourTintsItsParticles) {
    cEffectObject* fx = Effect("squares", "dot", 32, 24);
    ASSERT_NE(fx, nullptr);
    fx->GetTransform().SetColour(1.0f, 1.0f, 1.0f, 0.5f);
    Run(3);
    Frame();
    EXPECT_TRUE(Near(At(26, 24), {127, 0, 0}, 4));
    EXPECT_TRUE(Near(At(43, 24), {0, 0, 127}, 4));
}

TEST_F(EmitterDrawTest, ParticlesTakeTheirTexture) {
    Effect("textured", "tex", 20, 20);
    Run(3);
    Frame();
    EXPECT_TRUE(Near(At(20, 20), {0, 255, 0}));
    EXPECT_TRUE(Near(At(30, 20), {0, 0, 0}));
}

TEST_F(EmitterDrawTest, LongRunsOfQuadsDrawInParts) {
    cEffectObject* fx = Effect("crowd", "crowd", 0, 0);
    ASSERT_NE(fx, nullptr);
    Run(3);
    cEmitter* emitter = fx->GetEmitterVisual().GetEmitter();
    ASSERT_NE(emitter, nullptr);
    auto& quads = emitter->GetLayerState(0).m_quads;
    ASSERT_EQ(quads.size(), 20000u);
    // The last particle becomes a white square from (40, 10) to (50, 20).
    const float corners[4][2] = {{40, 10}, {40, 20}, {50, 20}, {50, 10}};
    for (int i = 0; i < 4; ++i)
        quads.back().corners[i] = {corners[i][0], corners[i][1], 0, 0xFFFFFFFFu, 0, 0};
    g->BeginFrame();
    camera->GetGraphicsCamera().Apply();
    const uint32_t calls = g->GetFrameDrawCalls();
    emitter->Draw();
    EXPECT_EQ(g->GetFrameDrawCalls() - calls, 2u) << "16,384 quads, then the rest";
    ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
    g->EndFrame();
    EXPECT_TRUE(Near(At(45, 15), {255, 255, 255}));
    EXPECT_TRUE(Near(At(35, 15), {0, 0, 0}));
}

TEST_F(EmitterDrawTest, ClipRequestsReachOnlyTheFilesClip) {
    cEffectObject* fx = Effect("squares", "other", 32, 24);
    ASSERT_NE(fx, nullptr);
    cEmitterVisual& v = fx->GetEmitterVisual();
    EXPECT_FALSE(v.IsPlaying()) << "an emitter starts only on its own clip";
    EXPECT_EQ(v.GetClipName(), "dot");
    EXPECT_TRUE(v.IsCurrentClip("dot"));
    EXPECT_FALSE(v.IsCurrentClip("other"));
    fx->Animator().PlayClip("dot");
    EXPECT_TRUE(v.IsPlayingClip("dot"));
    EXPECT_FALSE(v.IsClipLooped());
    fx->Animator().SetClipLooped("dot", true);
    EXPECT_TRUE(v.IsClipLooped());
    // The layers last 10 s; asked to last 5, the emitter runs twice as fast.
    EXPECT_FLOAT_EQ(v.GetClipDuration(), 10.0f);
    fx->Animator().SetClipDuration("dot", 5.0f);
    EXPECT_FLOAT_EQ(v.GetClipDuration(), 5.0f);
    Run(5);
    EXPECT_FLOAT_EQ(v.GetClipTime(), 0.1f);
    EXPECT_FLOAT_EQ(v.GetEmitter()->GetLayerState(0).m_time, 0.2f);
    fx->Animator().Pause();
    EXPECT_FALSE(v.IsPlaying());
    manager->Update(0.02f);
    EXPECT_FLOAT_EQ(v.GetClipTime(), 0.1f);
}

TEST_F(EmitterDrawTest, FilesLoadAsEmittersAndBadOnesAreLogged) {
    cResourcePtr<cEmitterResource> good("textured");
    ASSERT_TRUE(good);
    ASSERT_NE(good->GetData(), nullptr);
    EXPECT_TRUE(good->GetData()->m_texture) << "the texture is looked up by its name";
    EXPECT_EQ(good->GetData()->m_texture->GetName(), "green");

    cResourcePtr<cEmitterResource> bad("broken");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->GetData(), nullptr);
    EXPECT_TRUE(m_log->Contains("emitter \"broken\" is bad: layer 0, the emitter controller count"));

    cEffectObject* fx = Effect("broken", "dot", 1, 1);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetEmitterVisual().GetEmitter(), nullptr);
    Run(1);
    Frame();
}
