#include "engine/scene/ModelHandle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/math/MathUtils.h"
#include "engine/render/ModelInstance.h"
#include "engine/mesh/ModelName.h"

namespace {

constexpr float kNoHit = 100000.0f;

// Coordinates of v in the plane that drops one axis (0 x, 1 y, 2 z).
void Project(const cVector3& v, int dropped, float& i, float& j) {
    switch (dropped) {
    case 0:
        i = v.y;
        j = v.z;
        break;
    case 1:
        i = v.x;
        j = v.z;
        break;
    default:
        i = v.x;
        j = v.y;
        break;
    }
}

// Where the ray's x-y line crosses the edge a..b within the edge's x and y
// ranges; the distance is from the origin to the crossing at z = 0.
bool EdgeCrossing(const cRay& ray, const cVector3& a, const cVector3& b, float& distance) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float denom = ray.direction.x * ey - ray.direction.y * ex;
    if (std::fabs(denom) < 0.00001f)
        return false;
    // origin + s d = a + r e, solved for r.
    const float wx = a.x - ray.origin.x, wy = a.y - ray.origin.y;
    const float r = (ray.direction.y * wx - ray.direction.x * wy) / denom;
    const float cx = a.x + r * ex, cy = a.y + r * ey;
    if (!InRange(cx, std::min(a.x, b.x), std::max(a.x, b.x)) || !InRange(cy, std::min(a.y, b.y), std::max(a.y, b.y)))
        return false;
    const cVector3 offset(cx - ray.origin.x, cy - ray.origin.y, -ray.origin.z);
    distance = Vec3Length(offset);
    return true;
}

} // namespace

cHitShape::~cHitShape() = default;

bool RayHitsTriangle(const cRay& ray, const cVector3& p0, const cVector3& p1, const cVector3& p2) {
    cVector3 n = Vec3Cross(p1 - p0, p2 - p0);
    if (Vec3Length(n) >= 0.0001f)
        Vec3Normalize(n);
    const float offset = -Vec3Dot(n, p0);
    const float denominator = Vec3Dot(n, ray.direction);
    if (std::fabs(denominator) < 0.0001f)
        return false;
    const float t = -(Vec3Dot(n, ray.origin) + offset) / denominator;
    if (t <= 0.0f)
        return false;
    const cVector3 hit = ray.origin + ray.direction * t;

    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int dropped = 2;
    if (ax + 0.0001f >= ay && ax + 0.0001f >= az)
        dropped = 0;
    else if (ay + 0.0001f >= az)
        dropped = 1;
    float ui, uj, e1i, e1j, e2i, e2j;
    Project(hit - p0, dropped, ui, uj);
    Project(p1 - p0, dropped, e1i, e1j);
    Project(p2 - p0, dropped, e2i, e2j);
    const float det = e1i * e2j - e1j * e2i;
    if (det == 0.0f)
        return false;
    const float a = (ui * e2j - uj * e2i) / det;
    const float b = (e1i * uj - e1j * ui) / det;
    if (b < 0.0f || b > 1.0f || a < 0.0f)
        return false;
    return a + b <= 1.0f;
}

bool RayTriangleDistance(const cRay& ray, const cVector3& p0, const cVector3& p1, const cVector3& p2, float& distance) {
    const cVector3 e1 = p1 - p0, e2 = p2 - p0;
    const cVector3 p = Vec3Cross(ray.direction, e2);
    const float det = Vec3Dot(e1, p);
    if (det > -0.00001f && det < 0.00001f) {
        // The ray runs along the triangle's plane: the edges it crosses in
        // the x-y projection decide.
        bool hit = false;
        float best = kNoHit;
        const cVector3* edges[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p0, &p2}};
        for (auto& edge : edges) {
            float d = 0.0f;
            if (EdgeCrossing(ray, *edge[0], *edge[1], d)) {
                hit = true;
                best = std::min(best, d);
            }
        }
        distance = best;
        return hit;
    }
    const cVector3 s = ray.origin - p0;
    const float a = Vec3Dot(s, p) / det;
    if (a < 0.0f || a > 1.0f)
        return false;
    const cVector3 q = Vec3Cross(s, e1);
    const float b = Vec3Dot(ray.direction, q) / det;
    if (b < 0.0f || a + b > 1.0f)
        return false;
    distance = Vec3Dot(e2, q) / det;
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
        m_remaining = shape.indices.Size() / 3;
    } else {
        m_remaining = m_vertexCount / 3;
    }
}

cMeshTriangleIterator::cMeshTriangleIterator(cModelInstance& model) {
    const cGSceneMesh* mesh = model.GetMesh();
    cDirectXVertexBuffer* vb = model.GetDrawVertexBuffer();
    if (!mesh || !vb || mesh->indices.IsEmpty())
        return;
    const uint32_t offset = vb->GetElementOffset(GFXFVF_XYZ);
    const uint32_t stride = vb->GetStride();
    if (stride == 0 || offset + sizeof(float) * 3 > stride)
        return;
    const uint8_t* vertices = model.LockVertices(kLockReadOnly);
    if (!vertices)
        return;
    m_locked = &model;
    const uint16_t* indices = model.LockIndices(kLockReadOnly);
    if (!indices)
        return;
    m_indicesLocked = true;
    m_positions = vertices + offset;
    m_stride = stride;
    m_vertexCount = model.GetVertexEnd() > model.GetFirstVertex() ? model.GetVertexEnd() - model.GetFirstVertex() : 0;
    m_indices = indices;
    m_remaining = mesh->indices.Size() / 3;
}

cMeshTriangleIterator::~cMeshTriangleIterator() {
    if (!m_locked)
        return;
    if (m_indicesLocked)
        m_locked->UnlockIndices();
    m_locked->UnlockVertices();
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
    cVector3 p0, p1, p2;
    if (m_node) {
        if (!m_resource)
            return false;
        cMeshTriangleIterator it(*m_resource, *m_node);
        while (it.Next(p0, p1, p2))
            if (RayHitsTriangle(ray, p0, p1, p2))
                return true;
        return false;
    }
    cMeshTriangleIterator it(*m_model);
    while (it.Next(p0, p1, p2))
        if (RayHitsTriangle(ray, p0, p1, p2))
            return true;
    return false;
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
    bool hit = false;
    float best = kNoHit;
    auto walk = [&](cMeshTriangleIterator& it) {
        cVector3 p0, p1, p2;
        while (it.Next(p0, p1, p2)) {
            float d = 0.0f;
            if (RayTriangleDistance(ray, p0, p1, p2, d)) {
                hit = true;
                best = std::min(best, d);
            }
        }
    };
    if (m_node) {
        if (!m_resource)
            return false;
        cMeshTriangleIterator it(*m_resource, *m_node);
        walk(it);
    } else {
        cMeshTriangleIterator it(*m_model);
        walk(it);
    }
    out = ray.origin + unit * best;
    return hit;
}

cCollisionShape* cModelHandle::CreateNamed(const std::string& name) {
    auto* handle = new cModelHandle;
    handle->SetName(name);
    return handle;
}
