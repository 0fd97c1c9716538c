#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/scene/CollisionShape.h"
#include "engine/render/GScene.h"
#include "engine/math/Ray.h"
#include "engine/resources/Resource.h"
#include "engine/scene/TriangleHit.h"

class cGameObject;
class cModelInstance;
struct cGSceneCollision;

// A visual's own picking geometry (text blocks, texture animations) that a
// model handle hands its questions to.
class cHitShape {
public:
    virtual ~cHitShape();
    virtual const cBoundBox& GetHitBox() = 0;
    virtual bool IntersectsSegment(const cRay& ray) = 0;
    virtual bool IntersectRay(const cRay& ray, cVector3& point) = 0;

    // Points the owner's collision handle (made when it has none) at the shape.
    static void AttachTo(cGameObject* owner, cHitShape* shape);
    // Empties the owner's collision shape while it still points at the shape.
    static void DetachFrom(cGameObject* owner, cHitShape* shape);
    // The tests of shapes that answer with their owner's local box: the
    // segment meets it; or the ray enters it, point being the entry along
    // the unit direction.
    static bool OwnerBoxHitsSegment(cGameObject* owner, const cRay& segment);
    static bool OwnerBoxHitRay(cGameObject* owner, const cRay& ray, cVector3& point);
};

// Walks the triangles of a collision shape or of a model instance's mesh.
// Every index is known to address the positions (the file's loader checked
// it against them, or the walk does), and a triangle that would read
// outside them ends the walk.
class cMeshTriangleIterator {
public:
    // The shape's packed positions and its own index list, or consecutive
    // vertex triples without one. Polygon shapes have no triangles.
    cMeshTriangleIterator(const cGSceneResource& resource, const cGSceneCollision& shape);
    // The instance's triangles: the corners its mesh keeps
    // (cGSceneMesh::GetPickCorners) when it draws the mesh's vertices, all
    // of them; else its vertices and the picking indices, read in place
    // (cModelInstance::PeekVertices). Nothing may write them while it walks.
    explicit cMeshTriangleIterator(const cModelInstance& model);
    cMeshTriangleIterator(const cMeshTriangleIterator&) = delete;
    cMeshTriangleIterator& operator=(const cMeshTriangleIterator&) = delete;

    // The next triangle's corners; false when there are no more.
    bool Next(cVector3& p0, cVector3& p1, cVector3& p2);
    // Calls visit (p0, p1, p2) for each remaining triangle until it answers
    // true; true when it did. The walk of picking: one tight loop.
    template <class Visit>
    bool ForEach(Visit&& visit);
    uint32_t GetRemaining() const { return m_remaining; }

private:
    bool Position(uint32_t vertex, cVector3& out) const;
    // kStride: the positions' stride when known at compile time, else 0.
    template <bool kIndexed, uint32_t kStride, class Visit>
    bool Walk(Visit& visit);

    const uint8_t* m_positions = nullptr;
    uint32_t m_stride = 0;
    uint32_t m_vertexCount = 0;
    const uint16_t* m_indices = nullptr;
    // Every index is known to be below the vertex count.
    bool m_indicesChecked = false;
    uint32_t m_remaining = 0;
    uint32_t m_next = 0;
};

template <class Visit>
bool cMeshTriangleIterator::ForEach(Visit&& visit) {
    if (!m_positions)
        return false;
    // Packed positions (collision shapes, a mesh's kept corners) are walked
    // with their stride known to the compiler: an address then needs no
    // multiply, which the loads of every corner would wait on.
    constexpr uint32_t kPacked = sizeof(cVector3);
    if (m_stride == kPacked)
        return m_indices ? Walk<true, kPacked>(visit) : Walk<false, kPacked>(visit);
    return m_indices ? Walk<true, 0>(visit) : Walk<false, 0>(visit);
}

template <bool kIndexed, uint32_t kStride, class Visit>
bool cMeshTriangleIterator::Walk(Visit& visit) {
    // Locals, so the loop keeps them in registers whatever visit writes.
    const uint8_t* const positions = m_positions;
    const uint16_t* const indices = m_indices;
    const size_t stride = kStride != 0 ? kStride : m_stride;
    const uint32_t count = m_vertexCount;
    const uint32_t first = m_next;
    const uint32_t end = first + 3 * m_remaining;
    m_remaining = 0;
    m_next = end;
    // The first triangle that would read outside the positions ends the
    // walk. Found before the loop (one pass over the indices that the
    // compiler vectorises) rather than tested per corner inside it.
    uint32_t safeEnd = end;
    if constexpr (kIndexed) {
        // Indices the file's loader has checked against these very
        // positions need no second look.
        uint32_t top = 0;
        if (!m_indicesChecked)
            for (uint32_t k = first; k < end; ++k)
                top = std::max<uint32_t>(top, indices[k]);
        if (top >= count)
            for (uint32_t k = first; k < end && safeEnd == end; k += 3)
                if (indices[k] >= count || indices[k + 1] >= count || indices[k + 2] >= count)
                    safeEnd = k;
    } else {
        safeEnd = count > first ? std::min(end, first + (count - first) / 3 * 3) : first;
    }
    // Without indices the corners follow one another: one pointer steps
    // over them, as a loop over an array of corners would.
    const uint8_t* row = kIndexed ? nullptr : positions + static_cast<size_t>(first) * stride;
    for (uint32_t k = first; k < safeEnd; k += 3) {
        cVector3 p[3];
        for (uint32_t corner = 0; corner < 3; ++corner) {
            // Float by float: one copy of all three would be stored whole
            // and read back in parts, which stalls the loads that follow.
            const uint8_t* xyz = kIndexed ? positions + static_cast<size_t>(indices[k + corner]) * stride
                                          : row + corner * stride;
            std::memcpy(&p[corner].x, xyz, sizeof(float));
            std::memcpy(&p[corner].y, xyz + sizeof(float), sizeof(float));
            std::memcpy(&p[corner].z, xyz + 2 * sizeof(float), sizeof(float));
        }
        if (visit(p[0], p[1], p[2])) {
            m_next = k + 3;
            m_remaining = (end - m_next) / 3;
            return true;
        }
        if constexpr (!kIndexed)
            row += 3 * stride;
    }
    return false;
}

// An object's collision reference: the model of its visual, a named shape
// of a mesh scene (the "collision" property), or a visual's own hit shape.
// At most one of them is in use; none makes the handle empty, and an empty
// handle is never hit.
class cModelHandle : public cCollisionShape {
public:
    cModelHandle() = default;
    ~cModelHandle() override;
    cModelHandle(const cModelHandle&) = delete;
    cModelHandle& operator=(const cModelHandle&) = delete;

    // The visual's model; not counted, as the object and its visual die together.
    void Init(cModelInstance* model);
    void Attach(cHitShape* shape);
    // "file.shape" ("file" alone names shape "dummy"); "" empties the handle.
    void SetName(const std::string& name);
    void SetResource(const std::string& name);

    bool IsEmpty() const { return !m_node && !m_model && !m_shape; }
    cModelInstance* GetModel() const { return m_model; }
    const cGSceneCollision* GetNode() const { return m_node; }
    cHitShape* GetShape() const { return m_shape; }

    const cBoundBox& GetBoundingBox() const;
    bool IntersectsRay(const cRay& ray) const override;
    // The nearest hit point along the ray; without a hit false, and the point
    // is origin + 100000 along the unit direction.
    bool RayHitPoint(const cRay& ray, cVector3& out) const;

    bool GetBoundingBox(cBoundBox& out) const override;

    // The factory the scene's "collision" property builds handles with.
    static cCollisionShape* CreateNamed(const std::string& name);

private:
    bool SegmentMissesBox(const cRay& ray) const;
    bool PolygonDistance(const cRay& ray, float& t) const;

    cResourcePtr<cGSceneResource> m_resource;
    const cGSceneCollision* m_node = nullptr;
    cModelInstance* m_model = nullptr;
    cHitShape* m_shape = nullptr;
};

// True when low <= value <= high.
inline bool InRange(float value, float low, float high) { return low <= value && value <= high; }
