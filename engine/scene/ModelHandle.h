#pragma once
#include <cstdint>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/scene/CollisionShape.h"
#include "engine/render/GScene.h"
#include "engine/math/Ray.h"
#include "engine/resources/Resource.h"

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
};

// Walks the triangles of a collision shape or of a model instance's mesh.
// Every index is checked against the positions it may address, so a
// triangle that would read outside them ends the walk.
class cMeshTriangleIterator {
public:
    // The shape's packed positions and its own index list, or consecutive
    // vertex triples without one. Polygon shapes have no triangles.
    cMeshTriangleIterator(const cGSceneResource& resource, const cGSceneCollision& shape);
    // The instance's vertices and picking indices, both locked for reading
    // until the iterator ends.
    explicit cMeshTriangleIterator(cModelInstance& model);
    ~cMeshTriangleIterator();
    cMeshTriangleIterator(const cMeshTriangleIterator&) = delete;
    cMeshTriangleIterator& operator=(const cMeshTriangleIterator&) = delete;

    // The next triangle's corners; false when there are no more.
    bool Next(cVector3& p0, cVector3& p1, cVector3& p2);
    uint32_t GetRemaining() const { return m_remaining; }

private:
    bool Position(uint32_t vertex, cVector3& out) const;

    const uint8_t* m_positions = nullptr;
    uint32_t m_stride = 0;
    uint32_t m_vertexCount = 0;
    const uint16_t* m_indices = nullptr;
    uint32_t m_remaining = 0;
    uint32_t m_next = 0;
    cModelInstance* m_locked = nullptr;
    bool m_indicesLocked = false;
};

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

// The triangle tests of picking, exposed for their tests.
bool RayHitsTriangle(const cRay& ray, const cVector3& p0, const cVector3& p1, const cVector3& p2);
// The distance along the ray, in units of its direction's length.
bool RayTriangleDistance(const cRay& ray, const cVector3& p0, const cVector3& p1, const cVector3& p2, float& distance);
