#pragma once
// A collision shape without a model: an axis-aligned box hit by the pick
// ray's segment. Scene tests and the level's fuzz target give objects one
// where the game would load a collision mesh.
#include "engine/math/BoundBox.h"
#include "engine/scene/CollisionShape.h"

class cBoxShape : public cCollisionShape {
public:
    explicit cBoxShape(const cBoundBox& box) : m_box(box) {}
    bool IntersectsRay(const cRay& ray) const override { return m_box.IntersectsSegment(ray); }
    bool GetBoundingBox(cBoundBox& out) const override {
        out = m_box;
        return true;
    }

private:
    cBoundBox m_box;
};
