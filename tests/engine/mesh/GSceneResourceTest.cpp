// gscene files loaded as resources: buffers, name maps, pack form; the
// shader stubs and the screen quad.
#include <cstring>

#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "tools/gscene/GSceneSamples.h"
#include "engine/render/GScene.h"
#include "engine/core/MemoryStream.h"
#include "tests/engine/mesh/RenderFixture.h"
#include "engine/render/ScreenQuad.h"
#include "engine/render/ShaderResource.h"

namespace {

using gscenefix::cGSceneBuilder;

// Checks what loaded gscene and shader files hand out, and what the screen quad draws. The
// file-based tests put their files first and call OpenFolder afterwards, then take resources by
// name through cResourcePtr or ResourceRegistry. Expected values come from the source bytes, from
// a cGSceneFile read of those same bytes, or from small scenes with known counts. The test without
// a device loads a cGScene directly, and the quad test works on the fixture's g.
class GSceneResourceTest : public RenderFixture {};

TEST_F(GSceneResourceTest, WrittenSceneLoadsIntoBuffersAndNameMaps) {
    std::string error;
    const std::string bytes = gscenefix::FullSample().BuildBytes(&error);
    Put("scene.gscene", bytes);
    OpenFolder();
    cResourcePtr<cGSceneResource> resource("scene");
    ASSERT_TRUE(resource);
    cGScene* scene = resource->GetScene();
    ASSERT_NE(scene, nullptr);

    // The same bytes are parsed a second time apart from the resource, so the buffers are compared
    // with the file's own records and not with the scene's copy of them.
    cGSceneFile file;
    ASSERT_TRUE(file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(scene->GetVertexBufferCount(), 4u);
    ASSERT_EQ(scene->GetIndexBufferCount(), 4u);
    // The strides are written out by hand, so a vertex size misread in the same way by the file
    // and by the scene would still show.
    const uint32_t strides[4] = {24, 20, 32, 20};
    for (uint32_t i = 0; i < 4; ++i) {
        cDirectXVertexBuffer* vb = scene->GetVertexBuffer(i);
        ASSERT_NE(vb, nullptr);
        EXPECT_EQ(vb->GetStride(), strides[i]);
        EXPECT_EQ(vb->GetCount(), file.vertexBuffers[i].record.vertexCount);
        EXPECT_EQ(vb->GetFVF(), file.vertexBuffers[i].record.format);
        EXPECT_EQ(scene->GetIndexBuffer(i)->GetCount(), file.indexBuffers[i].size());
    }
    // With four buffers the valid indices are 0 to 3; one past the end must give null.
    EXPECT_EQ(scene->GetVertexBuffer(4), nullptr);

    // Every mesh is found under its name, linked to its scene, and locks
    // exactly its own vertices.
    for (const cGSceneMeshRecord& record : file.tables.meshes) {
        const char* name = file.tables.GetString(record.name);
        const cGSceneMesh* mesh = scene->FindMesh(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->GetOwner(), scene);
        EXPECT_STREQ(mesh->GetName(), name);
        const cGSceneVertexData& data = file.vertexBuffers[record.vertexBuffer];
        const uint8_t* p = mesh->LockVertices(kLockReadOnly);
        ASSERT_NE(p, nullptr) << name;
        // The lock must start at the mesh's first vertex, not at the start of the shared buffer.
        // For "panel", vertices 4 to 12 at 24 bytes, this compares 192 bytes from byte 96 on.
        EXPECT_EQ(std::memcmp(p, data.bytes.data() + record.vertices.first * data.vertexSize,
                              record.vertices.Size() * data.vertexSize),
                  0)
            << name;
        mesh->UnlockVertices();
    }
    const cGSceneMesh* panel = resource->FindMesh("panel");
    ASSERT_NE(panel, nullptr);
    // Ranges exclude their end: {4, 12} holds vertices 4 to 11, which is 8. A start other than 0
    // is what makes the offset checks here meaningful.
    EXPECT_EQ(panel->vertices, (cGSceneRange{4, 12}));
    EXPECT_EQ(panel->GetVertexBuffer(), scene->GetVertexBuffer(0));

    const cGSceneMotion* spin = resource->FindMotion("spin");
    ASSERT_NE(spin, nullptr);
    // A motion holds ranges into value tables shared by the scene, so a key's value is found at
    // the range's first index plus the key number; this is the second scale key.
    EXPECT_FLOAT_EQ(scene->GetTables().float3s[spin->scales.first + 1].x, 2.0f);
    const cGSceneCollision* crate = resource->FindCollision("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->indices.Size(), 36u);
    // Meshes, motions and collisions are looked up separately: "crate" was just found as a
    // collision, yet it must not turn up as a mesh.
    EXPECT_EQ(resource->FindMesh("crate"), nullptr);
    EXPECT_EQ(resource->FindMotion("panel"), nullptr);
    EXPECT_EQ(resource->FindCollision(""), nullptr);

    // A copy of a mesh's vertices is a buffer of its own.
    std::unique_ptr<cDirectXVertexBuffer> copy(panel->CreateVertexCopy(false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), 8u);
    EXPECT_EQ(copy->GetStride(), 24u);
    const uint8_t* c = copy->Lock(0, 0, kLockReadOnly);
    ASSERT_NE(c, nullptr);
    // The copy counts from its own vertex 0, which is vertex 4 of the source buffer, hence the
    // 96-byte offset on one side only.
    EXPECT_EQ(std::memcmp(c, file.vertexBuffers[0].bytes.data() + 4 * 24, 8 * 24), 0);
    copy->Unlock();
}

// In each pair the two records share a name but differ in something countable, so the lookup shows
// which one it returned.
TEST_F(GSceneResourceTest, LaterRecordOfANameWins) {
    cGSceneBuilder b;
    b.BeginMesh("twin");
    b.AddQuad(0, 0, 1, 1);
    b.BeginMesh("twin");
    b.AddBox({0, 0, 0}, {1, 1, 1});
    b.AddCollision("shape", kGSceneCollisionPolygon, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    b.AddCollisionBox("shape", {0, 0, 0}, {1, 1, 1});
    gscenefix::Motion first;
    first.name = "move";
    first.keyTimes = {0.0f};
    gscenefix::Motion second = first;
    second.keyTimes = {0.0f, 1.0f};
    b.AddMotion(first);
    b.AddMotion(second);
    PutScene("twins", b);
    OpenFolder();
    cResourcePtr<cGSceneResource> resource("twins");
    ASSERT_TRUE(resource && resource->GetScene());
    // A quad has 4 vertices and a box 24, four for each of six faces, so 24 means the second
    // "twin".
    EXPECT_EQ(resource->FindMesh("twin")->GetVertexCount(), 24u);
    EXPECT_EQ(resource->FindCollision("shape")->kind, 0u);
    EXPECT_EQ(resource->FindMotion("move")->keyTimes.Size(), 2u);
}

TEST_F(GSceneResourceTest, SaveWritesTheSourceBytes) {
    std::string error;
    const std::string bytes = gscenefix::FullSample().BuildBytes(&error);
    Put("scene.gscene", bytes);
    OpenFolder();
    // Find hands back a raw pointer that holds a reference. Unlike cResourcePtr it needs the
    // explicit Release below, or the count would not reach 0.
    cGSceneResource* resource = ResourceRegistry<cGSceneResource>::Find("scene");
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->CanCompress());
    EXPECT_TRUE(resource->CanSaveUnloaded());
    EXPECT_STREQ(resource->GetTypeName(), "gscene");
    cMemoryStream loaded;
    resource->Save(loaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.GetData()), loaded.GetSize()), bytes);
    resource->Release();
    // Unloaded, the pack form is the same.
    ASSERT_EQ(resource->GetRefCount(), 0);
    EXPECT_EQ(resource->GetScene(), nullptr);
    cMemoryStream unloaded;
    // There is no scene to write from at this point, so Save has to produce the bytes without one.
    resource->Save(unloaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unloaded.GetData()), unloaded.GetSize()), bytes);
}

TEST_F(GSceneResourceTest, DamagedFileLeavesNoSceneAndSaysWhy) {
    std::string error;
    const std::string bytes = gscenefix::FullSample().BuildBytes(&error);
    // The index buffers end the file, so losing the last 3 bytes damages index data while what
    // comes before it is still whole.
    Put("cut.gscene", bytes.substr(0, bytes.size() - 3));
    Put("good.gscene", bytes);
    OpenFolder();
    cResourcePtr<cGSceneResource> cut("cut");
    // The resource exists even though its load failed. Callers therefore have to test GetScene, or
    // the result of a Find call, and not just the pointer.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetScene(), nullptr);
    EXPECT_EQ(cut->FindMesh("dummy"), nullptr);
    // Exactly one message is expected, so the FindMesh call on the failed resource must not report
    // the damage again.
    EXPECT_EQ(m_log.Count("gscene \"cut\" is damaged: index buffer"), 1);
    cResourcePtr<cGSceneResource> good("good");
    EXPECT_NE(good->FindMesh("dummy"), nullptr);
}

TEST_F(GSceneResourceTest, SceneWithoutADeviceIsRefused) {
    // Buffers need a device; without one the scene stays empty instead of
    // holding buffers that lock nothing.
    SingletoneBase::DestroyAll();
    // Clearing after the teardown keeps its messages out of the count below, and listening has to
    // start before Load for the refusal to be heard.
    m_log.Clear();
    m_log.Listen();
    std::string error;
    const std::string bytes = gscenefix::FullSample().BuildBytes(&error);
    cGScene scene;
    EXPECT_FALSE(scene.Load(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                            "nodevice"));
    EXPECT_TRUE(scene.IsEmpty());
    EXPECT_EQ(scene.FindMesh("dummy"), nullptr);
    // The name passed to Load identifies the scene in the message, and loading stops at the first
    // buffer it cannot create.
    EXPECT_EQ(m_log.Count("gscene \"nodevice\": vertex buffer 0"), 1);
}

TEST_F(GSceneResourceTest, ShaderFilesLoadAndNoShaderIsEverFound) {
    Put("lit.fx", "technique t {}");
    // The count constructor is needed because a literal would end at its first zero byte. Like the
    // "x" below, this is no shader text, yet the load must succeed.
    Put("compiled.fxo", std::string(16, '\0'));
    Put("water.glsl", "void main() {}");
    Put("console.ps3shader", "x");
    OpenFolder();
    cResourceManager* manager = cResourceManager::Instance();
    EXPECT_EQ(manager->GetTypeByExtension("fx"), "fx");
    EXPECT_EQ(manager->GetTypeByExtension("fxo"), "fx");
    EXPECT_EQ(manager->GetTypeByExtension("glsl"), "glsl");
    EXPECT_EQ(manager->GetTypeByExtension("ps3shader"), "ps3shader");
    for (const char* name : {"lit", "compiled", "water", "console"}) {
        cResource* resource = ResourceRegistry<cResource>::Find(name);
        ASSERT_NE(resource, nullptr) << name;
        EXPECT_EQ(resource->GetRefCount(), 1); // loaded, and the load succeeded
        EXPECT_NE(dynamic_cast<cShaderResource*>(resource), nullptr) << name;
        resource->Release();
        // The name belongs to a file that has just loaded, so a false pointer here does not come
        // from a missing resource.
        cShaderPtr shader(name);
        EXPECT_FALSE(shader) << name;
    }
    EXPECT_FALSE(cShaderPtr("default"));
}

TEST_F(GSceneResourceTest, ScreenQuadKeepsTheDepthTestAndCoversTheVirtualScreen) {
    // Width and height differ so that swapped axes would show in the corner checks: corner 2 must
    // be at (800, 600).
    g->SetVirtualScreen(GfxRect{0, 0, 800, 600});
    cScreenQuad* quad = cScreenQuad::Instance();
    // Mirrors the quad's vertex layout. Its size, 20 bytes, also serves as the stride in corner,
    // so a change to the quad's format must be made here too.
    struct V {
        float x, y, z, u, v;
    };
    // Copies the vertex out before unlocking, so the result stays usable once the lock is gone.
    // The casts are there because Lock is called on a buffer taken by const reference.
    auto corner = [](const cDirectXVertexBuffer& vb, int i) {
        V v;
        const uint8_t* p = const_cast<cDirectXVertexBuffer&>(vb).Lock(0, 0, kLockReadOnly);
        std::memcpy(&v, p + i * sizeof(V), sizeof(V));
        const_cast<cDirectXVertexBuffer&>(vb).Unlock();
        return v;
    };
    EXPECT_EQ(corner(quad->GetScreen(), 2).x, 800.0f);
    EXPECT_EQ(corner(quad->GetScreen(), 2).y, 600.0f);
    EXPECT_EQ(corner(quad->GetScreen(), 0).v, 1.0f);
    EXPECT_EQ(corner(quad->GetUnitQuad(), 2).x, 1.0f);
    EXPECT_EQ(corner(quad->GetUnitQuad(), 3).u, 1.0f);

    g->BeginFrame();
    // Both states are tried because a Draw that left the depth test forced on or off would pass
    // one round and fail the other.
    for (bool depth : {true, false}) {
        g->SetDepthTest(depth);
        const uint32_t triangles = g->GetFrameTriangles();
        quad->Draw(depth);
        EXPECT_EQ(g->GetFrameTriangles(), triangles + 2);
        EXPECT_EQ(g->GetDepthTest(), depth);
    }
    // Taken as a difference, so clears the device counted earlier do not matter.
    const uint64_t clears = g->GetDevice()->GetStats().clears;
    ClearDepthStencil();
    EXPECT_EQ(g->GetDevice()->GetStats().clears, clears + 1);
    g->EndFrame();
}

} // namespace
