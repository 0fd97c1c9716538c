#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GScene.h"
#include "engine/render/ModelPart.h"
#include "engine/core/SharedPtr.h"

class cDirectXIndexBuffer;
class cDirectXVertexBuffer;
class cMeshAnimController;

// One drawable mesh of a "gscene" resource, named "file.mesh" ("file" alone
// names the mesh "dummy"). Static meshes draw straight from the resource's
// buffers; meshes whose controller writes vertices draw from a copy of
// their own. Textures are bound at once or later by LoadMaterials.
class cModelInstance {
public:
    // Bits of the changed-components byte that controllers set.
    enum Changed : uint8_t { kChangedPositions = 1, kChangedNormals = 2, kChangedTexCoords = 4 };

    cModelInstance();
    cModelInstance(const cModelInstance& other);
    cModelInstance& operator=(const cModelInstance&) = delete;
    virtual ~cModelInstance();

    // Draws every part with the colour (red, green, blue, alpha) as the texture factor.
    virtual void Draw(const float color[4]);

    void CopyFrom(const cModelInstance& other);
    // Takes the mesh the reference names. An empty reference, a file that is
    // not a loaded gscene resource, or a mesh name the file lacks leaves the
    // instance empty (nothing drawn).
    void SetModel(const std::string& reference, bool bindNow);
    void ReloadModel(const std::string& reference) { SetModel(reference, true); }
    // Binds the parts' textures by name, once per model.
    void LoadMaterials();

    void SetShader(const cShaderPtr& shader);
    void SetTextureOffset(float u, float v);
    // Draws vertices 0 .. n - 1 (geometry the owner writes itself).
    void SetVertexCount(uint32_t n);
    // The own vertex buffer, made from the mesh's vertices on first use.
    cDirectXVertexBuffer* GetVertexBuffer();
    // The own buffer whole, else the mesh's vertex range; null without a mesh.
    uint8_t* LockVertices(int flags);
    void UnlockVertices();
    // The vertices and the picking indices read in place, without a lock
    // (cDirectXElementBuffer::PeekElements): for the main thread's picking,
    // valid until the next write to the instance or its mesh.
    const uint8_t* PeekVertices() const;
    const uint16_t* PeekIndices() const;
    // The mesh's picking indices; null without a mesh.
    uint16_t* LockIndices(int flags);
    void UnlockIndices();

    const cGSceneMesh* GetMesh() const { return m_mesh; }
    cGSceneResource* GetResource() const { return m_resource.Get(); }
    const std::vector<cModelPart>& GetParts() const { return m_parts; }
    std::vector<cModelPart>& GetParts() { return m_parts; }
    cMeshAnimController* GetController() const { return m_controller; }
    cDirectXVertexBuffer* GetDrawVertexBuffer() const { return m_vertexBuffer; }
    cDirectXIndexBuffer* GetDrawIndexBuffer() const { return m_indexBuffer; }
    bool HasOwnVertices() const { return static_cast<bool>(m_ownVertices); }
    uint32_t GetFirstVertex() const { return m_firstVertex; }
    uint32_t GetVertexEnd() const { return m_vertexEnd; }
    uint8_t GetChanged() const { return m_changed; }
    void SetChanged(uint8_t mask) { m_changed = mask; }
    bool AreMaterialsBound() const { return m_materialsBound != 0; }
    // Scratch memory the controller may keep per instance.
    std::vector<uint8_t>& GetWork() { return m_work; }

private:
    void Empty();
    void ReleaseController();

    cResourcePtr<cGSceneResource> m_resource;
    const cGSceneMesh* m_mesh = nullptr;
    std::vector<uint8_t> m_work;
    cSharedPtr<cDirectXVertexBuffer> m_ownVertices;
    uint32_t m_firstVertex = 0;
    uint32_t m_vertexEnd = 0;
    cDirectXVertexBuffer* m_vertexBuffer = nullptr;
    cDirectXIndexBuffer* m_indexBuffer = nullptr;
    std::vector<cModelPart> m_parts;
    cMeshAnimController* m_controller = nullptr;
    uint8_t m_changed = 0xFF;
    uint8_t m_materialsBound = 1;
};
