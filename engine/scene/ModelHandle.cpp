#include "engine/scene/ModelHandle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/math/MathUtils.h"
#include "engine/render/ModelInstance.h"
#include "engine/scene/GameObject.h"
#include "engine/mesh/ModelName.h"

namespace {
constexpr float kNoHit = 100000.0f;
} // namespace

cHitShape::~cHitShape() = default;

namespace {
cModelHandle* OwnerHandle(cGameObject* owner) {
    return owner ? dynamic_cast<cModelHandle*>(owner->GetTransform().GetCollisionShape()) : nullptr;
}
} // namespace

void cHitShape::AttachTo(cGameObject* owner, cHitShape* shape) {
    if (!owner)
        return;
    cModelHandle* handle = OwnerHandle(owner);
    if (!handle) {
        handle = new cModelHandle;
        owner->GetTransform().SetCollisionShape(handle);
    }
    handle->Attach(shape);
    owner->GetTransform().MarkForRefresh();
}

void cHitShape::DetachFrom(cGameObject* owner, cHitShape* shape) {
    cModelHandle* handle = OwnerHandle(owner);
    if (handle && handle->GetShape() == shape)
        owner->GetTransform().SetCollisionShape(nullptr);
}

bool cHitShape::OwnerBoxHitsSegment(cGameObject* owner, const cRay& segment) {
    return owner && owner->GetTransform().GetLocalBox().IntersectsSegment(segment);
}

bool cHitShape::OwnerBoxHitRay(cGameObject* owner, const cRay& ray, cVector3& point) {
    float t = 0.0f;
    if (!owner || !owner->GetTransform().GetLocalBox().IntersectRay(ray, t))
        return false;
    point = Vec3Normalized(ray.direction) * t;
    return true;
}

// Triangle walk.

cMeshTriangleIterator::cMeshTriangleIterator(const cGSceneResource& resource, const cGSceneCollision& shape) {
    const cGScene* scene = resource.GetScene();
    if (!scene || shape.kind == kGSceneCollisionPolygon)
        return;
    const cGSceneTables& t = scene->GetTables();
    if (shape.vertices.end > t.float3s.size() || shape.indices.end > t.collisionIndices.size())
        return;
    m_positions = reinterpret_cast<const uint8_t*>(t.float3s.data() + shape.vertices.first);
    m_stride = sizeof(cVector3);
    m_vertexCount = shape.vertices.Size();
    if (!shape.indices.IsEmpty()) {
        m_indices = t.collisionIndices.data() + shape.indices.first;
        // The loader refuses shapes whose indices leave their vertices.
        m_indicesChecked = true;
        m_remaining = shape.indices.Size() / 3;
    } else {
        m_remaining = m_vertexCount / 3;
    }
}

cMeshTriangleIterator::cMeshTriangleIterator(const cModelInstance& model) {
    const cGSceneMesh* mesh = model.GetMesh();
    cDirectXVertexBuffer* vb = model.GetDrawVertexBuffer();
    if (!mesh || !vb || mesh->indices.IsEmpty())
        return;
    // An instance that draws its mesh's vertices, all of them, has the
    // mesh's triangles: their corners, kept by the mesh, are walked in a
    // row. A pick tests every triangle of a model whose box the ray meets,
    // and following each index to its vertex made that walk a third slower
    // than one over the same corners in a row.
    if (!model.HasOwnVertices() && vb == mesh->GetVertexBuffer() && model.GetFirstVertex() == mesh->vertices.first &&
        model.GetVertexEnd() == mesh->vertices.end) {
        const std::vector<cVector3>& corners = mesh->GetPickCorners();
        if (!corners.empty()) {
            m_positions = reinterpret_cast<const uint8_t*>(corners.data());
            m_stride = sizeof(cVector3);
            m_vertexCount = static_cast<uint32_t>(corners.size());
            m_remaining = m_vertexCount / 3;
            return;
        }
    }
    const uint32_t offset = vb->GetElementOffset(GFXFVF_XYZ);
    const uint32_t stride = vb->GetStride();
    if (stride == 0 || offset + sizeof(float) * 3 > stride)
        return;
    // Picking runs on the thread that writes model buffers, so it reads them
    // in place: a lock and unlock of both buffers cost more than a house's
    // box test.
    const uint8_t* vertices = model.PeekVertices();
    const uint16_t* indices = model.PeekIndices();
    if (!vertices || !indices)
        return;
    m_positions = vertices + offset;
    m_stride = stride;
    m_vertexCount = model.GetVertexEnd() > model.GetFirstVertex() ? model.GetVertexEnd() - model.GetFirstVertex() : 0;
    m_indices = indices;
    m_remaining = mesh->indices.Size() / 3;
    // The loader refuses meshes whose picking indices leave their vertices;
    // an instance drawing fewer vertices than its mesh has is checked here.
    m_indicesChecked = m_vertexCount == mesh->GetVertexCount();
}

bool cMeshTriangleIterator::Position(uint32_t vertex, cVector3& out) const {
    if (vertex >= m_vertexCount)
        return false;
    float xyz[3];
    std::memcpy(xyz, m_positions + static_cast<size_t>(vertex) * m_stride, sizeof xyz);
    out = cVector3(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool cMeshTriangleIterator::Next(cVector3& p0, cVector3& p1, cVector3& p2) {
    if (m_remaining == 0 || !m_positions)
        return false;
    uint32_t v[3];
    for (uint32_t k = 0; k < 3; ++k)
        v[k] = m_indices ? m_indices[m_next + k] : m_next + k;
    m_next += 3;
    --m_remaining;
    if (!Position(v[0], p0) || !Position(v[1], p1) || !Position(v[2], p2)) {
        m_remaining = 0;
        return false;
    }
    return true;
}

// The handle.

cModelHandle::~cModelHandle() = default;

void cModelHandle::Init(cModelInstance* model) {
    m_resource.Reset();
    m_node = nullptr;
    m_model = model;
    m_shape = nullptr;
}

void cModelHandle::Attach(cHitShape* shape) {
    m_resource.Reset();
    m_node = nullptr;
    m_model = nullptr;
    m_shape = shape;
}

void cModelHandle::SetResource(const std::string& name) { m_resource.SetByName(name); }

void cModelHandle::SetName(const std::string& name) {
    m_model = nullptr;
    m_shape = nullptr;
    m_node = nullptr;
    if (name.empty()) {
        m_resource.Reset();
        return;
    }
    const cModelName split = SplitModelName(name);
    SetResource(split.file);
    m_node = m_resource ? m_resource->FindCollision(split.part) : nullptr;
}

const cBoundBox& cModelHandle::GetBoundingBox() const {
    static const cBoundBox empty;
    if (m_shape)
        return m_shape->GetHitBox();
    if (m_node)
        return m_node->bounds;
    if (m_model && m_model->GetMesh())
        return m_model->GetMesh()->bounds;
    return empty;
}

bool cModelHandle::GetBoundingBox(cBoundBox& out) const {
    if (IsEmpty())
        return false;
    out = GetBoundingBox();
    return true;
}

bool cModelHandle::SegmentMissesBox(const cRay& ray) const {
    const cBoundBox& box = GetBoundingBox();
    return box.IsEmpty() || !box.IntersectsSegment(ray);
}

bool cModelHandle::PolygonDistance(const cRay& ray, float& t) const {
    const cGScene* scene = m_resource ? m_resource->GetScene() : nullptr;
    if (!scene || m_node->vertices.end > scene->GetTables().float3s.size())
        return false;
    const cVector3* vertices = scene->GetTables().float3s.data() + m_node->vertices.first;
    return RayIntersectsPolygon(vertices, static_cast<int>(m_node->vertices.Size()), ray, t);
}

bool cModelHandle::IntersectsRay(const cRay& ray) const {
    if (IsEmpty() || SegmentMissesBox(ray))
        return false;
    if (m_shape)
        return m_shape->IntersectsSegment(ray);
    if (m_node && m_node->kind == kGSceneCollisionPolygon) {
        float t = 0.0f;
        return PolygonDistance(ray, t);
    }
    // The ray is copied in: a test reading it through a reference would
    // reload it after every store the compiler cannot tell apart from it.
    auto hits = [ray](const cVector3& p0, const cVector3& p1, const cVector3& p2) {
        return RayHitsTriangle(ray, p0, p1, p2);
    };
    if (m_node) {
        if (!m_resource)
            return false;
        cMeshTriangleIterator it(*m_resource, *m_node);
        return it.ForEach(hits);
    }
    cMeshTriangleIterator it(*m_model);
    return it.ForEach(hits);
}

bool cModelHandle::RayHitPoint(const cRay& ray, cVector3& out) const {
    const cVector3 unit = Vec3Normalized(ray.direction);
    out = ray.origin + unit * kNoHit;
    if (IsEmpty() || SegmentMissesBox(ray))
        return false;
    if (m_shape)
        return m_shape->IntersectRay(ray, out);
    if (m_node && m_node->kind == kGSceneCollisionPolygon) {
        float d = 0.0f;
        if (!PolygonDistance(ray, d))
            return false;
        out = ray.origin + ray.direction * d;
        return true;
    }
    // The ray and the best distance live in the visitor itself, so the walk
    // keeps them in registers.
    struct Nearest {
        cRay ray;
        float best = kNoHit;
        bool hit = false;
        bool operator()(const cVector3& p0, const cVector3& p1, const cVector3& p2) {
            float d = 0.0f;
            if (RayTriangleDistance(ray, p0, p1, p2, d)) {
                hit = true;
                best = std::min(best, d);
            }
            return false;
        }
    } nearest{ray};
    if (m_node) {
        if (!m_resource)
            return false;
        cMeshTriangleIterator it(*m_resource, *m_node);
        it.ForEach(nearest);
    } else {
        cMeshTriangleIterator it(*m_model);
        it.ForEach(nearest);
    }
    out = ray.origin + unit * nearest.best;
    return nearest.hit;
}

cCollisionShape* cModelHandle::CreateNamed(const std::string& name) {
    auto* handle = new cModelHandle;
    handle->SetName(name);
    return handle;
}
