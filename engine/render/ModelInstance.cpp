/*
 * Ties a mesh of a loaded resource to what is needed to draw it: buffers, a vertex range, parts
 * with materials, and an optional animation controller. SetModel fills all of this from a
 * reference, and CopyFrom from another instance. Drawing starts on the mesh's shared vertex buffer
 * and moves to an own copy once GetVertexBuffer makes one, which also rebases the vertex range to
 * 0. The controller points back at its instance, so it is created after the mesh and parts are in
 * place and deleted before the own vertices are released.
 */
#include "engine/render/ModelInstance.h"

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/MeshAnimController.h"
#include "engine/mesh/ModelName.h"

cModelInstance::cModelInstance() = default;

cModelInstance::cModelInstance(const cModelInstance& other) { CopyFrom(other); }

cModelInstance::~cModelInstance() {
    // Goes first, while the parts and vertices that the controller can reach through its owner
    // still exist.
    ReleaseController();
    m_parts.clear();
    m_ownVertices.Release();
}

void cModelInstance::ReleaseController() {
    delete m_controller;
    m_controller = nullptr;
}

void cModelInstance::Empty() {
    m_mesh = nullptr;
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_firstVertex = m_vertexEnd = 0;
    m_parts.clear();
    ReleaseController();
    m_ownVertices.Release();
}

void cModelInstance::CopyFrom(const cModelInstance& other) {
    if (this == &other)
        return;
    m_resource = other.m_resource;
    m_mesh = other.m_mesh;
    m_firstVertex = other.m_firstVertex;
    m_vertexEnd = other.m_vertexEnd;
    m_vertexBuffer = other.m_vertexBuffer;
    m_indexBuffer = other.m_indexBuffer;
    m_parts = other.m_parts; // the materials are shared
    m_materialsBound = other.m_materialsBound;
    // A copy never draws from the other's own vertices (they die with it and
    // its controller writes them): it makes its own copy from the mesh.
    m_ownVertices.Release();
    if (other.m_ownVertices) {
        // Cleared first, so that if no copy can be made the instance draws nothing instead of
        // using the other's buffer. m_mesh has to be set by now, since GetVertexBuffer copies from
        // it.
        m_vertexBuffer = nullptr;
        GetVertexBuffer();
    }
    ReleaseController();
    // Cloned last, because the new controller is handed this instance and may look at its mesh,
    // parts and vertices.
    if (other.m_controller)
        m_controller = other.m_controller->Clone(*this);
}

void cModelInstance::SetModel(const std::string& reference, bool bindNow) {
    if (reference.empty()) {
        Empty();
        return;
    }
    const cModelName name = SplitModelName(reference);
    m_resource.SetByName(name.file);
    const cGSceneMesh* mesh = m_resource ? m_resource->FindMesh(name.part) : nullptr;
    if (!mesh) {
        // Drawing the previous mesh under a name that means another would be
        // wrong; a name the file lacks shows nothing.
        Empty();
        return;
    }
    m_mesh = mesh;
    m_vertexBuffer = mesh->GetVertexBuffer();
    m_indexBuffer = mesh->GetIndexBuffer();
    m_firstVertex = mesh->vertices.first;
    m_vertexEnd = mesh->vertices.end;
    m_parts.clear();
    ReleaseController();
    m_materialsBound = bindNow ? 1 : 0;
    const cGSceneTables& tables = mesh->GetOwner()->GetTables();
    for (uint32_t p = mesh->parts.first; p < mesh->parts.end; ++p)
        m_parts.emplace_back(*mesh, tables.parts[p], bindNow);
    // Null when no factory is registered or the factory gives nothing for the kind; the mesh is
    // then drawn still.
    m_controller = cMeshAnimController::Create(*this, mesh->animKind);

    // A copy still held here belongs to the previous mesh. GetVertexBuffer makes a copy only when
    // none is held, so without this release the old vertices would stay.
    m_ownVertices.Release();
    if (m_controller && m_controller->NeedsCpuVertices())
        GetVertexBuffer();
}

void cModelInstance::LoadMaterials() {
    // The flag is 0 only after SetModel was told not to bind, or in a copy of such an instance, so
    // a second call does nothing.
    if (m_materialsBound || !m_mesh)
        return;
    m_materialsBound = 1;
    const cGSceneTables& tables = m_mesh->GetOwner()->GetTables();
    const uint32_t records = m_mesh->parts.Size();
    // Part i was built from record parts.first + i, so with a first of 10, part 2 reads record 12.
    // The second bound covers a part list that was shortened from outside.
    for (uint32_t i = 0; i < records && i < m_parts.size(); ++i)
        cMaterialController::Bind(m_parts[i], *m_mesh, tables.parts[m_mesh->parts.first + i]);
}

void cModelInstance::Draw(const float color[4]) {
    if (!m_vertexBuffer || m_parts.empty())
        return;
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    m_vertexBuffer->Bind();
    if (m_indexBuffer)
        m_indexBuffer->Bind();
    // Has to come before the parts: cMaterial::Apply reads the factor's alpha to decide on
    // blending, and the first stage multiplies by the factor.
    graphics->SetTextureFactor(color[0], color[1], color[2], color[3]);
    if (m_controller)
        m_controller->ApplyVertices(nullptr);
    // A range of 100 to 160 gives 60 vertices. The comparison keeps an inverted range from
    // wrapping round to a huge unsigned count.
    const uint32_t vertexCount = m_vertexEnd > m_firstVertex ? m_vertexEnd - m_firstVertex : 0;
    for (const cModelPart& part : m_parts) {
        if (part.GetMaterial())
            part.GetMaterial()->Apply();
        graphics->DrawIndexed(static_cast<int32_t>(m_firstVertex), vertexCount, part.GetStartIndex(),
                              part.GetPrimitiveCount());
    }
    // Switched off again so that the blending state does not carry over into the next thing drawn.
    if (graphics->GetIndexedVertexBlend())
        graphics->SetIndexedVertexBlend(false);
}

void cModelInstance::SetShader(const cShaderPtr& shader) {
    for (cModelPart& part : m_parts)
        if (part.GetMaterial())
            part.GetMaterial()->SetShader(shader);
}

void cModelInstance::SetTextureOffset(float u, float v) {
    m_changed |= kChangedTexCoords;
    // Copies made by CopyFrom share their materials, so the offset shows on them as well.
    for (cModelPart& part : m_parts)
        part.SetTextureOffset(u, v);
}

void cModelInstance::SetVertexCount(uint32_t n) {
    m_firstVertex = 0;
    m_vertexEnd = n;
}

cDirectXVertexBuffer* cModelInstance::GetVertexBuffer() {
    if (!m_ownVertices && m_mesh) {
        // When no copy can be made, the buffer and range stay as they were and the result is null.
        // On success a mesh range of 100 to 160 becomes 0 to 60 in the copy.
        if (cDirectXVertexBuffer* copy = m_mesh->CreateVertexCopy(false)) {
            m_ownVertices.Reset(copy);
            m_firstVertex = 0;
            m_vertexEnd = copy->GetCount();
            m_vertexBuffer = copy;
        }
    }
    return m_ownVertices.Get();
}

uint8_t* cModelInstance::LockVertices(int flags) {
    if (m_ownVertices)
        return m_ownVertices->Lock(0, 0, flags);
    return m_mesh ? m_mesh->LockVertices(flags) : nullptr;
}

// Picks the buffer by the same test as LockVertices, so the own copy must not be created or
// dropped between the two calls.
void cModelInstance::UnlockVertices() {
    if (m_ownVertices)
        m_ownVertices->Unlock();
    else if (m_mesh)
        m_mesh->UnlockVertices();
}

const uint8_t* cModelInstance::PeekVertices() const {
    if (m_ownVertices)
        return m_ownVertices->PeekElements(0);
    const cDirectXVertexBuffer* vb = m_mesh ? m_mesh->GetVertexBuffer() : nullptr;
    // The whole range has to lie inside the buffer, as the caller gets a bare pointer with no
    // count. An end equal to the count is still valid, because end is one past the last vertex.
    if (!vb || m_mesh->vertices.IsEmpty() || m_mesh->vertices.end > vb->GetCount())
        return nullptr;
    return vb->PeekElements(m_mesh->vertices.first);
}

const uint16_t* cModelInstance::PeekIndices() const {
    const cDirectXIndexBuffer* ib = m_mesh ? m_mesh->GetIndexBuffer() : nullptr;
    if (!ib || m_mesh->indices.IsEmpty() || m_mesh->indices.end > ib->GetCount())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(ib->PeekElements(m_mesh->indices.first));
}

// Instances have no index copy of their own, so a write here reaches every instance of the mesh.
uint16_t* cModelInstance::LockIndices(int flags) {
    cDirectXIndexBuffer* ib = m_mesh ? m_mesh->GetIndexBuffer() : nullptr;
    if (!ib || m_mesh->indices.IsEmpty())
        return nullptr;
    return ib->Lock(m_mesh->indices.first, m_mesh->indices.Size(), flags);
}

void cModelInstance::UnlockIndices() {
    if (cDirectXIndexBuffer* ib = m_mesh ? m_mesh->GetIndexBuffer() : nullptr)
        ib->Unlock();
}
