/*
 * Builds a scene from the bytes of one gscene file and finds its meshes, motions and collision
 * shapes by name. Loading parses the bytes into tables, makes the vertex and index buffers, and
 * only then links the meshes to the scene and fills the name maps. The maps point into vectors of
 * the same scene, so those must not grow or be replaced while the maps are in use. A mesh holds
 * buffer numbers and ranges, and asks its owner for the buffers themselves. The resource class
 * keeps a scene only after a load that succeeded.
 */
#include "engine/render/GScene.h"

#include <cstring>

#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"

// A mesh has an owner only once cGScene::Load has linked it; until then it has no name and no
// buffers.
const char* cGSceneMesh::GetName() const { return m_owner ? m_owner->GetString(name) : ""; }

cDirectXVertexBuffer* cGSceneMesh::GetVertexBuffer() const {
    return m_owner ? m_owner->GetVertexBuffer(vertexBuffer) : nullptr;
}

cDirectXIndexBuffer* cGSceneMesh::GetIndexBuffer() const {
    return m_owner ? m_owner->GetIndexBuffer(indexBuffer) : nullptr;
}

uint8_t* cGSceneMesh::LockVertices(int flags) const {
    cDirectXVertexBuffer* vb = GetVertexBuffer();
    // Lock takes a count of 0 as "to the end of the buffer", so an empty range must stop here or
    // it would lock vertices of other meshes.
    if (!vb || vertices.IsEmpty())
        return nullptr;
    return vb->Lock(vertices.first, vertices.Size(), flags);
}

void cGSceneMesh::UnlockVertices() const {
    if (cDirectXVertexBuffer* vb = GetVertexBuffer())
        vb->Unlock();
}

bool cGSceneMesh::CopyVerticesTo(cDirectXVertexBuffer& target) const {
    cDirectXVertexBuffer* source = GetVertexBuffer();
    const uint32_t count = GetVertexCount();
    // The vertices are copied as raw bytes, so the sizes must agree; the formats themselves are
    // not compared. A larger target is fine, and its vertices past count stay as they are.
    if (!source || count == 0 || target.GetStride() != source->GetStride() || target.GetCount() < count)
        return false;
    // The source may be read on other threads meanwhile: unlock only what was locked.
    const uint8_t* from = LockVertices(kLockReadOnly);
    if (!from)
        return false;
    uint8_t* to = target.Lock(0, count, kLockNone);
    if (to) {
        std::memcpy(to, from, static_cast<size_t>(count) * source->GetStride());
        target.Unlock();
    }
    // Reached also when the target could not be locked, so the source lock is released either way.
    UnlockVertices();
    return to != nullptr;
}

cDirectXVertexBuffer* cGSceneMesh::CreateVertexCopy(bool dynamic) const {
    cDirectXVertexBuffer* source = GetVertexBuffer();
    if (!source)
        return nullptr;
    cDirectXVertexBuffer* copy = new cDirectXVertexBuffer();
    // Format and dynamic state come before the size, because changing either drops the contents.
    // Resize then gives the copy the count that CopyVerticesTo asks for.
    copy->CopyFormat(*source);
    copy->SetDynamic(dynamic);
    copy->Resize(GetVertexCount());
    CopyVerticesTo(*copy);
    return copy;
}

const std::vector<cVector3>& cGSceneMesh::GetPickCorners() const {
    // The flag, not an empty list, tells that the buffers were read: a mesh whose first triangle
    // is bad keeps an empty list and is not read again.
    if (m_pickCornersRead)
        return m_pickCorners;
    const cDirectXVertexBuffer* vb = GetVertexBuffer();
    const cDirectXIndexBuffer* ib = GetIndexBuffer();
    if (!vb || !ib || vertices.IsEmpty() || indices.IsEmpty() || vertices.end > vb->GetCount() ||
        indices.end > ib->GetCount())
        return m_pickCorners;
    const uint32_t offset = vb->GetElementOffset(GFXFVF_XYZ);
    const uint32_t stride = vb->GetStride();
    // GetElementOffset gives the stride when the format has no position, so this also catches that
    // case: with a stride of 32, 32 + 12 is over 32.
    if (stride == 0 || offset + sizeof(float) * 3 > stride)
        return m_pickCorners;
    const uint8_t* positions = vb->PeekElements(vertices.first);
    const auto* corners = reinterpret_cast<const uint16_t*>(ib->PeekElements(indices.first));
    if (!positions || !corners)
        return m_pickCorners;
    // Set only past the checks above, so that a call which could not read the buffers leaves the
    // next one free to try again.
    m_pickCornersRead = true;
    const uint32_t count = vertices.Size();
    // Rounds down to whole triangles: 8 indices give 6, and the last two are ignored.
    const uint32_t end = indices.Size() / 3 * 3;
    m_pickCorners.reserve(end);
    for (uint32_t k = 0; k < end; k += 3) {
        // Indices count from the mesh's own first vertex, where positions starts, so the valid
        // ones are 0 to count - 1.
        if (corners[k] >= count || corners[k + 1] >= count || corners[k + 2] >= count)
            break;
        for (uint32_t c = 0; c < 3; ++c) {
            float xyz[3];
            // Copied rather than read through a float pointer, as nothing here ensures that the
            // position is aligned for one.
            std::memcpy(xyz, positions + static_cast<size_t>(corners[k + c]) * stride + offset, sizeof xyz);
            m_pickCorners.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
    }
    return m_pickCorners;
}

cGScene::cGScene() = default;

// Defined here because the header only declares the buffer classes, and unique_ptr needs their
// full types to delete them.
cGScene::~cGScene() = default;

// The maps hold pointers into m_meshes and m_tables, so they must always be emptied together with
// them.
void cGScene::Clear() {
    m_meshMap.clear();
    m_motionMap.clear();
    m_collisionMap.clear();
    m_meshes.clear();
    m_tables.Clear();
    m_vertexBuffers.clear();
    m_indexBuffers.clear();
}

bool cGScene::Load(cStream& stream, const std::string& name) {
    const uint32_t size = stream.GetRemaining();
    std::vector<uint8_t> bytes(size);
    // An empty stream skips the read and goes on to the other Load, which decides about zero
    // bytes. A short read drops the scene loaded before, as any other failure does.
    if (size && stream.Read(bytes.data(), size) != size) {
        Clear();
        LOG_ERR("gscene \"%s\": the source ends early", name.c_str());
        return false;
    }
    return Load(bytes.data(), size, name);
}

bool cGScene::Load(const uint8_t* data, uint32_t size, const std::string& name) {
    // The previous scene goes first, even if the new bytes turn out to be damaged; pointers to its
    // meshes and buffers end here.
    Clear();
    cGSceneFile file;
    std::string error;
    if (!file.Read(data, size, &error)) {
        LOG_ERR("gscene \"%s\" is damaged: %s", name.c_str(), error.c_str());
        return false;
    }

    for (size_t i = 0; i < file.vertexBuffers.size(); ++i) {
        const cGSceneVertexData& data = file.vertexBuffers[i];
        auto vb = std::make_unique<cDirectXVertexBuffer>();
        vb->SetFormat(data.record.format, data.elements.empty() ? nullptr : data.elements.data(),
                      static_cast<uint32_t>(data.elements.size()));
        const uint32_t count = data.record.vertexCount;
        // The file's vertex size and the buffer's stride must agree, or the
        // mesh ranges would address other bytes than the file meant.
        bool ok = vb->GetStride() == data.vertexSize;
        if (ok && count > 0) {
            vb->Create(count);
            // The count must be raised before the lock, which refuses a range beyond it.
            vb->Resize(count);
            uint8_t* p = vb->Lock(0, count, kLockNone);
            if (p) {
                std::memcpy(p, data.bytes.data(), data.bytes.size());
                vb->Unlock();
            }
            ok = p != nullptr;
        }
        if (!ok) {
            // Also drops the buffers made in earlier rounds, so no partial scene is left behind.
            Clear();
            LOG_ERR("gscene \"%s\": vertex buffer %zu (%u vertices of %u bytes) cannot be made", name.c_str(), i,
                    count, data.vertexSize);
            return false;
        }
        m_vertexBuffers.push_back(std::move(vb));
    }
    for (size_t i = 0; i < file.indexBuffers.size(); ++i) {
        const std::vector<uint16_t>& indices = file.indexBuffers[i];
        auto ib = std::make_unique<cDirectXIndexBuffer>();
        // An empty index buffer is still added to the list below, so that the buffer numbers in
        // the mesh records keep matching.
        if (!indices.empty()) {
            const uint32_t count = static_cast<uint32_t>(indices.size());
            ib->Create(count);
            ib->Resize(count);
            uint16_t* p = ib->Lock(0, count, kLockNone);
            if (p) {
                std::memcpy(p, indices.data(), indices.size() * 2);
                ib->Unlock();
            } else {
                Clear();
                LOG_ERR("gscene \"%s\": index buffer %zu (%u indices) cannot be made", name.c_str(), i, count);
                return false;
            }
        }
        m_indexBuffers.push_back(std::move(ib));
    }

    // Nothing below reports failure. The tables move to their final place before the maps take
    // pointers into them.
    m_tables = std::move(file.tables);
    // Sized once, so the addresses stored in m_meshMap stay valid.
    m_meshes.resize(m_tables.meshes.size());
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        // Assigns only the record part of the mesh; the owner and the picking corners are not part
        // of it.
        static_cast<cGSceneMeshRecord&>(m_meshes[i]) = m_tables.meshes[i];
        // A plain pointer back to this scene, which would be wrong in a copy; the class forbids
        // copying.
        m_meshes[i].m_owner = this;
    }
    // Later records replace earlier ones of the same name.
    for (const cGSceneMesh& mesh : m_meshes)
        m_meshMap[m_tables.GetString(mesh.name)] = &mesh;
    for (const cGSceneMotion& motion : m_tables.motions)
        m_motionMap[m_tables.GetString(motion.name)] = &motion;
    for (const cGSceneCollision& collision : m_tables.collisions)
        m_collisionMap[m_tables.GetString(collision.name)] = &collision;
    return true;
}

namespace {
template <class Map>
auto FindIn(const Map& map, const std::string& name) -> typename Map::mapped_type {
    // Uses find because operator[] would add an empty entry for an unknown name, and cannot be
    // used on a const map.
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}
} // namespace

const cGSceneMesh* cGScene::FindMesh(const std::string& name) const { return FindIn(m_meshMap, name); }
const cGSceneMotion* cGScene::FindMotion(const std::string& name) const { return FindIn(m_motionMap, name); }
const cGSceneCollision* cGScene::FindCollision(const std::string& name) const {
    return FindIn(m_collisionMap, name);
}

cDirectXVertexBuffer* cGScene::GetVertexBuffer(uint32_t index) const {
    // A number past the end gives null, which the mesh methods test for.
    return index < m_vertexBuffers.size() ? m_vertexBuffers[index].get() : nullptr;
}

cDirectXIndexBuffer* cGScene::GetIndexBuffer(uint32_t index) const {
    return index < m_indexBuffers.size() ? m_indexBuffers[index].get() : nullptr;
}

cGSceneResource::cGSceneResource(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cGSceneResource::~cGSceneResource() = default;

bool cGSceneResource::Load() {
    // The old scene is freed before the new bytes are read, so a failed reload leaves none, and
    // pointers found in it are no longer valid.
    m_scene.reset();
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes)) {
        LOG_ERR("gscene \"%s\" cannot be read", GetName().c_str());
        return false;
    }
    // Built aside and stored only on success, so GetScene does not return a half-built scene. The
    // scene logs its own failures.
    auto scene = std::make_unique<cGScene>();
    if (!scene->Load(bytes.GetData(), bytes.GetSize(), GetName()))
        return false;
    m_scene = std::move(scene);
    return true;
}

bool cGSceneResource::Unload() {
    // Meshes, motions and shapes found earlier belong to the scene and die with it. Unloading
    // twice does no harm.
    m_scene.reset();
    return true;
}

const cGSceneMesh* cGSceneResource::FindMesh(const std::string& name) const {
    return m_scene ? m_scene->FindMesh(name) : nullptr;
}

const cGSceneMotion* cGSceneResource::FindMotion(const std::string& name) const {
    return m_scene ? m_scene->FindMotion(name) : nullptr;
}

const cGSceneCollision* cGSceneResource::FindCollision(const std::string& name) const {
    return m_scene ? m_scene->FindCollision(name) : nullptr;
}

void RegisterGSceneResource() {
    cResourceManager::Instance()->RegisterType<cGSceneResource>({"gscene"});
}
