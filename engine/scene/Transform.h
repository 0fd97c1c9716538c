#pragma once
#include "engine/math/BoundBox.h"
#include "engine/scene/CollisionShape.h"
#include "engine/math/Matrix.h"
#include "engine/core/SharedPtr.h"

// out[i] = the smaller of a[i] and b[i], for the four colour components.
void ColorMin(const float a[4], const float b[4], float out[4]);

// The two values the render collection reads of every object: the z of the
// world translation and the inherited alpha. A transform writes them
// wherever its owner wants them, so the owner can keep them beside the
// other fields its walks read instead of reading the whole transform.
struct cTransformDigest {
    float alpha = 1.0f;
    float depth = 0.0f;
};

// Placement and tint of one scene object. World matrix, world box, inverse
// and inherited colour are derived values, recomputed lazily: whoever writes
// the local matrix or the own colour sets the matching dirty flag (the
// setters here do), and the once-per-frame hierarchy refresh brings the
// subtree up to date, parent before children. Row vectors: world = local x
// parent world, translation in the fourth row.
class cTransform {
public:
    cTransform() = default;
    // The digest is kept up to date with the world depth and inherited alpha.
    explicit cTransform(cTransformDigest* digest) : m_digest(digest) {}
    ~cTransform();
    cTransform(const cTransform&) = delete;
    cTransform& operator=(const cTransform&) = delete;

    // Recomputes the world matrix when changed is set or the world is dirty;
    // then sets changed, so the caller's children recompute too.
    void UpdateWorld(bool& changed);
    // Same for the inherited colour: the component-wise minimum of the own
    // colour and the parent's inherited colour.
    void UpdateColour(bool& changed);
    // The inverse of the world matrix; computed from the current local and
    // parent matrices while the world is dirty, cached otherwise.
    const cMatrix& GetInverseWorld();
    // Places the object at m in world space whatever its parent: the local
    // matrix becomes m x the inverse of the parent's world.
    void SetWorldMatrix(const cMatrix& m);
    // World box = local box transformed by the world matrix.
    void UpdateWorldBounds();

    cTransform* GetParent() const { return m_parent; }
    // The caller marks the world dirty, as for any other change of it.
    void SetParent(cTransform* parent) { m_parent = parent; }

    // The refresh skips subtrees where nothing changed: every change marks
    // the transform and its ancestors, and the refresh clears the marks of
    // what it walked. Anything besides the matrices and colour that the
    // refresh derives (the owner's effective flags) marks it through here.
    void MarkForRefresh();
    bool NeedsRefresh() const { return m_refreshPending; }
    void RefreshDone() {
        m_refreshPending = false;
        ++m_refreshGeneration;
    }
    // Changes when the transform is marked and with every refresh that
    // walked it, so a value derived from the whole subtree (its pick box)
    // and kept while no mark was pending is current exactly while this
    // still reads what it read then: whatever changed below marked the
    // transform. One comparison thus answers both "marked since?" and
    // "refreshed since?". It starts at 1, so a kept 0 reads as never kept.
    uint32_t GetRefreshGeneration() const { return m_refreshGeneration; }

    const cMatrix& GetLocalMatrix() const { return m_local; }
    void SetLocalMatrix(const cMatrix& m) {
        m_local = m;
        SetWorldDirty();
    }
    // For writers that change the local matrix in place; they call
    // SetWorldDirty afterwards.
    cMatrix& LocalMatrix() { return m_local; }
    void SetWorldDirty() {
        m_worldDirty = true;
        MarkForRefresh();
    }
    bool IsWorldDirty() const { return m_worldDirty; }
    const cMatrix& GetWorldMatrix() const { return m_world; }
    // Changes whenever the world matrix is recomputed or set, so a value
    // derived from it can tell whether it is stale without comparing matrices.
    uint32_t GetWorldGeneration() const { return m_worldGeneration; }
    // The z of the world translation (the render order's depth).
    float GetWorldZ() const { return m_digest->depth; }

    const float* GetColour() const { return m_colour; }
    void SetColour(float r, float g, float b, float a);
    void SetColour(const float rgba[4]) { SetColour(rgba[0], rgba[1], rgba[2], rgba[3]); }
    float* Colour() { return m_colour; }
    void SetColourDirty() {
        m_colourDirty = true;
        MarkForRefresh();
    }
    bool IsColourDirty() const { return m_colourDirty; }
    // The colour the object is drawn with.
    const float* GetInheritedColour() const { return m_inheritedColour; }
    float GetAlpha() const { return m_inheritedColour[3]; }

    const cBoundBox& GetLocalBox() const { return m_localBox; }
    void SetLocalBox(const cBoundBox& box) {
        m_localBox = box;
        m_worldBoxDirty = true;
    }
    void SetWorldBoxDirty() { m_worldBoxDirty = true; }
    // The world box, recomputed first when stale.
    const cBoundBox& GetWorldBox() {
        if (m_worldBoxDirty)
            UpdateWorldBounds();
        return m_worldBox;
    }
    bool IsWorldBoxDirty() const { return m_worldBoxDirty; }

    cCollisionShape* GetCollisionShape() const { return m_collision.Get(); }
    // Marks the transform: what its ancestors' pick boxes hold changed.
    void SetCollisionShape(cCollisionShape* shape) {
        m_collision.Reset(shape);
        MarkForRefresh();
    }

private:
    bool m_worldDirty = true;
    bool m_colourDirty = true;
    bool m_worldBoxDirty = true;
    bool m_inverseValid = false;
    bool m_refreshPending = true;
    uint32_t m_worldGeneration = 0;
    uint32_t m_refreshGeneration = 1;
    cTransformDigest m_ownDigest;
    cTransformDigest* m_digest = &m_ownDigest;
    float m_inheritedColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cTransform* m_parent = nullptr;
    cMatrix m_world;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cMatrix m_local;
    cMatrix m_inverse;
    cBoundBox m_localBox;
    cBoundBox m_worldBox;
    cOwnedPtr<cCollisionShape> m_collision;
};
