// Materials and model instances over loaded gscene files.
#include "engine/render/BlendState.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "tools/gscene/GSceneSamples.h"
#include "engine/render/Material.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ModelInstance.h"
#include "engine/mesh/ModelName.h"
#include "tests/engine/mesh/RenderFixture.h"
#include "engine/render/SamplerState.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

using gscenefix::cGSceneBuilder;

// A controller that records what the instance asks of it.
class cProbeController : public cMeshAnimController {
public:
    // Clone builds through this constructor too, so s_made counts clones together with the
    // controllers the factory makes.
    cProbeController(cModelInstance& owner, bool cpu) : cMeshAnimController(owner), m_cpu(cpu) { ++s_made; }
    // Decides whether the instance gets vertices of its own: with true it copies the mesh's, with
    // false it goes on drawing from the file's buffer.
    bool NeedsCpuVertices() const override { return m_cpu; }
    void ApplyVertices(cShaderResource*) override { ++s_applied; }
    // The clone belongs to the instance passed in, not to the owner of the source. The copy test
    // relies on this when it compares GetOwner() with &copy.
    cMeshAnimController* Clone(cModelInstance& instance) const override {
        ++s_cloned;
        return new cProbeController(instance, m_cpu);
    }
    // Morph and skin kinds ask for CPU vertices, the frames kind does not. Any other kind gives
    // null, which leaves the instance without a controller.
    static cMeshAnimController* Factory(cModelInstance& instance, uint32_t kind) {
        if (kind == kGSceneAnimMorph || kind == kGSceneAnimSkin)
            return new cProbeController(instance, true);
        if (kind == kGSceneAnimFrames)
            return new cProbeController(instance, false);
        return nullptr;
    }
    // Static because the instances create the controllers, out of the test's reach. The counts
    // carry over between tests in one process, so a test that reads them has to zero them first.
    static inline int s_made = 0, s_applied = 0, s_cloned = 0;

private:
    bool m_cpu;
};

class ModelInstanceTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        const std::string png = texfix::WritePng(texfix::MakeSolid(2, 2, 0xFFFFFFFFu));
        // "glow" is left out on purpose of this list: a part of the sample scene names it, and the
        // tests count the message about the missing texture.
        for (const char* name : {"base", "mask", "panel", "water", "flag", "arm", "cube", "one", "two", "three",
                                 "four"})
            Put(std::string(name) + ".png", png);
        PutScene("scene", gscenefix::FullSample());
        // File "a" holds a mesh "b.c" next to a mesh "b". The reference "a.b.c" finds the first of
        // them only if the name is split at the first dot and the rest is kept whole.
        cGSceneBuilder dotted;
        dotted.BeginMesh("b.c");
        dotted.BeginPart({"one"});
        dotted.AddQuad(0, 0, 1, 1);
        dotted.BeginMesh("b");
        dotted.AddQuad(0, 0, 2, 2);
        PutScene("a", dotted);
    }
    void TearDown() override {
        // The factory is global state. Left in place, it would give probe controllers to the
        // animated meshes of later tests.
        cMeshAnimController::SetFactory(nullptr);
        RenderFixture::TearDown();
    }
    // Returns a borrowed pointer, or null when the name is not found. The reference that Find adds
    // is dropped here, so callers must not release the result.
    static cResourceTexture* Texture(const char* name) {
        cResourceTexture* t = ResourceRegistry<cResourceTexture>::Find(name);
        if (t)
            t->Release(); // stays loaded while a stage holds it
        return t;
    }
};

TEST(ModelName, SplitsAtTheFirstDot) {
    // Without a dot the part becomes "dummy". With a dot it is whatever follows, even nothing:
    // "a." gives an empty part and not "dummy".
    struct Case {
        const char* reference;
        const char* file;
        const char* part;
    } cases[] = {{"tree", "tree", "dummy"}, {"a.b", "a", "b"}, {"a.b.c", "a", "b.c"}, {".b", "", "b"}, {"a.", "a", ""}};
    for (const Case& c : cases) {
        const cModelName name = SplitModelName(c.reference);
        EXPECT_EQ(name.file, c.file) << c.reference;
        EXPECT_EQ(name.part, c.part) << c.reference;
    }
}

TEST_F(ModelInstanceTest, ReferencesFindTheirMesh) {
    OpenFolder();
    // A bare file name takes the mesh "dummy". The last three rows fail in different ways: a mesh
    // the file lacks, a file that is not there, and an empty reference. Each must clear the cube
    // set before it.
    struct Case {
        const char* reference;
        const char* mesh; // null: the instance stays empty
        uint32_t vertices;
    } cases[] = {
        {"scene", "dummy", 4}, {"scene.panel", "panel", 8}, {"a.b.c", "b.c", 4}, {"a.b", "b", 4},
        {"scene.nothing", nullptr, 0}, {"nofile.panel", nullptr, 0}, {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        cModelInstance model;
        model.SetModel("scene.cube", true); // something to replace
        model.SetModel(c.reference, true);
        if (!c.mesh) {
            EXPECT_EQ(model.GetMesh(), nullptr) << c.reference;
            EXPECT_TRUE(model.GetParts().empty()) << c.reference;
            EXPECT_EQ(model.GetDrawVertexBuffer(), nullptr) << c.reference;
            continue;
        }
        ASSERT_NE(model.GetMesh(), nullptr) << c.reference;
        EXPECT_STREQ(model.GetMesh()->GetName(), c.mesh);
        // GetVertexEnd is one past the last vertex, so the difference is the count: the two quads
        // of "panel" give 8.
        EXPECT_EQ(model.GetVertexEnd() - model.GetFirstVertex(), c.vertices) << c.reference;
    }
}

TEST_F(ModelInstanceTest, MeshNameTheFileLacksEmptiesTheInstance) {
    OpenFolder();
    cModelInstance model;
    model.SetModel("scene.panel", true);
    // Makes sure there is something to lose; otherwise the empty checks below would pass on an
    // instance that had never loaded.
    ASSERT_EQ(model.GetParts().size(), 2u);
    model.SetModel("scene.missing", true);
    EXPECT_EQ(model.GetMesh(), nullptr);
    EXPECT_TRUE(model.GetParts().empty());
    EXPECT_EQ(model.GetDrawVertexBuffer(), nullptr);
    EXPECT_EQ(model.GetDrawIndexBuffer(), nullptr);
    // Locking an empty instance gives null, so callers have to test the pointer before they write
    // through it.
    EXPECT_EQ(model.LockVertices(kLockReadOnly), nullptr);
    EXPECT_EQ(model.LockIndices(kLockReadOnly), nullptr);
    g->BeginFrame();
    const float white[4] = {1, 1, 1, 1};
    // Drawing an empty instance is allowed and issues no draw call.
    model.Draw(white);
    EXPECT_EQ(g->GetFrameDrawCalls(), 0u);
    g->EndFrame();
}

TEST_F(ModelInstanceTest, PartWithThreeTexturesGetsThreeStages) {
    OpenFolder();
    cModelInstance model;
    model.SetModel("scene", true); // the mesh "dummy": base, mask and glow, two addressing records
    ASSERT_EQ(model.GetParts().size(), 1u);
    const cMaterial& m = *model.GetParts()[0].GetMaterial();
    ASSERT_EQ(m.GetStageCount(), 3u);
    const auto& blocks = m.GetStageBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].colorOp, GFXTOP_MODULATE);
    EXPECT_EQ(blocks[0].colorArg1, GFXTA_TEXTURE);
    EXPECT_EQ(blocks[0].colorArg2, GFXTA_TFACTOR);
    EXPECT_EQ(blocks[0].alphaOp, GFXTOP_MODULATE);
    EXPECT_EQ(blocks[0].alphaArg1, GFXTA_TEXTURE);
    EXPECT_EQ(blocks[0].alphaArg2, GFXTA_TFACTOR);
    // The later stages pass the colour on and multiply their texture's alpha into the running one.
    // With a factor alpha of 1, a base alpha of 1 and a mask alpha of 0.5, the alpha after stage 1
    // is 0.5 while the colour is still base times factor.
    for (int i : {1, 2}) {
        EXPECT_EQ(blocks[i].colorOp, GFXTOP_SELECTARG1) << i;
        EXPECT_EQ(blocks[i].colorArg1, GFXTA_CURRENT) << i;
        EXPECT_EQ(blocks[i].alphaOp, GFXTOP_MODULATE) << i;
        EXPECT_EQ(blocks[i].alphaArg1, GFXTA_TEXTURE) << i;
        EXPECT_EQ(blocks[i].alphaArg2, GFXTA_CURRENT) << i;
    }
    // Addressing from the file for the stages it covers; the rest keep the default.
    EXPECT_EQ(m.GetStage(0).GetSampler()->addressU, GFXTADDRESS_CLAMP);
    EXPECT_EQ(m.GetStage(0).GetSampler()->addressV, GFXTADDRESS_CLAMP);
    EXPECT_EQ(m.GetStage(1).GetSampler()->addressU, GFXTADDRESS_WRAP);
    // The file has two addressing records for three stages, so the last one gets the default.
    // Comparing pointers works because the device returns the same object for equal sampler
    // states.
    EXPECT_EQ(m.GetStage(2).GetSampler(), g->GetSamplerState(cSamplerState()));
    // Alpha blending.
    EXPECT_TRUE(m.GetBlendState()->enabled);
    EXPECT_EQ(m.GetBlendState()->srcBlend, GFXBLEND_SRCALPHA);
    EXPECT_EQ(m.GetBlendState()->destBlend, GFXBLEND_INVSRCALPHA);
    // Bound by name at once; the missing one is reported.
    EXPECT_EQ(m.GetStage(0).GetResource(), Texture("base"));
    EXPECT_EQ(m.GetStage(1).GetResource(), Texture("mask"));
    EXPECT_EQ(m.GetStage(2).GetResource(), nullptr);
    EXPECT_EQ(m_log.Count("texture missing: glow"), 1);
    // Two nulls would also pass the comparison for stage 0 above; this shows that "base" really
    // has a texture.
    EXPECT_NE(m.GetStage(0).GetTexture(), nullptr);
}

TEST_F(ModelInstanceTest, MaterialsBindOnce) {
    OpenFolder();
    cModelInstance model;
    // With false the stages are built but no texture is looked up, so nothing is bound and nothing
    // reported until LoadMaterials.
    model.SetModel("scene", false);
    const cMaterial& m = *model.GetParts()[0].GetMaterial();
    EXPECT_EQ(m.GetStage(0).GetResource(), nullptr);
    EXPECT_FALSE(model.AreMaterialsBound());
    EXPECT_EQ(m_log.Count("texture missing"), 0);
    model.LoadMaterials();
    EXPECT_EQ(m.GetStage(0).GetResource(), Texture("base"));
    EXPECT_EQ(m.GetStage(1).GetResource(), Texture("mask"));
    // A stage changed after binding stays as it is: the second call binds nothing.
    model.GetParts()[0].GetMaterial()->SetTexture(0, Texture("four"));
    model.LoadMaterials();
    EXPECT_EQ(m.GetStage(0).GetResource(), Texture("four"));
    // Still 1 although the glow stage is empty: whether to bind depends on the material having
    // been bound once, not on its stages being filled.
    EXPECT_EQ(m_log.Count("texture missing: glow"), 1);

    // Bound at once, a later LoadMaterials looks nothing up again.
    cModelInstance reloaded;
    reloaded.ReloadModel("scene");
    // The log adds up over the whole test: one report from the first model and one from this
    // reload.
    EXPECT_EQ(m_log.Count("texture missing: glow"), 2);
    reloaded.LoadMaterials();
    EXPECT_EQ(m_log.Count("texture missing: glow"), 2);
}

TEST_F(ModelInstanceTest, OpaqueFlagDrawsWithoutBlendingOnlyAtFullAlpha) {
    OpenFolder();
    cMaterial material(Texture("one"));
    material.SetFlags(cMaterial::kOpaqueWhenSolid);
    g->BeginFrame();
    struct Case {
        float alpha;
        bool blends;
    } cases[] = {{1.0f, false}, {0.99f, true}, {0.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        // The factor has to be set before Apply, which chooses the blend state by the factor's
        // alpha at that moment. Even 0.99 blends, and the last row returns to 1 to show that the
        // choice is made afresh on each Apply.
        g->SetTextureFactor(1, 1, 1, c.alpha);
        material.Apply();
        EXPECT_EQ(g->GetCurrentBlendState()->enabled, c.blends) << c.alpha;
    }
    // Without the flag a full factor alpha makes no difference: the material blends.
    material.SetFlags(0);
    g->SetTextureFactor(1, 1, 1, 1);
    material.Apply();
    EXPECT_TRUE(g->GetCurrentBlendState()->enabled);
    EXPECT_EQ(material.GetBlendState(), g->GetCurrentBlendState()); // the material keeps its own block
    g->EndFrame();
}

TEST_F(ModelInstanceTest, FewerStagesLeaveTheRestUnboundAndDisabled) {
    OpenFolder();
    const char* const names[4] = {"one", "two", "three", "four"};
    cMaterial four;
    cMaterial two;
    for (const char* name : names) {
        // Each stage is added together with its block, so both lists keep the same length. The
        // second material stops after "one" and "two".
        four.AddStage().SetResource(Texture(name));
        cTextureStageState block;
        block.colorOp = GFXTOP_SELECTARG1;
        block.colorArg1 = GFXTA_CURRENT;
        block.alphaOp = GFXTOP_MODULATE;
        four.GetStageBlocks().push_back(block);
        if (two.GetStageCount() < 2) {
            two.AddStage().SetResource(Texture(name));
            two.GetStageBlocks().push_back(block);
        }
    }
    g->BeginFrame();
    // Fills all four device stages first, so that the next material has leftovers to clear.
    four.Apply();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->GetBoundTexture(i), Texture(names[i])->GetTexture()) << i;
    two.Apply();
    EXPECT_NE(g->GetBoundTexture(1), nullptr);
    // Clearing starts at the material's stage count, here 2, and has to do both things: unbind the
    // old texture and disable the stage's colour and alpha operations.
    for (int i : {2, 3}) {
        EXPECT_EQ(g->GetBoundTexture(i), nullptr) << i;
        EXPECT_EQ(g->GetTextureStage(i).colorOp, GFXTOP_DISABLE) << i;
        EXPECT_EQ(g->GetTextureStage(i).alphaOp, GFXTOP_DISABLE) << i;
    }
    g->EndFrame();
}

TEST_F(ModelInstanceTest, StageWithoutItsTextureDoesNotKeepThePreviousOne) {
    OpenFolder();
    cMaterial textured(Texture("one"));
    cMaterial missing;
    missing.AddStage(); // a name that found nothing leaves the stage without a resource
    // With the same stage blocks the two materials differ in the texture alone, so the null
    // binding below comes from the missing resource.
    missing.GetStageBlocks() = textured.GetStageBlocks();
    g->BeginFrame();
    textured.Apply();
    ASSERT_EQ(g->GetBoundTexture(0), Texture("one")->GetTexture());
    missing.Apply();
    EXPECT_EQ(g->GetBoundTexture(0), nullptr);
    g->EndFrame();
}

TEST_F(ModelInstanceTest, StagesAskTheResourceForItsCurrentTexture) {
    OpenFolder();
    cMaterial material(Texture("one"));
    cDirectXTexture* before = Texture("one")->GetTexture();
    ASSERT_NE(before, nullptr);
    ReloadAllTextures(); // replaces the resource's texture object
    cDirectXTexture* after = Texture("one")->GetTexture();
    ASSERT_NE(after, nullptr);
    // The stage holds the resource and not its texture object, so a reload reaches existing
    // materials without binding them again.
    EXPECT_EQ(material.GetStage(0).GetTexture(), after);
    g->BeginFrame();
    material.Apply();
    EXPECT_EQ(g->GetBoundTexture(0), after);
    // A texture set directly goes first (a highlight).
    cDirectXTexture* white = CreateWhiteTexture();
    material.SetStageTexture(0, white);
    material.SetStageTexture(5, white); // no such stage: ignored
    material.Apply();
    EXPECT_EQ(g->GetBoundTexture(0), white);
    // The test owns the white texture. The stage must let go of it before the delete below, or the
    // material would be left with a dangling pointer.
    material.SetStageTexture(0, nullptr);
    g->EndFrame();
    delete white;
}

TEST_F(ModelInstanceTest, TextureOffsetReachesEveryStageAndPart) {
    OpenFolder();
    cModelInstance model;
    model.SetModel("scene.panel", true);
    // Clears the flags left by loading, so the exact comparison below shows what SetTextureOffset
    // alone marks as changed.
    model.SetChanged(0);
    model.SetTextureOffset(0.25f, 0.5f);
    EXPECT_EQ(model.GetChanged(), cModelInstance::kChangedTexCoords);
    for (const cModelPart& part : model.GetParts()) {
        float u = 0, v = 0;
        part.GetTextureOffset(u, v);
        EXPECT_EQ(u, 0.25f);
        EXPECT_EQ(v, 0.5f);
    }
    // A part may have no material at all. It then reports a zero offset, and starting u and v at 1
    // proves that both are written.
    cModelPart bare(cSharedPtr<cMaterial>(), 0, 0);
    float u = 1, v = 1;
    bare.GetTextureOffset(u, v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(ModelInstanceTest, AnimatedMeshesGetControllersAndOwnVertices) {
    // Has to come before SetModel, which asks the factory for a controller while it takes the
    // mesh.
    cMeshAnimController::SetFactory(&cProbeController::Factory);
    cProbeController::s_made = cProbeController::s_applied = cProbeController::s_cloned = 0;
    OpenFolder();
    cModelInstance still;
    still.SetModel("scene.panel", true);
    EXPECT_EQ(still.GetController(), nullptr);
    EXPECT_FALSE(still.HasOwnVertices());

    cModelInstance frames;
    frames.SetModel("scene.flag", true);
    EXPECT_NE(frames.GetController(), nullptr);
    EXPECT_FALSE(frames.HasOwnVertices()); // the texture-frame kind writes no vertices

    cModelInstance wave;
    wave.SetModel("scene.wave", true);
    ASSERT_NE(wave.GetController(), nullptr);
    ASSERT_TRUE(wave.HasOwnVertices());
    const cGSceneMesh* mesh = wave.GetMesh();
    // The own buffer holds this mesh alone, so its range starts at 0 and ends at the mesh's vertex
    // count.
    EXPECT_EQ(wave.GetFirstVertex(), 0u);
    EXPECT_EQ(wave.GetVertexEnd(), mesh->GetVertexCount());
    EXPECT_NE(wave.GetDrawVertexBuffer(), mesh->GetVertexBuffer());
    // The copy starts as the mesh's vertices; writing it leaves the file's buffer alone.
    uint8_t* own = wave.LockVertices(kLockNone);
    const uint8_t* shared = mesh->LockVertices(kLockReadOnly);
    ASSERT_TRUE(own && shared);
    EXPECT_EQ(std::memcmp(own, shared, mesh->GetVertexCount() * 32), 0);
    // Flipping all the bits guarantees a different byte whatever the vertex held. Were both
    // pointers to lead to one buffer, the next check would fail.
    own[0] ^= 0xFF;
    EXPECT_NE(own[0], shared[0]);
    mesh->UnlockVertices();
    wave.UnlockVertices();

    // A copy clones the controller and makes vertices of its own.
    cModelInstance copy(wave);
    EXPECT_EQ(cProbeController::s_cloned, 1);
    ASSERT_NE(copy.GetController(), nullptr);
    EXPECT_EQ(copy.GetController()->GetOwner(), &copy);
    EXPECT_TRUE(copy.HasOwnVertices());
    EXPECT_NE(copy.GetDrawVertexBuffer(), wave.GetDrawVertexBuffer());
    // Materials are not cloned, so a texture or flag set through one instance's material shows in
    // its copies as well.
    EXPECT_EQ(copy.GetParts()[0].GetMaterial().Get(), wave.GetParts()[0].GetMaterial().Get()); // shared

    // Every draw lets the controller bring the vertices up to date first.
    g->BeginFrame();
    const float white[4] = {1, 1, 1, 1};
    wave.Draw(white);
    copy.Draw(white);
    EXPECT_EQ(cProbeController::s_applied, 2);
    EXPECT_EQ(g->GetFrameDrawCalls(), 2u);
    g->EndFrame();

    // Taking a still mesh drops the controller and the own vertices.
    wave.SetModel("scene.panel", true);
    EXPECT_EQ(wave.GetController(), nullptr);
    EXPECT_FALSE(wave.HasOwnVertices());
    EXPECT_EQ(wave.GetDrawVertexBuffer(), wave.GetMesh()->GetVertexBuffer());
}

TEST_F(ModelInstanceTest, LocksReachTheMeshRanges) {
    OpenFolder();
    cModelInstance model;
    model.SetModel("scene.panel", true);
    const cGSceneMesh* mesh = model.GetMesh();
    uint16_t* indices = model.LockIndices(kLockReadOnly);
    ASSERT_NE(indices, nullptr);
    // Each quad has four vertices and six indices, so the second quad starts at index 6 with
    // vertex 4.
    EXPECT_EQ(indices[0], 0u); // relative to the mesh's first vertex
    EXPECT_EQ(indices[6], 4u); // the second quad
    model.UnlockIndices();
    // Editable vertices: the owner asks for a buffer of its own and draws a part of it.
    cDirectXVertexBuffer* own = model.GetVertexBuffer();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetCount(), mesh->GetVertexCount());
    EXPECT_EQ(model.GetVertexBuffer(), own);
    // Limits drawing to vertices 0 to 3, the first of the two quads.
    model.SetVertexCount(4);
    EXPECT_EQ(model.GetVertexEnd(), 4u);
}

} // namespace
