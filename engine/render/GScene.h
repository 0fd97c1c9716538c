#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/GSceneFile.h"
#include "engine/resources/ResourceType.h"

class cDirectXIndexBuffer;
class cDirectXVertexBuffer;
class cGScene;
class cStream;

// A mesh of a loaded scene: its file record, linked to the scene that holds
// its buffers.
class cGSceneMesh : public cGSceneMeshRecord {
public:
    cGScene* GetOwner() const { return m_owner; }
    const char* GetName() const;
    uint32_t GetVertexCount() const { return vertices.Size(); }
    // The buffers the mesh draws from (null for a mesh without geometry).
    cDirectXVertexBuffer* GetVertexBuffer() const;
    cDirectXIndexBuffer* GetIndexBuffer() const;

    // The mesh's vertex range in its buffer; null when it has none.
    uint8_t* LockVertices(int flags) const;
    void UnlockVertices() const;
    // Copies the mesh's vertices to the start of the target, which must hold
    // as many vertices of the same size; false when it cannot.
    bool CopyVerticesTo(cDirectXVertexBuffer& target) const;
    // A new buffer of the mesh's format holding a copy of its vertices; the
    // caller owns it.
    cDirectXVertexBuffer* CreateVertexCopy(bool dynamic) const;
    // The corners of the mesh's picking triangles, three a triangle in the
    // order of its indices, read from its buffers at the first call and kept
    // (the scene never changes once loaded): a pick walks them in a row,
    // with no index to follow to each corner. A triangle whose index leaves
    // the mesh's vertices ends them. Empty when the mesh has none, and while
    // its buffers cannot be read in place (asked again at the next call).
    // Main thread only, as the buffers are read in place.
    const std::vector<cVector3>& GetPickCorners() const;

private:
    friend class cGScene;
    cGScene* m_owner = nullptr;
    mutable std::vector<cVector3> m_pickCorners;
    mutable bool m_pickCornersRead = false;
};

// The contents of one gscene file: its tables, name maps for meshes,
// motions and collision shapes (a later record of a name replaces an
// earlier one), and a vertex and an index buffer per buffer of the file.
// Nothing changes a scene once it is loaded.
class cGScene {
public:
    cGScene();
    ~cGScene();
    cGScene(const cGScene&) = delete;
    cGScene& operator=(const cGScene&) = delete;

    // Builds the scene from the stream's bytes, from its position to its end.
    // A file that fails its checks, or whose buffers cannot be made, is
    // logged under name and leaves the scene empty (false).
    bool Load(cStream& stream, const std::string& name = std::string());
    // The same from bytes in memory.
    bool Load(const uint8_t* data, uint32_t size, const std::string& name = std::string());
    void Clear();
    bool IsEmpty() const { return m_meshes.empty() && m_tables.motions.empty() && m_tables.collisions.empty(); }

    const cGSceneMesh* FindMesh(const std::string& name) const;
    const cGSceneMotion* FindMotion(const std::string& name) const;
    const cGSceneCollision* FindCollision(const std::string& name) const;

    cDirectXVertexBuffer* GetVertexBuffer(uint32_t index) const;
    cDirectXIndexBuffer* GetIndexBuffer(uint32_t index) const;
    size_t GetVertexBufferCount() const { return m_vertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_indexBuffers.size(); }

    // The tables as loaded; the meshes of table 3 are GetMeshes.
    const cGSceneTables& GetTables() const { return m_tables; }
    const std::vector<cGSceneMesh>& GetMeshes() const { return m_meshes; }
    const char* GetString(uint32_t name) const { return m_tables.GetString(name); }

private:
    cGSceneTables m_tables;
    std::vector<cGSceneMesh> m_meshes;
    std::map<std::string, const cGSceneMesh*> m_meshMap;
    std::map<std::string, const cGSceneMotion*> m_motionMap;
    std::map<std::string, const cGSceneCollision*> m_collisionMap;
    std::vector<std::unique_ptr<cDirectXVertexBuffer>> m_vertexBuffers;
    std::vector<std::unique_ptr<cDirectXIndexBuffer>> m_indexBuffers;
};

// The "gscene" resource: one file, loaded into a scene while referenced.
// Packs keep the file's bytes as they are (the base Save).
class cGSceneResource : public cResourceType<cGSceneResource> {
public:
    static constexpr const char* kTypeName = "gscene";

    cGSceneResource(const std::string& name, const cResourceSource& source);
    ~cGSceneResource() override;

    bool Load() override;
    bool Unload() override;

    // The loaded scene, or null (not loaded, or the file was bad).
    cGScene* GetScene() const { return m_scene.get(); }
    // Look-ups that find nothing without a scene.
    const cGSceneMesh* FindMesh(const std::string& name) const;
    const cGSceneMotion* FindMotion(const std::string& name) const;
    const cGSceneCollision* FindCollision(const std::string& name) const;

private:
    std::unique_ptr<cGScene> m_scene;
};

// Registers the "gscene" type and its file extension with the resource manager.
void RegisterGSceneResource();
