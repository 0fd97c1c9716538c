// The whole gscene load on arbitrary bytes: the scene's buffers on a device
// (a hidden window, the offscreen video driver when none is chosen), then
// every mesh locked, copied and drawn part by part, and every name looked up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/GScene.h"
#include "fuzz/FuzzDevice.h"

namespace {

void Exercise(const cGScene& scene) {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->BeginFrame();
    const cGSceneTables& tables = scene.GetTables();
    for (const cGSceneMesh& mesh : scene.GetMeshes()) {
        // Only a null result aborts; the lookup is not required to return this same mesh.
        if (scene.FindMesh(mesh.GetName()) == nullptr)
            std::abort();
        if (const uint8_t* p = mesh.LockVertices(kLockReadOnly)) {
            // Reads the last byte of the mesh's vertices: 4 vertices of stride 32 give p[127].
            // Volatile keeps the otherwise unused read from being optimised away.
            volatile uint8_t last = p[mesh.GetVertexCount() * mesh.GetVertexBuffer()->GetStride() - 1];
            (void)last;
            mesh.UnlockVertices();
        }
        // Owned by this iteration, so the copy is freed even when the check below skips the
        // drawing.
        std::unique_ptr<cDirectXVertexBuffer> copy(mesh.CreateVertexCopy(false));
        cDirectXVertexBuffer* vb = mesh.GetVertexBuffer();
        cDirectXIndexBuffer* ib = mesh.GetIndexBuffer();
        if (!vb || !ib)
            continue;
        vb->Bind();
        ib->Bind();
        // The range is half-open: first 2 and end 5 draw parts 2, 3 and 4, and equal ends draw
        // nothing.
        for (uint32_t p = mesh.parts.first; p < mesh.parts.end; ++p)
            graphics->DrawIndexed(static_cast<int32_t>(mesh.vertices.first), mesh.GetVertexCount(),
                                  tables.parts[p].firstIndex, tables.parts[p].triangleCount);
    }
    // Motions and collisions are not drawn; their names only have to resolve.
    for (const cGSceneMotion& motion : tables.motions)
        if (scene.FindMotion(scene.GetString(motion.name)) == nullptr)
            std::abort();
    for (const cGSceneCollision& collision : tables.collisions)
        if (scene.FindCollision(scene.GetString(collision.name)) == nullptr)
            std::abort();
    graphics->EndFrame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeFuzzDevice();
    // The cast below keeps 32 bits, so a size of 0x100000001 would otherwise load as 1 byte.
    if (size > 0xFFFFFFFFu)
        return 0;
    cGScene scene;
    // A refused load must leave no contents and no vertex buffers behind, so a half-built scene
    // aborts too.
    if (scene.Load(data, static_cast<uint32_t>(size), "fuzz"))
        Exercise(scene);
    else if (!scene.IsEmpty() || scene.GetVertexBufferCount() != 0)
        std::abort();
    return 0;
}
